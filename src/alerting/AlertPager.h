#pragma once
// Alertmanager as a pager: the alert model and one client per Alertmanager
// URL (the members of an HA cluster are each sent every alert, as
// Alertmanager's own clients do). Every alert the model gives is handed to
// every client; a timer hands over every alert still firing each
// AlertTiming::resendSecs. Logic only: the window and a service feed it
// the same way.

#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

#include "alerting/AlertModel.h"
#include "alerting/AlertmanagerClient.h"

class Clock;
struct PageMasks;
struct WatchdogReport;

class AlertPager final : public QObject {
  Q_OBJECT

 public:
  // Sends what is firing at once (the heartbeat, when on) and starts the
  // re-send timer. notice gets each client's reports (down, back, refused).
  AlertPager(const Clock &clock, AlertIdentity identity, AlertTiming timing,
             const QList<QUrl> &alertmanagers, std::function<void(const QString &)> notice,
             QObject *parent = nullptr);
  ~AlertPager() override;

  // A text the pager was asked to send, as the alarm list and the watchdog
  // hand it over, with the watchdog's report when it is a page of the
  // watchdog's: its outage fires LookoutRelayDown or LookoutGatewayDown, its
  // return resolves them; a text without a report is a relay alarm line.
  // What the page filter masks (or cannot judge) is not sent, as it is not
  // mailed; a return always resolves, so that an outage never stays firing
  // because its return text happens to be masked.
  void pageAsked(const QString &text, const PageMasks &masks,
                 const WatchdogReport *watchdog = nullptr);

  void alarm(const QString &line);
  void outage(Outage kind, const QString &line);
  void back();
  // The re-send timer's tick; tests call it in its place.
  void resend();

  AlertModel &model() { return model_; }
  const std::vector<std::unique_ptr<AlertmanagerClient>> &clients() const { return clients_; }
  const QTimer &resendTimer() const { return resend_; }

 private:
  void send(const QList<Alert> &alerts);

  const Clock &clock_;
  AlertModel model_;
  std::vector<std::unique_ptr<AlertmanagerClient>> clients_;
  QTimer resend_;
};
