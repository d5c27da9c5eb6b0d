/*
 * Queues alerts and posts them to one Alertmanager. post() merges into queue_, sendNow() moves the
 * whole queue to onTheWay_, and finished() either discards that batch or merges it back and starts
 * the retry timer. While a reply is pending or the timer runs, post() only queues.
 */
#include "alerting/AlertmanagerClient.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

int AlertmanagerClient::backoffMs(int failures) {
  if (failures <= 0) return 0;
  qint64 ms = kFirstBackoffMs;
  // Three failures give 4000 ms; seven give 64000, cut to 60000 below. Stopping at the limit keeps
  // a large failure count from overflowing.
  for (int i = 1; i < failures && ms < kMaxBackoffMs; ++i) ms *= 2;
  return static_cast<int>(std::min<qint64>(ms, kMaxBackoffMs));
}

QUrl AlertmanagerClient::alertsUrl(const QUrl &base) {
  QUrl url = base;
  QString path = url.path();
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  url.setPath(path + QStringLiteral("/api/v2/alerts"));
  url.setQuery(QString());
  url.setFragment(QString());
  return url;
}

AlertmanagerClient::AlertmanagerClient(const QUrl &base,
                                       std::function<void(const QString &)> notice, QObject *parent)
    : QObject(parent), base_(base), url_(alertsUrl(base)), notice_(std::move(notice)) {
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, &AlertmanagerClient::sendNow);
}

AlertmanagerClient::~AlertmanagerClient() {
  if (reply_) {
    // abort() emits finished at once; still connected, it would run finished() during destruction
    // and start a retry.
    reply_->disconnect(this);
    reply_->abort();
  }
}

void AlertmanagerClient::say(const QString &text) {
  if (notice_) notice_(QStringLiteral("Alertmanager %1 ").arg(base_.toDisplayString()) + text);
}

void AlertmanagerClient::merge(const QList<Alert> &alerts, bool older) {
  // Older alerts (a request that failed) go before the queue, in their
  // order, and give way to a newer state of the same alert.
  QList<Alert> before;
  for (const Alert &a : alerts) {
    const auto same =
        std::find_if(queue_.begin(), queue_.end(), [&a](const Alert &q) { return q.sameAlert(a); });
    if (same != queue_.end()) {
      if (!older) {
        // Moved to the back rather than replaced in place, so that trimming from the front drops
        // the alerts updated longest ago.
        queue_.erase(same);
        queue_.append(a);
      }
    } else if (older) {
      before.append(a);
    } else {
      queue_.append(a);
    }
  }
  if (!before.isEmpty()) queue_ = before + queue_;
  if (queue_.size() > kMaxQueued) {
    const qsizetype excess = queue_.size() - kMaxQueued;
    queue_.remove(0, excess);
    dropped_ += excess;
  }
}

void AlertmanagerClient::post(const QList<Alert> &alerts) {
  if (alerts.isEmpty()) return;
  merge(alerts, false);
  if (!reply_ && !retry_.isActive()) sendNow();
}

void AlertmanagerClient::retryNow() {
  if (!retry_.isActive()) return;
  retry_.stop();
  sendNow();
}

void AlertmanagerClient::sendNow() {
  if (reply_ || queue_.isEmpty()) return;
  onTheWay_ = queue_;
  queue_.clear();
  QNetworkRequest request(url_);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setTransferTimeout(kRequestTimeoutMs);
  reply_ = net_.post(request, AlertsJson(onTheWay_));
  connect(reply_, &QNetworkReply::finished, this, &AlertmanagerClient::finished);
}

void AlertmanagerClient::finished() {
  QNetworkReply *reply = reply_;
  // Cleared first, since sendNow() refuses to start while reply_ is set.
  reply_.clear();
  if (reply == nullptr) return;
  reply->deleteLater();
  // Without an HTTP response the attribute is missing and toInt() gives 0.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool answered = status != 0;
  const bool taken = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
  const bool refused = answered && status >= 400 && status < 500 && status != 429;

  // A refusal also proves the server is reachable, so it ends the down state and resets the
  // backoff.
  if (taken || refused) {
    failures_ = 0;
    if (down_) {
      down_ = false;
      say(QStringLiteral("answers again"));
    }
    if (taken) {
      refusedSaid_ = false;
    } else if (!refusedSaid_) {
      refusedSaid_ = true;
      say(QStringLiteral("refused %1 alert(s): HTTP %2 %3")
              .arg(onTheWay_.size())
              .arg(status)
              .arg(QString::fromUtf8(reply->read(200)).simplified()));
    }
    onTheWay_.clear();
    emit requestDone();
    // A slot on requestDone may already have called post() and started a request; this call then
    // finds reply_ set and returns.
    sendNow();
    return;
  }

  merge(onTheWay_, true);
  onTheWay_.clear();
  // The wait reaches its maximum at seven failures, so capping the count changes no delay.
  if (failures_ < 64) ++failures_;
  if (!down_) {
    down_ = true;
    const QString why = answered ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
    say(QStringLiteral("does not take alerts (%1); trying again with a backoff of up to %2 s")
            .arg(why)
            .arg(kMaxBackoffMs / 1000));
  }
  // Started before the signal, so a slot that calls post() only queues and cannot bypass the
  // backoff.
  retry_.start(backoffMs(failures_));
  emit requestDone();
}
