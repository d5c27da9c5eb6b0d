#pragma once
// Call detail windows tall enough for their 31 lines, as far as the screen
// allows, and wholly on their screen: sized before they are first shown (a
// window manager may put back the size a window was mapped with) and again
// when the menu opens them.

#include <QObject>

#include "operator_aids/AidsChoices.h"

class CallDetail;
class MonitorMain;

class CallDetailFit : public QObject {
  Q_OBJECT

 public:
  CallDetailFit(MonitorMain &window, const AidsChoices &choices);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void fitShown();
  static void fit(CallDetail *d);

  MonitorMain &w_;
  const AidsChoices &choices_;
};
