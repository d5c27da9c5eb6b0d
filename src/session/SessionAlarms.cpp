/*
 * Builds the alarm parts of a relay session and ties them together with callbacks. The intake asks
 * the page filter and hands pages to SendPage, while the pager writes its error lines back through
 * the intake. The report behind a watchdog line or page is a borrowed pointer, held just for the
 * length of that step, so listeners must read it while they are being called.
 */
#include "session/SessionAlarms.h"

#include <QScopeGuard>

#include "alarms/PageFilter.h"
#include "alarms/Pager.h"
#include "alarms/Sound.h"
#include "app/SessionSwitches.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/Mailer.h"
#include "platform/Tone.h"

namespace {

// A host without a sound device: every tone is silent and takes no time.
class SilentTone final : public Tone {
 public:
  void play(qint32, qint32) override {}
};

// A host without a mail transport: there is nowhere to send to.
class NoMailer final : public Mailer {
 public:
  MailStatus signOn() override {
    return {kNoServer, QStringLiteral("No mail server is set (MAIL_SMTP)")};
  }
  MailStatus send(const MailMessage &) override {
    return {kNoServer, QStringLiteral("No mail server is set (MAIL_SMTP)")};
  }
  void signOff() override {}
};

}  // namespace

SessionAlarms::SessionAlarms(const Settings &settings, const SessionSwitches &switches,
                             const Clock &clock, Tone *tone, Mailer *mailer, QObject *parent)
    : QObject(parent), settings_(settings) {
  log_.setParent(this);  // moves with the alarms to another thread
  if (tone == nullptr) {
    silentTone_ = std::make_unique<SilentTone>();
    tone = silentTone_.get();
  }
  if (mailer == nullptr) {
    noMailer_ = std::make_unique<NoMailer>();
    mailer = noMailer_.get();
  }
  const SessionSwitches *sw = &switches;
  // The callbacks keep the address of switches and ask it at each call, so a switch changed later
  // still counts; switches must outlive this object.
  sound_ = std::make_unique<Sound>(*tone, [sw] { return sw->soundsAllowed(); });

  Pager::Hooks pagerHooks;
  // intake_ is still null here, as the intake is built last. The hook reads the member when
  // called, so the pager must not add a line from its constructor.
  pagerHooks.addErrorLine = [this](const QString &line) { intake_->AddLine(line); };
  pagerHooks.debugPrint = [this](const QString &text) { emit debugText(text); };
  pagerHooks.notice = [this](const Notice &n) { emit notice(n); };
  pager_ = std::make_unique<Pager>(settings, *mailer, clock, pagerHooks);

  AlarmIntake::Hooks intakeHooks;
  intakeHooks.allowSounds = [sw] { return sw->soundsAllowed(); };
  intakeHooks.enablePager = [sw] { return sw->pagerOn(); };
  intakeHooks.showWindow = [this] { emit showWanted(); };
  intakeHooks.alarmMasked = [this](const QString &text) { return AlarmMasked(text); };
  intakeHooks.sendPage = [this](const QString &text) { SendPage(text); };
  intake_ = std::make_unique<AlarmIntake>(log_, *sound_, clock, intakeHooks);
}

SessionAlarms::~SessionAlarms() = default;

std::optional<bool> SessionAlarms::AlarmMasked(const QString &Text) const {
  return ::AlarmMasked(Text, PageMasks::of(settings_));
}

void SessionAlarms::SendPage(const QString &Text, const WatchdogReport *watchdog) {
  // Only for the announcement: the pager may wait, and an alarm paged
  // meanwhile is the relay's.
  watchdogPage_ = watchdog;
  // A slot on a queued connection would run too late and find watchdogPage() cleared.
  emit pageAsked(Text);
  watchdogPage_ = nullptr;
  pager_->SendPage(Text);
}

void SessionAlarms::appendStamped(const QString &text, const WatchdogReport *report) {
  watchdogLine_ = report;
  // The guard clears the pointer on every way out, an exception included, so no later line is
  // taken for the watchdog's.
  const auto done = qScopeGuard([this] { watchdogLine_ = nullptr; });
  intake_->AddLine(intake_->stamped(text));
}

void SessionAlarms::bannerStamped(const QString &text) { log_.setBanner(intake_->stamped(text)); }
