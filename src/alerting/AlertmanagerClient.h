#pragma once
// Sends alerts to one Alertmanager (POST BASE/api/v2/alerts), without ever
// blocking the event loop. One request is on the way at a time; alerts
// handed over meanwhile wait in a queue where a newer state of an alert
// replaces the older one, and the next request takes them all.
//
// An Alertmanager that does not answer (no connection, a timeout, HTTP 5xx
// or 429) gets the same alerts again after a backoff: 1 s after the first
// failure, doubling up to kMaxBackoffMs, back to nothing after a success.
// Going down and coming back are each said once through the notice
// callback. The queue holds at most kMaxQueued alerts; past it the oldest
// goes (alerts still firing are handed over again at the next re-send).
// An answer of 4xx other than 429 means the alerts themselves are refused:
// they are dropped, and that is said once until a request is taken again.

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "alerting/Alert.h"

class QNetworkReply;

class AlertmanagerClient final : public QObject {
  Q_OBJECT

 public:
  static constexpr qsizetype kMaxQueued = 512;
  static constexpr int kFirstBackoffMs = 1000;
  static constexpr int kMaxBackoffMs = 60000;
  static constexpr int kRequestTimeoutMs = 10000;

  // The wait before the next attempt after `failures` failures in a row.
  static int backoffMs(int failures);
  // BASE/api/v2/alerts (a path in the base, "/am", is kept).
  static QUrl alertsUrl(const QUrl &base);

  AlertmanagerClient(const QUrl &base, std::function<void(const QString &)> notice,
                     QObject *parent = nullptr);
  ~AlertmanagerClient() override;

  void post(const QList<Alert> &alerts);

  const QUrl &base() const { return base_; }
  bool down() const { return down_; }
  int failures() const { return failures_; }
  qsizetype queued() const { return queue_.size(); }
  qint64 dropped() const { return dropped_; }
  bool requestOnTheWay() const { return !reply_.isNull(); }
  // The backoff timer, running while a retry waits; tests fire it at once
  // instead of waiting (retryNow()).
  const QTimer &retryTimer() const { return retry_; }
  void retryNow();

 signals:
  // A request ended (taken, refused or failed).
  void requestDone();

 private:
  void merge(const QList<Alert> &alerts, bool older);
  void sendNow();
  void finished();
  void say(const QString &text);

  QUrl base_;
  QUrl url_;
  std::function<void(const QString &)> notice_;
  QNetworkAccessManager net_;
  QTimer retry_;
  QPointer<QNetworkReply> reply_;
  QList<Alert> queue_;     // oldest first
  QList<Alert> onTheWay_;  // what reply_ carries
  int failures_ = 0;
  bool down_ = false;
  bool refusedSaid_ = false;
  qint64 dropped_ = 0;
};
