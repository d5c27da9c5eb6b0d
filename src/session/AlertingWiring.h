#pragma once
// Wires Alertmanager as a pager to a relay session (--alertmanager): every
// text the session's alarms are asked to page (relay alarm lines, the
// watchdog's outages and returns) goes to the alert pager with the page
// masks as they are then. The site title and the relay's address:port
// label the alerts; lookout.conf holds how long a relay alarm fires
// ("alerting/alarmMinutes", 15 by default) and the heartbeat switch
// ("alerting/heartbeat", off).

#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

class AlertPager;
class Clock;
class Preferences;
class SessionAlarms;
struct AlertIdentity;
struct AlertTiming;
struct Settings;

class AlertingWiring final : public QObject {
  Q_OBJECT

 public:
  AlertingWiring(SessionAlarms &alarms, const Settings &settings, const Preferences &preferences,
                 const Clock &clock, const QList<QUrl> &alertmanagers,
                 std::function<void(const QString &)> notice, QObject *parent = nullptr);
  ~AlertingWiring() override;

  AlertPager &pager() { return *pager_; }

  static AlertIdentity identityOf(const Settings &settings);
  static AlertTiming timingOf(const Preferences &preferences);

 private:
  std::unique_ptr<AlertPager> pager_;
};
