/*
 * Creates the painter and installs it as the panel's overlay when the palette is chosen, and
 * undoes both when it is not; painter_ doubles as the record of which state holds.
 */
#include "main_window/aids/StateFirstAid.h"

#include "gateway_view/ChannelPanel.h"
#include "main_window/MonitorSession.h"
#include "operator_aids/StateFirstPainter.h"

StateFirstAid::StateFirstAid(MonitorSession &session, const AidsChoices &choices)
    : session_(session), choices_(choices) {}

StateFirstAid::~StateFirstAid() {
  if (painter_) session_.panel().setOverlay({});
}

void StateFirstAid::apply() {
  ChannelPanel &panel = session_.panel();
  if (choices_.stateFirst && !painter_) {
    painter_ = std::make_unique<StateFirstPainter>(session_.table(), panel);
    // The callback holds a bare pointer to the painter, so the overlay must be cleared before
    // painter_ is destroyed.
    panel.setOverlay([painter = painter_.get()](QPainter &p, const QRegion &region) {
      painter->paint(p, region);
    });
  } else if (!choices_.stateFirst && painter_) {
    panel.setOverlay({});
    painter_.reset();
  }
}
