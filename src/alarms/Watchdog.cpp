#include "alarms/Watchdog.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/RunState.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "relay/AckIndicator.h"
#include "relay/Commands.h"

namespace {

const QString kGatewayDown = QStringLiteral("#4 Gateway not responding");
const QString kRelayDown = QStringLiteral("#14 Gateway relay not responding");
const QString kGatewayBack = QStringLiteral("#4 Gateway is Back");
const QString kRelayBack = QStringLiteral("#14 Gateway Relay is Back");
const QString kTerminated = QStringLiteral("PortFerry terminated");
const QString kNotTerminated = QStringLiteral("Could not terminate PortFerry");
const QString kNotFound = QStringLiteral("Could not Find PortFerry to terminate");
const QString kResetQuestion = QStringLiteral("Do you really meant to reset the Ferryman?");

}  // namespace

Watchdog::Watchdog(RunState &state, AckIndicator &ack, const Settings &settings, const Clock &clock,
                   WatchdogHost host)
    : state_(state), ack_(ack), settings_(settings), clock_(clock), host_(std::move(host)) {}

QString Watchdog::notRespondingText(bool relayDown) {
  return relayDown ? kRelayDown : kGatewayDown;
}

WatchdogReport::Kind Watchdog::backKind(const QString &lastWatchdogMsg) {
  return lastWatchdogMsg.contains(QLatin1String("relay"), Qt::CaseInsensitive)
             ? WatchdogReport::Kind::RelayBack
             : WatchdogReport::Kind::GatewayBack;
}

QString Watchdog::backText(const QString &lastWatchdogMsg) {
  return backKind(lastWatchdogMsg) == WatchdogReport::Kind::RelayBack ? kRelayBack : kGatewayBack;
}

void Watchdog::list(WatchdogReport::Kind kind, const QString &text) {
  if (host_.reported) host_.reported(WatchdogReport{kind, text, false});
  if (host_.appendAlarm) host_.appendAlarm(text);
}

void Watchdog::send(const QByteArray &command) {
  if (host_.sendCommand) host_.sendCommand(command);
}

void Watchdog::refreshInfo() {
  if (host_.refreshInfo) host_.refreshInfo();
}

// --- Timer2 ------------------------------------------------------------------

void Watchdog::onTimer2() {
  // Refresh Info and the wait after a termination attempt let events run; a
  // tick that comes meanwhile finds the running one and leaves it alone.
  if (inTimer2_) return;
  inTimer2_ = true;
  const auto done = qScopeGuard([this] { inTimer2_ = false; });
  if (!state_.StartupDone) {
    startupTick();
  } else {
    keepAliveTick();
  }
}

void Watchdog::startupTick() {
  // Inside the load's waits: start-up would show the window early and
  // reopen the link the load is waiting on.
  if (loading_) return;
  const qint32 last = host_.lastChannelLoaded ? host_.lastChannelLoaded() : 1;
  // 1. The channel panel did not grow for a whole interval.
  if (last == LastChannelSeen_) {
    if (host_.highestSquareBottom && host_.setWindowHeight) {
      if (const auto bottom = host_.highestSquareBottom())
        host_.setWindowHeight(*bottom + kStartupHeightMargin);
    }
    state_.StartupDone = true;
    state_.ChatAllowed = true;
    send(commands::keepAlive());
    if (host_.showMainWindow) host_.showMainWindow();
    send(commands::status());
    if (host_.unmarkAll) host_.unmarkAll();
    refreshInfo();
    // Refresh Info closes the TCP link at once, and with it the "W" still
    // waiting to go out; the keep-alive phase starts with an unacknowledged
    // "W" marking the relay down, so send it again on the new link.
    send(commands::keepAlive());
  }
  // 2. The interval stays that of the start-up phase.
  LastChannelSeen_ = host_.lastChannelLoaded ? host_.lastChannelLoaded() : last;
}

void Watchdog::keepAliveTick() {
  const int timer3Ms = host_.timer3IntervalMs ? host_.timer3IntervalMs() : 1500;
  const QDateTime now = clock_.now();
  if (state_.WdAckSeen) {
    send(commands::keepAlive());
    // The interval of Timer3 in ms / 30, as whole seconds (halves to even).
    const auto secs = static_cast<qint64>(std::nearbyint(timer3Ms / 30.0));
    RelayAckDeadline_ = now.addSecs(secs);
    state_.WdAckSeen = false;
  } else if (!RelayAckDeadline_ || now > *RelayAckDeadline_) {
    ack_.show(QStringLiteral("W"), colours::Red);
    const bool was = relayAnswering();
    state_.RelayDown = true;
    toldRelayAnswering(was);
    refreshInfo();
    send(commands::keepAlive());
    if (!settings_.ChkUdpTitle.isEmpty()) terminateRelayUdpProcess();
  } else {
    send(commands::keepAlive());
  }
  if (host_.setTimer2IntervalMs) host_.setTimer2IntervalMs(10 * timer3Ms);
}

void Watchdog::terminateRelayUdpProcess() {
  // The next attempt comes no sooner than a minute from now.
  RelayAckDeadline_ = clock_.now().addSecs(kTerminationRetrySecs);
  const ProcessControl::Result result = host_.terminateByTitle
                                            ? host_.terminateByTitle(settings_.ChkUdpTitle)
                                            : ProcessControl::Result::NoWindow;
  QString text;
  auto kind = WatchdogReport::Kind::RelayNotFound;
  switch (result) {
    case ProcessControl::Result::Terminated:
      text = kTerminated;
      kind = WatchdogReport::Kind::RelayTerminated;
      break;
    case ProcessControl::Result::Failed:
      text = kNotTerminated;
      kind = WatchdogReport::Kind::RelayNotTerminated;
      break;
    case ProcessControl::Result::NoWindow:
      text = kNotFound;
      break;
  }
  if (result != ProcessControl::Result::NoWindow && host_.beep)
    host_.beep(kTerminationBeepHz, kTerminationBeepMs);
  list(kind, text);
  if (host_.wait) host_.wait(kAfterTerminationWaitMs);
  refreshInfo();
}

// --- Timer3 ------------------------------------------------------------------

void Watchdog::page(const WatchdogReport &report) {
  const bool outage = report.outage();
  if (!host_.pagerEnabled || !host_.pagerEnabled()) return;
  // A page waits while events run. Ticks that come meanwhile leave their
  // page for a tick after this one, so pages go out one at a time and in
  // order; the flag changes first, so that no tick pages the same event
  // again.
  if (paging_) return;
  if (outage == WatchdogPaged_) return;
  WatchdogPaged_ = outage;
  if (!host_.sendPage) return;
  paging_ = true;
  const auto done = qScopeGuard([this] { paging_ = false; });
  if (host_.reported) host_.reported(report);
  host_.sendPage(report.text);
}

void Watchdog::onTimer3() {
  // 1. Failed-call details: ask again until the check box shows the wanted
  // state (the relay's acknowledgement sets it).
  if (host_.noRouteChecked && state_.NoRouteWanted != host_.noRouteChecked())
    send(commands::failedCallDetails(state_.NoRouteWanted));

  // 2. One more tick since the last heartbeat.
  if (state_.WatchdogCount < std::numeric_limits<qint32>::max()) ++state_.WatchdogCount;
  const qint32 n = state_.WatchdogCount;

  // 3. Counting: report the return once, grow the bar, page the return.
  if (n <= kTimeoutTicks) {
    const WatchdogReport::Kind backKind = Watchdog::backKind(LastWatchdogMsg_);
    const QString back = backText(LastWatchdogMsg_);
    if (!LastWatchdogMsg_.isEmpty() && LastWatchdogMsg_ != back) {
      LastWatchdogMsg_ = back;
      list(backKind, back);
    }
    if (host_.setBarWidth)
      host_.setBarWidth(static_cast<int>(std::nearbyint(kBarFullScale / 100.0 * n)));
    page(WatchdogReport{backKind, back, true});
    return;
  }

  // 4./5. Out: the bar blinks, the text is listed once per change and paged
  // once per outage.
  int toneMs = kEvenToneMs;
  if (n % 2 != 0) {
    if (host_.setBarColour) host_.setBarColour(colours::Red);
    const QString text = notRespondingText(state_.RelayDown);
    const auto kind =
        state_.RelayDown ? WatchdogReport::Kind::RelaySilent : WatchdogReport::Kind::GatewaySilent;
    if (text != LastWatchdogMsg_) {
      LastWatchdogMsg_ = text;
      list(kind, text);
    } else if (host_.setLastAlarm) {
      host_.setLastAlarm(LastWatchdogMsg_);
    }
    page(WatchdogReport{kind, text, true});
    toneMs = kOddToneMs;
  } else if (host_.setBarColour) {
    host_.setBarColour(colours::Grey);
  }

  // 6. The rising tone, and the window brought up as the outage begins.
  if (settings_.WdProgress) {
    const auto hz = static_cast<int>(std::min<qint64>(9LL * n, kMaxToneHz));
    if (host_.playSound) host_.playSound(hz, toneMs);
    if (n == kTimeoutTicks + 1 && host_.bringUpMainWindow) host_.bringUpMainWindow();
  }
}

// --- Messages and menu ---------------------------------------------------------

void Watchdog::heartbeat() {
  state_.WatchdogCount = 0;
  if (host_.setBarColour) host_.setBarColour(colours::Grey);
  if (host_.setBarWidth) host_.setBarWidth(0);
}

void Watchdog::keepAliveAcked() {
  const bool was = relayAnswering();
  state_.RelayDown = false;
  state_.WdAckSeen = true;
  relayAnswered_ = true;
  toldRelayAnswering(was);
}

bool Watchdog::relayAnswering() const { return relayAnswered_ && !state_.RelayDown; }

void Watchdog::toldRelayAnswering(bool was) {
  const bool now = relayAnswering();
  if (now != was && host_.relayAnsweringChanged) host_.relayAnsweringChanged(now);
}

void Watchdog::ResetFerryman(Dialogs &dialogs) {
  if (dialogs.yesNo(kResetQuestion)) send(commands::resetRelay());
}
