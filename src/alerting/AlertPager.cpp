#include "alerting/AlertPager.h"

AlertPager::AlertPager(const Clock &clock, AlertIdentity identity, AlertTiming timing,
                       const QList<QUrl> &alertmanagers,
                       std::function<void(const QString &)> notice, QObject *parent)
    : QObject(parent), model_(clock, std::move(identity), timing) {
  for (const QUrl &url : alertmanagers)
    clients_.push_back(std::make_unique<AlertmanagerClient>(url, notice));
  resend_.setInterval(timing.resendSecs * 1000);
  connect(&resend_, &QTimer::timeout, this, &AlertPager::resend);
  resend_.start();
  resend();
}

AlertPager::~AlertPager() = default;

void AlertPager::send(const QList<Alert> &alerts) {
  for (const auto &client : clients_) client->post(alerts);
}

void AlertPager::alarm(const QString &line) { send(model_.alarm(line)); }

void AlertPager::outage(Outage kind, const QString &line) { send(model_.outage(kind, line)); }

void AlertPager::back() { send(model_.back()); }

void AlertPager::resend() { send(model_.resend()); }
