/*
 * Builds the parts of one relay session and ties them together with callbacks and signals.
 * Commands from the channel actions, privileged mode, watchdog, summaries and broadcasts all end
 * in the link's SendCommand. Timer2 and Timer3 drive the watchdog, whose reports reach the alarms
 * in two steps, parked in nextLine_ or nextPage_ in between. The host calls beginLoad,
 * connectRelay and endLoad in that order, and close at the end. The order of construction matters,
 * as later parts take references to earlier ones.
 */
#include "session/RelaySession.h"

#include <limits>
#include <optional>
#include <utility>

#include "alarm_handling/AlarmHandling.h"
#include "alarms/Sound.h"
#include "alarms/ToneTable.h"
#include "alarms/Watchdog.h"
#include "gateway_view/ChannelActions.h"
#include "platform/Clock.h"
#include "platform/ProcessControl.h"
#include "platform/Yield.h"
#include "relay/Dispatcher.h"
#include "relay/RelayLink.h"
#include "relay/TypedText.h"
#include "session/SessionAlarms.h"
#include "session/SessionView.h"
#include "summary/SummaryCollector.h"
#include "tools/BroadcastLog.h"
#include "tools/MessageLogRecorder.h"

// Members are initialised in the order the class declares them. table_ reads settings_ and not the
// parameter, which has been moved from by then.
RelaySession::RelaySession(Settings settings, const SessionServices &services, QObject *parent)
    : QObject(parent),
      Timer2(this),
      Timer3(this),
      settings_(std::move(settings)),
      services_(services),
      ack_(this),
      table_(settings_.GroupColor, this),
      switches_(this),
      debugTexts_(this) {
  Timer2.setInterval(Watchdog::kStartupTimer2Ms);
  Timer3.setInterval(1500);
  // Qt's default timers may be off by 5 percent; the watchdog counts on these ticks.
  for (QTimer *t : {&Timer2, &Timer3}) t->setTimerType(Qt::PreciseTimer);

  // The watchdog is made first because the view takes a reference to it. Its callbacks use link_,
  // view_ and alarms_, which are still null here, so none may run before those are made.
  wireWatchdog();
  view_ = std::make_unique<SessionView>(table_, state_, *watchdog_, services_.clock, this);
  connect(view_.get(), &SessionView::debugText, this, &RelaySession::debugPrint);
  dispatcher_ = std::make_unique<Dispatcher>(ring_, ack_, *view_, settings_, services_.clock, this);
  link_ = std::make_unique<RelayLink>(settings_, ring_, ack_, *view_, this);
  if (services_.wait) link_->setWait(services_.wait);
  // Sends the combined state, not the link's own, so receivers can get the same value twice in a
  // row.
  connect(link_.get(), &RelayLink::stateChanged, this, [this] { emit relayUpChanged(relayUp()); });
  connect(&ack_, &AckIndicator::rested, this,
          [this] { view_->setNoRouteBackground(colours::Grey); });
  connect(&table_, &ChannelTable::debugPrint, this, &RelaySession::debugPrint);

  wireChannelActions();
  wirePrivileged();
  wireAlarms();
  wireMessageLog();

  // Looks link_ up at each call; summaries and broadcasts each get a copy of this lambda.
  auto send = [this](const QByteArray &command) { link_->SendCommand(command); };
  summaries_ = std::make_unique<SummaryCollector>(services_.clock, send, this);
  broadcasts_ = std::make_unique<BroadcastLog>(
      state_,
      BroadcastLog::Link{send,
                         [this](const QString &text) {
                           return typed_text::problem(QStringLiteral("broadcast message"), text,
                                                      !link_->udpMode());
                         }},
      this);
}

AlarmHandling &RelaySession::alarmHandling() {
  if (!alarmHandling_) {
    AlarmHandling::Hooks hooks;
    hooks.playMelody = [this] { alarms_->sound().PlaySounds(tones::kAlarmMelody); };
    hooks.siteTitle = [this] { return settings_.WindowTitle; };
    // Calling an empty std::function throws, so an unset windowActive is tested first and counts
    // as "not active".
    hooks.windowActive = [this] { return windowActive && windowActive(); };
    hooks.watchdogLine = [this] { return alarms_->watchdogLine(); };
    alarmHandling_ =
        std::make_unique<AlarmHandling>(alarms_->intake(), services_.preferences, services_.clock,
                                        services_.computerName, hooks, this);
    connect(this, &RelaySession::relayUpChanged, alarmHandling_.get(),
            [this](bool up) { alarmHandling_->setRelayUp(up); });
  }
  return *alarmHandling_;
}

// Defined here, where the forward-declared parts are complete types. The unique_ptr members go in
// reverse order of declaration, the view before the watchdog it refers to. They go before the
// QObject base deletes its children, so a part that has this session as parent has left that list
// by then and is not deleted twice.
RelaySession::~RelaySession() = default;

void RelaySession::debugPrint(const QString &text) {
  // Stored before it is emitted, so a receiver of debugText already finds the text in
  // debugTexts().
  debugTexts_.print(text);
  emit debugText(text);
}

// --- Load and close ---------------------------------------------------------------

void RelaySession::beginLoad() {
  // Set before the timers start, so that no tick during the load finds the flag off.
  watchdog_->setLoading(true);
  Timer2.start();
  Timer3.start();
}

void RelaySession::connectRelay() { link_->RefreshInfo(); }

void RelaySession::endLoad() {
  // Timer2 is on already: starting it again would restart its interval.
  if (!Timer2.isActive()) Timer2.start();
  watchdog_->setLoading(false);
}

void RelaySession::close() {
  // Playback stops first, so its timer cannot tick into a link that is being closed.
  messageLog_->LogPlayTimer.stop();
  messageLog_->flush();
  link_->CloseRelay();
  dispatcher_->stop();
  ack_.stopTimer1();
}

// A bound UDP socket says nothing about the far side, so the link's state alone is not enough.
bool RelaySession::relayUp() const {
  const LinkState link = link_->state();
  return (link == LinkState::Connected || link == LinkState::Open) && watchdog_->relayAnswering();
}

CallStatsTable RelaySession::liveCallStats() const {
  std::vector<CellLook> cells;
  cells.reserve(table_.cells().size());
  // The statistics are counted from how each cell looks, its background colour and tooltip, so a
  // change in how cells are painted changes the counts too.
  for (const auto &[ch, cell] : table_.cells())
    cells.push_back({cell.Sh_State.back, cell.Sh_State.toolTip()});
  return CountCalls(cells);
}

// --- Channel actions and privileged mode ---------------------------------------------

void RelaySession::wireChannelActions() {
  actions_ = std::make_unique<ChannelActions>(table_, state_.NoRouteWanted, this);
  actions_->setSend([this](const QByteArray &command) {
    link_->SendCommand(command);
    if (commandSent) commandSent(command);
  });
  actions_->setTypedTextCheck([this](const QString &what, const QString &text) {
    // The link's mode is asked at each check, so a change between UDP and TCP counts at once.
    return typed_text::problem(what, text, !link_->udpMode());
  });
  actions_->setTell([this](const QString &text) { emit notice(text); });
  // Only a default: the watchdog's callback reads unmarkAll when it is called, so a host can
  // replace it at any time after construction.
  unmarkAll = [this] { actions_->Command2Click(ChannelActions::kUnmarkAll); };
}

void RelaySession::wirePrivileged() {
  // Unlike the commands of the channel actions, these are not reported through commandSent.
  privileged_.setSend([this](const QByteArray &command) { link_->SendCommand(command); });
  privileged_.setTypedTextCheck([this](const QString &what, const QString &text) {
    return typed_text::problem(what, text, !link_->udpMode());
  });
  privileged_.setTell([this](const QString &text) { emit notice(text); });
}

// --- Watchdog ------------------------------------------------------------------------

void RelaySession::wireWatchdog() {
  // The alarm list, pager and tones are filled in by the host.
  WatchdogHost h;

  h.sendCommand = [this](const QByteArray &command) { link_->SendCommand(command); };
  h.refreshInfo = [this] { link_->RefreshInfo(); };

  h.lastChannelLoaded = [this] { return table_.LastChannelLoaded(); };
  h.highestSquareBottom = [this]() -> std::optional<int> {
    const qint32 ch = table_.HighestChannelLoaded();
    // Nothing loaded gives a negative number. The upper limit guards the cast below: 32768 would
    // wrap to -32768 as a qint16 and ask for the wrong cell.
    if (ch < 0 || ch > std::numeric_limits<qint16>::max()) return std::nullopt;
    const ChannelCell *cell = table_.cell(static_cast<qint16>(ch));
    if (cell == nullptr) return std::nullopt;
    // The bottom edge in twips: a top of 1200 and a height of 300 give 1500.
    return cell->Sh_Group.box.top() + cell->Sh_Group.box.height();
  };

  h.showMainWindow = [this] { emit showWanted(); };
  h.bringUpMainWindow = [this] { emit bringUpWanted(); };
  h.setWindowHeight = [this](int twips) {
    // A host that returns false declines, and the signal goes out as if no callback were set.
    if (setsWindowHeight && setsWindowHeight(twips)) return;
    emit windowHeightWanted(twips);
  };
  h.unmarkAll = [this] {
    if (unmarkAll) unmarkAll();
  };
  h.noRouteChecked = [this] { return view_->noRouteCheck() == NoRouteCheck::Checked; };
  h.setBarWidth = [this](int twips) {
    // Kept as well as emitted, so that a window made later can read the present width; the colour
    // below works the same way.
    barWidth_ = twips;
    emit watchdogBarWidthChanged(twips);
  };
  h.setBarColour = [this](Colour colour) {
    barColour_ = colour;
    emit watchdogBarColourChanged(colour);
  };
  // Asked at each call, because Timer3 is public and its interval can change after construction.
  h.timer3IntervalMs = [this] { return Timer3.interval(); };
  h.setTimer2IntervalMs = [this](int ms) { Timer2.setInterval(ms); };

  // The bool is dropped, since the watchdog's answer is only half of the state; relayUp() joins it
  // with the link's.
  h.relayAnsweringChanged = [this](bool) { emit relayUpChanged(relayUp()); };

  // The same replacement wait that the link gets; without one, Yield does the waiting.
  h.wait = [this](int ms) {
    if (services_.wait)
      services_.wait(ms);
    else
      Yield(ms);
  };
  h.terminateByTitle = [this](const QString &title) {
    return services_.processControl.terminateByWindowTitle(title);
  };

  // h is moved away here, so callbacks added later must go through watchdog_->host(), as
  // wireAlarms does.
  watchdog_ = std::make_unique<Watchdog>(state_, ack_, settings_, services_.clock, std::move(h));
  connect(&Timer2, &QTimer::timeout, this, [this] { watchdog_->onTimer2(); });
  connect(&Timer3, &QTimer::timeout, this, [this] { watchdog_->onTimer3(); });
}

// --- Alarms and the message log --------------------------------------------------------

void RelaySession::wireAlarms() {
  // Needs the watchdog to exist already, because the callbacks below are added to its host.
  alarms_ = std::make_unique<SessionAlarms>(settings_, switches_, services_.clock, services_.tone,
                                            services_.mailer, this);
  connect(alarms_.get(), &SessionAlarms::debugText, this, &RelaySession::debugPrint);
  connect(alarms_.get(), &SessionAlarms::showWanted, this, &RelaySession::showWanted);
  connect(alarms_.get(), &SessionAlarms::notice, this,
          [this](const Notice &n) { emit notice(n.text); });

  // The watchdog's lines, pages and tones.
  WatchdogHost &h = watchdog_->host();
  // Each line and page comes right after its report.
  h.reported = [this](const WatchdogReport &report) {
    (report.paged ? nextPage_ : nextLine_) = report;
    emit watchdogReported(report);
  };
  h.appendAlarm = [this](const QString &text) {
    // Emptying the slot makes a report serve one line only; a later line with no report of its own
    // passes nullptr. The pointer is to this local copy and is valid only during the call.
    const std::optional<WatchdogReport> report = std::exchange(nextLine_, std::nullopt);
    alarms_->appendStamped(text, report ? &*report : nullptr);
  };
  h.setLastAlarm = [this](const QString &text) { alarms_->bannerStamped(text); };
  h.sendPage = [this](const QString &text) {
    const std::optional<WatchdogReport> report = std::exchange(nextPage_, std::nullopt);
    alarms_->SendPage(text, report ? &*report : nullptr);
  };
  h.playSound = [this](int hz, int ms) { alarms_->sound().PlaySound(hz, ms); };
  h.beep = [this](int hz, int ms) { alarms_->sound().PlayAlways({hz, ms}); };
  // Read at each call, so switching the pager on or off counts from the next question.
  h.pagerEnabled = [this] { return switches_.pagerOn(); };
}

void RelaySession::wireMessageLog() {
  // Made after the alarms, since the last step here hands the view both the alarm intake and this
  // recorder.
  messageLog_ = std::make_unique<MessageLogRecorder>(
      settings_, state_, ring_, services_.clock,
      MessageLogRecorder::Link{[this] { link_->CloseRelay(); }, [this] { link_->ConnectRelay(); }},
      this);
  // The recorder leads and the switches follow: they change when it reports that recording or
  // playback has begun or ended.
  connect(messageLog_.get(), &MessageLogRecorder::recordingChanged, &switches_,
          &SessionSwitches::setRecording);
  connect(messageLog_.get(), &MessageLogRecorder::playingChanged, &switches_,
          &SessionSwitches::setPlaying);
  // The dispatcher's "A" and its records go straight to their owners.
  view_->setOwnParts(&alarms_->intake(), messageLog_.get());
}
