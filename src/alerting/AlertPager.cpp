/*
 * Passes page requests and timer ticks to the alert model and hands what it returns to every
 * client. pageAsked() sorts a text into return, outage or plain alarm, and each of these does one
 * model step and one send.
 */
#include "alerting/AlertPager.h"

#include "alarms/AlarmLine.h"
#include "alarms/PageFilter.h"
#include "alarms/WatchdogReport.h"
#include "platform/Clock.h"

AlertPager::AlertPager(const Clock &clock, AlertIdentity identity, AlertTiming timing,
                       const QList<QUrl> &alertmanagers,
                       std::function<void(const QString &)> notice, QObject *parent)
    : QObject(parent), clock_(clock), model_(clock, std::move(identity), timing) {
  for (const QUrl &url : alertmanagers)
    clients_.push_back(std::make_unique<AlertmanagerClient>(url, notice));
  resend_.setInterval(timing.resendSecs * 1000);
  connect(&resend_, &QTimer::timeout, this, &AlertPager::resend);
  resend_.start();
  // Must follow the creation of the clients, or this first batch would reach nobody.
  resend();
}

AlertPager::~AlertPager() = default;

void AlertPager::send(const QList<Alert> &alerts) {
  for (const auto &client : clients_) client->post(alerts);
}

void AlertPager::pageAsked(const QString &text, const PageMasks &masks,
                           const WatchdogReport *watchdog) {
  if (watchdog && watchdog->back()) {
    back();
    return;
  }
  if (AlarmMasked(text, masks).value_or(true)) return;
  if (watchdog && watchdog->outage()) {
    const bool relay = watchdog->kind == WatchdogReport::Kind::RelaySilent;
    outage(relay ? Outage::Relay : Outage::Gateway, alarmline::AlarmLine(clock_.now(), text));
    return;
  }
  // Watchdog reports that are neither outage nor return, such as RelayTerminated, also arrive here
  // and expire by themselves like a relay alarm.
  alarm(text);
}

void AlertPager::alarm(const QString &line) { send(model_.alarm(line)); }

void AlertPager::outage(Outage kind, const QString &line) { send(model_.outage(kind, line)); }

void AlertPager::back() { send(model_.back()); }

void AlertPager::resend() { send(model_.resend()); }
