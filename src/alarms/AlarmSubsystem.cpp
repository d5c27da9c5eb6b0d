#include "alarms/AlarmSubsystem.h"

#include <QAction>

#include "alarms/PageFilter.h"
#include "alarms/Pager.h"
#include "alarms/Sound.h"
#include "app/Settings.h"
#include "platform/AlsaTone.h"
#include "platform/Dialogs.h"
#include "platform/SmtpMailer.h"
#include "platform/TonePlayer.h"

AlarmSubsystem::AlarmSubsystem(const Controls &controls, Settings &settings, Dialogs &dialogs,
                               const Clock &clock, Hooks hooks, QObject *parent)
    : QObject(parent), settings_(settings) {
  tone_ = std::make_unique<AlsaTone>();
  player_ = std::make_unique<TonePlayer>(*tone_);
  mailer_ = std::make_unique<SmtpMailer>([&settings] {
    SmtpConfig config;
    config.url = settings.MailSmtp;
    config.from = settings.MailFrom;
    config.user = settings.MailUser;
    return config;
  });
  QAction *allowSounds = controls.menus.AllowSounds;
  QAction *enablePager = controls.menus.EnablePager;
  sound_ = std::make_unique<Sound>(*player_, [allowSounds] { return allowSounds->isChecked(); });

  Pager::Hooks pagerHooks;
  pagerHooks.addErrorLine = [this](const QString &line) { intake_->AddLine(line); };
  pagerHooks.debugPrint = hooks.debugPrint;
  // The classic window shows each notice as the box it always showed.
  pagerHooks.notice = [&dialogs](const Notice &notice) { dialogs.message(notice.text); };
  pager_ = std::make_unique<Pager>(settings, *mailer_, clock, pagerHooks);

  AlarmIntake::Hooks listHooks;
  listHooks.allowSounds = [allowSounds] { return allowSounds->isChecked(); };
  listHooks.enablePager = [enablePager] { return enablePager->isChecked(); };
  listHooks.showWindow = hooks.showWindow;
  listHooks.alarmMasked = [this](const QString &text) { return AlarmMasked(text); };
  listHooks.sendPage = [this](const QString &text) { SendPage(text); };
  log_ = std::make_unique<AlarmLog>();
  intake_ = std::make_unique<AlarmIntake>(*log_, *sound_, clock, listHooks);
  list_ = new AlarmList(controls.list, *intake_, this);

  menus_ = new AlarmMenus(controls.menus, settings, dialogs, hooks.testPage, this);
}

AlarmSubsystem::~AlarmSubsystem() = default;

std::optional<bool> AlarmSubsystem::AlarmMasked(const QString &Text) const {
  return ::AlarmMasked(Text, PageMasks::of(settings_));
}

void AlarmSubsystem::SendPage(const QString &Text) {
  emit pageAsked(Text);
  pager_->SendPage(Text);
}

void AlarmSubsystem::PlaySound(qint32 Frec, qint32 Duration) { sound_->PlaySound(Frec, Duration); }

void AlarmSubsystem::setTone(Tone &tone) { player_->setDevice(tone); }

void AlarmSubsystem::setMailer(Mailer &mailer) { pager_->setMailer(mailer); }
