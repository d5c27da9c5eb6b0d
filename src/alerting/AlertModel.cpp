/*
 * Keeps one list of firing alarms and outages and turns each event into the alerts to send for it.
 * Alarms carry a fixed end and are dropped once the clock passes it; outages stay until back()
 * removes them, and resend() keeps pushing their end forward. A repeated event updates its entry
 * in place, so the start time survives.
 */
#include "alerting/AlertModel.h"

#include <QRegularExpression>
#include <algorithm>

#include "alarms/PageFilter.h"
#include "platform/Clock.h"

namespace {

const QString kAlarm = QStringLiteral("LookoutAlarm");
const QString kRelayDown = QStringLiteral("LookoutRelayDown");
const QString kGatewayDown = QStringLiteral("LookoutGatewayDown");
const QString kHeartbeat = QStringLiteral("LookoutHeartbeat");
const QString kAlertname = QStringLiteral("alertname");
const QString kSummary = QStringLiteral("summary");

bool isOutage(const Alert &a) {
  const QString name = a.labels.value(kAlertname);
  return name == kRelayDown || name == kGatewayDown;
}

// "Span 4", "span 12", "SPAN4": the span the text names first.
QString spanOf(const QString &text) {
  static const QRegularExpression span(QStringLiteral("\\bspan\\s*(\\d{1,4})\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = span.match(text);
  if (!m.hasMatch()) return {};
  // Going through a number drops leading zeros, so "Span 04" and "Span 4" give the same label and
  // therefore the same alert. The limit of four digits keeps toInt() in range.
  return QString::number(m.captured(1).toInt());
}

}  // namespace

AlertModel::AlertModel(const Clock &clock, AlertIdentity identity, AlertTiming timing)
    : clock_(clock), identity_(std::move(identity)), timing_(timing), startedAt_(clock.now()) {}

QMap<QString, QString> AlertModel::baseLabels(const QString &alertname) const {
  QMap<QString, QString> labels;
  labels.insert(kAlertname, alertname);
  labels.insert(QStringLiteral("gateway"), identity_.gateway);
  labels.insert(QStringLiteral("relay"), identity_.relay);
  return labels;
}

QMap<QString, QString> AlertModel::alarmLabels(const QString &line) const {
  QMap<QString, QString> labels = baseLabels(kAlarm);
  const std::optional<qint32> number = AlarmTypeNumber(line);
  if (number && *number >= 0) labels.insert(QStringLiteral("alarm"), QString::number(*number));
  const QString span = spanOf(line);
  if (!span.isEmpty()) labels.insert(QStringLiteral("span"), span);
  return labels;
}

QDateTime AlertModel::outageEnd() const {
  // With the defaults this is 30 s * 3 = 90 s from now. The qint64 factor keeps the product from
  // overflowing an int.
  return clock_.now().addSecs(qint64{timing_.resendSecs} * timing_.aheadResends);
}

void AlertModel::dropEnded() {
  const QDateTime now = clock_.now();
  // Outages stay even past their end: after a stall longer than the lead time, resend() moves the
  // end on and the original start is kept.
  firing_.removeIf([&now](const Alert &a) { return !isOutage(a) && a.endsAt <= now; });
}

void AlertModel::putAlarm(const Alert &alert) {
  for (Alert &a : firing_) {
    if (a.sameAlert(alert)) {
      a.annotations = alert.annotations;
      a.endsAt = alert.endsAt;
      return;
    }
  }
  qsizetype alarms = 0;
  for (const Alert &a : firing_)
    if (!isOutage(a)) ++alarms;
  // Outages neither count towards the limit nor get evicted. Here end() stands for "none found
  // yet"; since the limit is above zero, at least one alarm exists and the erase below has a valid
  // target.
  if (alarms >= kMaxAlarms) {
    auto first = firing_.end();
    for (auto it = firing_.begin(); it != firing_.end(); ++it)
      if (!isOutage(*it) && (first == firing_.end() || it->endsAt < first->endsAt)) first = it;
    firing_.erase(first);
  }
  firing_.append(alert);
}

QList<Alert> AlertModel::alarm(const QString &line) {
  dropEnded();
  const QDateTime now = clock_.now();
  Alert a;
  a.labels = alarmLabels(line);
  a.annotations.insert(kSummary, line);
  a.startsAt = now;
  a.endsAt = now.addSecs(timing_.eventSecs);
  putAlarm(a);
  // The stored entry is returned, not the new one, because a repeat must go out with the start of
  // its first occurrence.
  for (const Alert &f : std::as_const(firing_))
    if (f.sameAlert(a)) return {f};
  return {};
}

QList<Alert> AlertModel::outage(Outage kind, const QString &line) {
  const QString name = kind == Outage::Relay ? kRelayDown : kGatewayDown;
  for (Alert &a : firing_) {
    // Matched by name, not by all labels, as a later line may carry another alarm number and would
    // otherwise open a second outage. The first line's summary stays.
    if (a.labels.value(kAlertname) == name) {
      a.endsAt = outageEnd();
      return {a};
    }
  }
  Alert a;
  a.labels = baseLabels(name);
  const std::optional<qint32> number = AlarmTypeNumber(line);
  if (number && *number >= 0) a.labels.insert(QStringLiteral("alarm"), QString::number(*number));
  a.annotations.insert(kSummary, line);
  a.startsAt = clock_.now();
  a.endsAt = outageEnd();
  firing_.append(a);
  return {a};
}

QList<Alert> AlertModel::back() {
  QList<Alert> resolved;
  const QDateTime now = clock_.now();
  for (const Alert &a : std::as_const(firing_)) {
    if (!isOutage(a)) continue;
    Alert r = a;
    r.endsAt = now;
    resolved.append(r);
  }
  // Once removed, the outages are no longer re-sent, and a second back() returns an empty list.
  firing_.removeIf(isOutage);
  return resolved;
}

QList<Alert> AlertModel::resend() {
  dropEnded();
  for (Alert &a : firing_)
    if (isOutage(a)) a.endsAt = outageEnd();
  // The heartbeat joins only this copy, so back() and the alarm limit never touch it.
  QList<Alert> out = firing_;
  if (timing_.heartbeat) {
    Alert h;
    h.labels = baseLabels(kHeartbeat);
    h.annotations.insert(kSummary, QStringLiteral("Lookout is running"));
    h.startsAt = startedAt_;
    h.endsAt = outageEnd();
    out.append(h);
  }
  return out;
}
