#pragma once
// The aids' status bar: made the first time any aid is chosen, then shown
// while one is. It carries the link's freshness, the privileged mark with
// its way out, and the button that opens the colour legend.

#include <QObject>
#include <functional>

#include "operator_aids/AidsChoices.h"

class AidsStatusBar;
class MonitorMain;
class MonitorSession;

class StatusBarAid : public QObject {
  Q_OBJECT

 public:
  StatusBarAid(MonitorMain &window, MonitorSession &session, const AidsChoices &choices);

  // What the bar's legend button opens.
  void setOnLegend(std::function<void()> onLegend) { onLegend_ = std::move(onLegend); }
  void apply();
  // Null until an aid has first been chosen; owned by the window.
  AidsStatusBar *bar() const { return bar_; }

 private:
  MonitorMain &w_;
  MonitorSession &session_;
  const AidsChoices &choices_;
  std::function<void()> onLegend_;
  AidsStatusBar *bar_ = nullptr;
};
