#pragma once
// What this monitor has to say to Alertmanager, and when.
//
// Every alert carries the labels alertname, gateway (the site title) and
// relay (address:port); an alarm also carries alarm (its type number, the
// number after "#") and span (when its text names one, "Span 4"). The
// annotation summary is the alarm line.
//
// - LookoutAlarm: a relay alarm is an event; it fires for eventSecs from its
//   last occurrence (a repeat moves its end on), then ends by itself.
// - LookoutRelayDown / LookoutGatewayDown: a watchdog outage fires until
//   the return resolves it (ends now). While it fires it is sent again at
//   each re-send with its end aheadResends re-sends ahead, so that an
//   Alertmanager that loses it or stops hearing from us resolves it soon.
// - LookoutHeartbeat (optional): always firing, for a dead man's switch.
//
// Each operation returns the alerts to send now; resend() returns every
// alert still firing (an Alertmanager that restarted forgets them). A
// plain class: time comes from the clock given, so tests drive it.

#include <QList>
#include <QString>

#include "alerting/Alert.h"

class Clock;

struct AlertIdentity {
  QString gateway;  // the site title
  QString relay;    // address:port
};

struct AlertTiming {
  int resendSecs = 30;
  int aheadResends = 3;
  int eventSecs = 15 * 60;
  bool heartbeat = false;
};

enum class Outage { Relay, Gateway };

class AlertModel {
 public:
  // Alarms firing at once, at most; past it the one ending first goes (a
  // relay that floods distinct alarms cannot grow the model).
  static constexpr qsizetype kMaxAlarms = 500;

  AlertModel(const Clock &clock, AlertIdentity identity, AlertTiming timing = {});

  // A relay alarm line the page filter let through.
  QList<Alert> alarm(const QString &line);
  // The watchdog reports an outage (line: its alarm line). An outage of
  // that kind already firing keeps its start.
  QList<Alert> outage(Outage kind, const QString &line);
  // The watchdog reports the return: every outage firing is resolved.
  QList<Alert> back();
  // Every alert still firing, outages and the heartbeat with their end
  // moved on; alarms whose time is over are dropped.
  QList<Alert> resend();

  qsizetype firingCount() const { return firing_.size(); }
  const AlertTiming &timing() const { return timing_; }

  // The labels of a relay alarm line (alertname LookoutAlarm).
  QMap<QString, QString> alarmLabels(const QString &line) const;

 private:
  QMap<QString, QString> baseLabels(const QString &alertname) const;
  QDateTime outageEnd() const;
  void dropEnded();
  void putAlarm(const Alert &alert);

  const Clock &clock_;
  AlertIdentity identity_;
  AlertTiming timing_;
  QDateTime startedAt_;
  QList<Alert> firing_;  // alarms and outages, the heartbeat apart
};
