/*
 * Builds the aids' status bar on first need and afterwards shows, hides and updates that same bar.
 * apply() sets it from the choices; between calls the Privileged action's toggled signal keeps the
 * mark current.
 */
#include "main_window/aids/StatusBarAid.h"

#include <QAction>

#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "operator_aids/AidsStatusBar.h"

StatusBarAid::StatusBarAid(MonitorMain &window, MonitorSession &session, const AidsChoices &choices)
    : w_(window), session_(session), choices_(choices) {
  // Connected before there is a bar, hence the test for null.
  connect(w_.Privileged, &QAction::toggled, this, [this](bool on) {
    if (bar_) bar_->setPrivileged(choices_.confirm && on);
  });
}

void StatusBarAid::apply() {
  if (choices_.any() && bar_ == nullptr) {
    bar_ = new AidsStatusBar(&w_);
    w_.setStatusBar(bar_);
    connect(bar_, &AidsStatusBar::leavePrivilegedClicked, this, [this] {
      // As the menu item does: asks the relay, which answers.
      if (session_.switches().privileged()) w_.Privileged->trigger();
    });
    connect(bar_, &AidsStatusBar::legendClicked, this, [this] {
      if (onLegend_) onLegend_();
    });
  }
  // Still null when no apply() has yet found an aid chosen.
  if (bar_ == nullptr) return;
  bar_->setVisible(choices_.any());
  bar_->setLinkShown(choices_.freshness);
  bar_->setPrivileged(choices_.confirm && session_.switches().privileged());
  bar_->setLegendOffered(choices_.legend);
}
