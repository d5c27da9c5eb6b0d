#pragma once
// The mouse side of the time registry: a double-click on the main window's
// background takes a snapshot of the registry into the three strips
// TimeReg(d) and flips their visibility; a double-click on a strip hides all
// three; the pointer over a strip shows, as its tool tip, when the slot under
// it was last sampled.

#include <QObject>

class MonitorMain;
class TimeRegistry;

class TimeRegistryStrips final : public QObject {
  Q_OBJECT
 public:
  // Watches the window's client area and its strips; the window owns this.
  TimeRegistryStrips(MonitorMain &window, const TimeRegistry &registry);

  // Double-click on the window's background.
  void ShowSnapshot();
  // Double-click on a strip.
  void HideAll();
  // Pointer over strip d at height y (pixels).
  void PointerAt(int d, int y);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  MonitorMain &w_;
  const TimeRegistry &registry_;
};
