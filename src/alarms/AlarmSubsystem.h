#pragma once
// The alarm subsystem of the running monitor: the tone device and the player
// that sounds every tone of the monitor on a thread of its own, the mail
// transport, PlaySound, the page filter, the pager, the alarm log and its
// intake, and the alarm list and the menu items of paging and sounds wired
// to the main window's controls.
// Tests put a recording tone (behind the player) and mailer in place of the
// real ones.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "alarms/AlarmIntake.h"
#include "alarms/AlarmList.h"
#include "alarms/AlarmLog.h"
#include "alarms/AlarmMenus.h"

class AlsaTone;
class Clock;
class Dialogs;
class Mailer;
class Pager;
class SmtpMailer;
class Sound;
class Tone;
class TonePlayer;
struct Settings;

class AlarmSubsystem final : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    AlarmList::Controls list;
    AlarmMenus::Items menus;
  };
  struct Hooks {
    std::function<void()> showWindow;  // the show of start-up
    std::function<void()> testPage;    // sends "ppppp"
    std::function<void(const QString &)> debugPrint;
  };

  AlarmSubsystem(const Controls &controls, Settings &settings, Dialogs &dialogs, const Clock &clock,
                 Hooks hooks, QObject *parent = nullptr);
  ~AlarmSubsystem() override;

  // AlarmMasked with the masks as they are now; nothing when the text
  // cannot be judged.
  std::optional<bool> AlarmMasked(const QString &Text) const;
  void SendPage(const QString &Text);
  void PlaySound(qint32 Frec, qint32 Duration);

  Sound &sound() { return *sound_; }
  Pager &pager() { return *pager_; }
  AlarmLog &log() { return *log_; }
  AlarmIntake &intake() { return *intake_; }
  AlarmList &list() { return *list_; }
  AlarmMenus &menus() { return *menus_; }
  TonePlayer &tonePlayer() { return *player_; }

  // The device the player sounds on from now on; it must outlive the
  // subsystem.
  void setTone(Tone &tone);
  void setMailer(Mailer &mailer);

 signals:
  // SendPage was asked to send Text (before the pager judges and mails it).
  void pageAsked(const QString &Text);

 private:
  const Settings &settings_;
  std::unique_ptr<AlsaTone> tone_;
  std::unique_ptr<TonePlayer> player_;  // after tone_: it stops before the device goes
  std::unique_ptr<SmtpMailer> mailer_;
  std::unique_ptr<Sound> sound_;
  std::unique_ptr<Pager> pager_;
  std::unique_ptr<AlarmLog> log_;
  std::unique_ptr<AlarmIntake> intake_;
  AlarmList *list_;
  AlarmMenus *menus_;
};
