/*
 * Forwards paging, masking and sound calls to the session's alarms, held by reference, and creates
 * the list and menus with itself as parent.
 */
#include "alarms/AlarmSubsystem.h"

#include "alarms/Pager.h"
#include "alarms/Sound.h"
#include "platform/TonePlayer.h"
#include "session/SessionAlarms.h"

AlarmSubsystem::AlarmSubsystem(const Controls &controls, SessionAlarms &alarms, TonePlayer &player,
                               Settings &settings, Dialogs &dialogs, Hooks hooks, QObject *parent)
    : QObject(parent), alarms_(alarms), player_(player) {
  // Signal to signal: the session's pageAsked is emitted again from this object.
  connect(&alarms_, &SessionAlarms::pageAsked, this, &AlarmSubsystem::pageAsked);
  list_ = new AlarmList(controls.list, alarms_.intake(), this);
  menus_ = new AlarmMenus(controls.menus, settings, dialogs, hooks.testPage, this);
}

AlarmSubsystem::~AlarmSubsystem() = default;

Sound &AlarmSubsystem::sound() { return alarms_.sound(); }
Pager &AlarmSubsystem::pager() { return alarms_.pager(); }
AlarmLog &AlarmSubsystem::log() { return alarms_.log(); }
AlarmIntake &AlarmSubsystem::intake() { return alarms_.intake(); }

std::optional<bool> AlarmSubsystem::AlarmMasked(const QString &Text) const {
  return alarms_.AlarmMasked(Text);
}

void AlarmSubsystem::SendPage(const QString &Text) { alarms_.SendPage(Text); }

void AlarmSubsystem::PlaySound(qint32 Frec, qint32 Duration) {
  // Passes the check in Sound, so nothing sounds while sounds are not allowed.
  alarms_.sound().PlaySound(Frec, Duration);
}

// Swaps the device behind the player; Sound's own target stays as it is.
void AlarmSubsystem::setTone(Tone &tone) { player_.setDevice(tone); }

// The pager keeps only a pointer, so mailer must outlive its use there.
void AlarmSubsystem::setMailer(Mailer &mailer) { alarms_.pager().setMailer(mailer); }
