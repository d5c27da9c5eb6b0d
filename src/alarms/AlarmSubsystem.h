#pragma once
// The alarm subsystem of the main window: the alarm list and the menu items
// of paging and sounds wired to the window's controls, over the relay
// session's alarms (log, intake, sounds, page filter, pager). The tones go
// to the process's player, which sounds them on a thread of its own.
// Tests put a recording tone (behind the player) and mailer in place of the
// real ones.

#include <QObject>
#include <functional>
#include <optional>

#include "alarms/AlarmIntake.h"
#include "alarms/AlarmList.h"
#include "alarms/AlarmLog.h"
#include "alarms/AlarmMenus.h"

class Dialogs;
class Mailer;
class Pager;
class SessionAlarms;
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
    std::function<void()> testPage;  // sends "ppppp"
  };

  // player is the one the session's tones go to.
  AlarmSubsystem(const Controls &controls, SessionAlarms &alarms, TonePlayer &player,
                 Settings &settings, Dialogs &dialogs, Hooks hooks, QObject *parent = nullptr);
  ~AlarmSubsystem() override;

  // AlarmMasked with the masks as they are now; nothing when the text
  // cannot be judged.
  std::optional<bool> AlarmMasked(const QString &Text) const;
  void SendPage(const QString &Text);
  void PlaySound(qint32 Frec, qint32 Duration);

  Sound &sound();
  Pager &pager();
  AlarmLog &log();
  AlarmIntake &intake();
  AlarmList &list() { return *list_; }
  AlarmMenus &menus() { return *menus_; }
  TonePlayer &tonePlayer() { return player_; }

  // The device the player sounds on from now on; it must outlive the
  // player.
  void setTone(Tone &tone);
  void setMailer(Mailer &mailer);

 signals:
  // SendPage was asked to send Text (before the pager judges and mails it).
  void pageAsked(const QString &Text);

 private:
  SessionAlarms &alarms_;
  TonePlayer &player_;
  AlarmList *list_;
  AlarmMenus *menus_;
};
