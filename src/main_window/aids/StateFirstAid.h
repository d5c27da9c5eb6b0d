#pragma once
// The state-first palette: while it is chosen, its painter paints over the
// channel panel's classic cells; when it is not, the panel is as it was.

#include <memory>

#include "operator_aids/AidsChoices.h"

class MonitorSession;
class StateFirstPainter;

class StateFirstAid {
 public:
  StateFirstAid(MonitorSession &session, const AidsChoices &choices);
  ~StateFirstAid();
  StateFirstAid(const StateFirstAid &) = delete;
  StateFirstAid &operator=(const StateFirstAid &) = delete;

  void apply();

 private:
  MonitorSession &session_;
  const AidsChoices &choices_;
  std::unique_ptr<StateFirstPainter> painter_;  // while the palette is chosen
};
