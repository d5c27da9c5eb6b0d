#pragma once
// The colour legend: span labels in their span's condition colour, the
// channel grid's column numbers, and the legend window that says what each
// cell colour means, filled from the cells as they are.

#include <QObject>
#include <QPointer>

#include "operator_aids/AidsChoices.h"

class LegendWindow;
class MonitorMain;
class MonitorSession;

class LegendAid : public QObject {
  Q_OBJECT

 public:
  LegendAid(MonitorMain &window, MonitorSession &session, const AidsChoices &choices);

  void apply();
  // Once a second while the aid is on: span captions change with the
  // relay's status messages.
  void tick();
  // Opens the legend window, filled from the cells as they are now.
  void show();
  LegendWindow *window() const;

 private:
  // The span labels' text in their condition colour; the classic colour
  // when off.
  void colourSpanLabels(bool on);

  MonitorMain &w_;
  MonitorSession &session_;
  const AidsChoices &choices_;
  QPointer<LegendWindow> legend_;
};
