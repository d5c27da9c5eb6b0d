/*
 * Builds an alert pager from the settings and preferences and hands it each text the alarms ask to
 * page. Identity and timing are taken once, at construction, while the page masks and the watchdog
 * page are read anew for each text.
 */
#include "session/AlertingWiring.h"

#include "alarms/PageFilter.h"
#include "alerting/AlertPager.h"
#include "app/Settings.h"
#include "preferences/Preferences.h"
#include "session/SessionAlarms.h"

AlertIdentity AlertingWiring::identityOf(const Settings &settings) {
  AlertIdentity identity;
  identity.gateway = settings.WindowTitle;
  identity.relay = settings.RelayIp + QLatin1Char(':') + QString::number(settings.RelayTcpPort);
  return identity;
}

AlertTiming AlertingWiring::timingOf(const Preferences &preferences) {
  AlertTiming timing;
  // Minutes become seconds: the default of 15 gives 900. The limits passed along are 1 minute and
  // 7 days.
  timing.eventSecs =
      60 * preferences.number(QStringLiteral("alerting/alarmMinutes"), 15, 1, 7 * 24 * 60);
  timing.heartbeat = preferences.isOn(QStringLiteral("alerting/heartbeat"));
  return timing;
}

AlertingWiring::AlertingWiring(SessionAlarms &alarms, const Settings &settings,
                               const Preferences &preferences, const Clock &clock,
                               const QList<QUrl> &alertmanagers,
                               std::function<void(const QString &)> notice, QObject *parent)
    : QObject(parent),
      pager_(std::make_unique<AlertPager>(clock, identityOf(settings), timingOf(preferences),
                                          alertmanagers, std::move(notice))) {
  // The lambda holds settings by reference, so they must outlive this object.
  connect(&alarms, &SessionAlarms::pageAsked, this,
          [this, &settings, &alarms](const QString &text) {
            pager_->pageAsked(text, PageMasks::of(settings), alarms.watchdogPage());
          });
}

// Defined here because deleting the pager needs the full AlertPager type.
AlertingWiring::~AlertingWiring() = default;
