/*
 * Sends alarm lines to the desktop along two paths. Outage lines go straight to the sink under a
 * key for each gateway, while the others pass the pacer and share one key. Both paths remember the
 * line ids they told of, and an acknowledged line takes its id out again, withdrawing the
 * notification when its set runs empty. The ticker runs while the choice is on and shows what the
 * pacer lets out later.
 */
#include "fleet_app/FleetNotices.h"

#include "alarm_handling/AlarmHandlingChoices.h"
#include "platform/Clock.h"
#include "preferences/Preferences.h"

using Urgency = alarm_handling::Urgency;
using Tells = GatewayAlarmLine::Tells;

namespace {
const QString kSummary = QStringLiteral("Lookout");
}

FleetNotices::FleetNotices(Preferences &preferences, const Clock &clock, Sink sink, QObject *parent)
    : QObject(parent), preferences_(preferences), clock_(clock), sink_(std::move(sink)) {
  ticker_.setInterval(kTickMs);
  connect(&ticker_, &QTimer::timeout, this, &FleetNotices::tick);
  connect(&preferences_, &Preferences::changed, this, [this](const QString &key) {
    if (key.isEmpty() || key == AlarmHandlingChoices::kNotify) readChoice();
  });
  readChoice();
}

void FleetNotices::readChoice() {
  on_ = AlarmHandlingChoices::of(preferences_).notify;
  if (on_) {
    if (!ticker_.isActive()) ticker_.start();
    return;
  }
  ticker_.stop();
  // Without this, switching on again could show a summary of alarms from before. The told lines
  // are kept, so a later acknowledgement still withdraws what is on the desktop.
  pacer_.forgetHeldBack();
}

QString FleetNotices::lead(int gateway, const QString &text) const {
  const QString title = titleOf ? titleOf(gateway) : QString();
  return title.isEmpty() ? text : title + QStringLiteral(": ") + text;
}

void FleetNotices::take(const GatewayAlarmLine &line) {
  if (line.acknowledged) {
    done(line.gateway, line.lineId);
    return;
  }
  if (!on_ || line.tells == Tells::Nothing) return;
  const bool outage = line.tells == Tells::Outage || line.tells == Tells::OutageOver;
  QSet<quint64> &toldOutage = toldOutages_[line.gateway];
  const bool outageShown = outage && !toldOutage.isEmpty();
  if (looking && looking() && !outageShown) return;
  const QString body = lead(line.gateway, line.text);
  if (outage) {
    toldOutage.insert(line.lineId);
    if (sink_.show)
      sink_.show(outageKey(line.gateway), kSummary, body,
                 line.tells == Tells::Outage ? Urgency::Critical : Urgency::Normal);
    return;
  }
  // Recorded before the pacer decides, so a line held back also keeps the shared notification up
  // until it is acknowledged.
  toldAlarms_.insert({line.gateway, line.lineId});
  if (const auto shown = pacer_.offer(clock_.tickMs(), body); shown && sink_.show)
    sink_.show(kAlarmsKey, kSummary, *shown, Urgency::Normal);
}

void FleetNotices::done(int gateway, quint64 lineId) {
  if (toldAlarms_.remove({gateway, lineId}) && toldAlarms_.isEmpty()) {
    pacer_.forgetHeldBack();
    if (sink_.withdraw) sink_.withdraw(kAlarmsKey);
  }
  const auto outage = toldOutages_.find(gateway);
  if (outage != toldOutages_.end() && outage->remove(lineId) && outage->isEmpty() && sink_.withdraw)
    sink_.withdraw(outageKey(gateway));
}

void FleetNotices::tick() {
  if (!on_) return;
  if (const auto more = pacer_.tick(clock_.tickMs()); more && sink_.show)
    sink_.show(kAlarmsKey, kSummary, *more, Urgency::Normal);
}
