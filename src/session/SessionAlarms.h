#pragma once
// The alarms of one relay: the alarm log and its intake (the "A" steps and
// the lines the watchdog and the pager add), the sounds through the tone
// device the host passed in, the page filter with the masks of the session's
// settings, and the e-mail pager on the host's mail transport. No widget:
// the alarm list mirrors the log, the menus set the switches, and what the
// pager must tell the operator comes out as a notice.

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "alarms/AlarmIntake.h"
#include "alarms/AlarmLog.h"
#include "alarms/WatchdogReport.h"
#include "platform/Notice.h"

class Clock;
class Mailer;
class Pager;
class SessionSwitches;
class Sound;
class Tone;
struct Settings;

class SessionAlarms final : public QObject {
  Q_OBJECT

 public:
  // tone and mailer may be none: tones are then silent, and every page
  // finds no mail server.
  SessionAlarms(const Settings &settings, const SessionSwitches &switches, const Clock &clock,
                Tone *tone, Mailer *mailer, QObject *parent = nullptr);
  ~SessionAlarms() override;

  AlarmLog &log() { return log_; }
  AlarmIntake &intake() { return *intake_; }
  Sound &sound() { return *sound_; }
  Pager &pager() { return *pager_; }

  // The page filter with the masks as they are now; nothing when the text
  // cannot be judged.
  std::optional<bool> AlarmMasked(const QString &Text) const;
  // Announces the page, then the pager judges and mails it. `watchdog`:
  // the watchdog's report the page is of; none for a relay alarm.
  void SendPage(const QString &Text, const WatchdogReport *watchdog = nullptr);
  // A line of the watchdog's, with its report: into the log, or into the
  // banner only.
  void appendStamped(const QString &text, const WatchdogReport *report = nullptr);
  void bannerStamped(const QString &text);

  // While the log adds a line of the watchdog's (its linesAdded), that
  // line's report; otherwise none.
  const WatchdogReport *watchdogLine() const { return watchdogLine_; }
  // While pageAsked is emitted for a page of the watchdog's, its report;
  // otherwise none.
  const WatchdogReport *watchdogPage() const { return watchdogPage_; }

 signals:
  // SendPage was asked to send Text (before the pager judges and mails it).
  void pageAsked(const QString &Text);
  void notice(const Notice &notice);
  // The intake shows the window (the first alarm of a hidden start-up).
  void showWanted();
  void debugText(const QString &text);

 private:
  const Settings &settings_;
  std::unique_ptr<Tone> silentTone_;
  std::unique_ptr<Mailer> noMailer_;
  std::unique_ptr<Sound> sound_;
  std::unique_ptr<Pager> pager_;
  AlarmLog log_;
  std::unique_ptr<AlarmIntake> intake_;
  const WatchdogReport *watchdogLine_ = nullptr;
  const WatchdogReport *watchdogPage_ = nullptr;
};
