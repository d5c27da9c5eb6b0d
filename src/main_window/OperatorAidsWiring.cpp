#include "main_window/OperatorAidsWiring.h"

#include "main_window/MonitorMain.h"
#include "main_window/aids/AccessKeysAid.h"
#include "main_window/aids/CallDetailFit.h"
#include "main_window/aids/ChildWindowPlaces.h"
#include "main_window/aids/MainWindowFit.h"
#include "main_window/aids/SecondStampsAid.h"
#include "main_window/aids/StateFirstAid.h"
#include "preferences/Preferences.h"

namespace {
constexpr int kTickMs = 1000;
}  // namespace

OperatorAidsWiring::OperatorAidsWiring(MonitorMain &window, MonitorSession &session,
                                       Dialogs &dialogs)
    : w_(window) {
  menu_ = std::make_unique<AidsMenuItems>(w_);
  connect(&w_.preferences(), &Preferences::changed, this, [this](const QString &key) {
    if (key.isEmpty() || key.startsWith(QLatin1String("aids/"))) apply();
  });
  tick_.setInterval(kTickMs);
  connect(&tick_, &QTimer::timeout, this, &OperatorAidsWiring::onTick);
  statusBar_ = std::make_unique<StatusBarAid>(w_, session, choices_);
  freshness_ = std::make_unique<FreshnessAid>(w_, session, choices_, *statusBar_);
  confirmations_ = std::make_unique<ConfirmationsAid>(w_, session, dialogs, choices_);
  // The window's filters run last made first: a call detail window is
  // sized before it is placed.
  places_ = std::make_unique<ChildWindowPlaces>(w_, choices_);
  callDetails_ = std::make_unique<CallDetailFit>(w_, choices_);
  mainWindow_ = std::make_unique<MainWindowFit>(w_, session, choices_);
  accessKeys_ = std::make_unique<AccessKeysAid>(w_, choices_, *statusBar_);
  stamps_ = std::make_unique<SecondStampsAid>(w_, session, choices_);
  legend_ = std::make_unique<LegendAid>(w_, session, choices_);
  stateFirst_ = std::make_unique<StateFirstAid>(session, choices_);
  statusBar_->setOnLegend([this] { legend_->show(); });
  apply();
}

OperatorAidsWiring::~OperatorAidsWiring() {
  // Saving a place writes the preferences, which apply() follows: while
  // every aid still stands.
  places_->save();
}

void OperatorAidsWiring::setClock(const Clock &clock) {
  freshness_->setClock(clock);
  apply();
}

void OperatorAidsWiring::apply() {
  const Preferences &prefs = w_.preferences();
  choices_ = AidsChoices::read(prefs);
  menu_->showOn(prefs.isOn(AidsChoices::kOn));
  statusBar_->apply();
  if (choices_.freshness || choices_.legend) {
    if (!tick_.isActive()) tick_.start();
  } else {
    tick_.stop();
  }
  freshness_->apply();
  legend_->apply();
  accessKeys_->apply();
  stamps_->apply();
  stateFirst_->apply();
  mainWindow_->apply();
  places_->apply();
}

void OperatorAidsWiring::onTick() {
  freshness_->tick();
  legend_->tick();
}
