#include "alarm_handling/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <utility>

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kCallTimeoutMs = 5000;
constexpr qsizetype kMostWaiting = 20;  // offered before the service answered
constexpr int kMostRemembered = 1000;   // ids of ours kept for clicks
}  // namespace

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus_(bus) {
  if (bus_.isConnected())
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
}

QString DesktopNotifier::bodyFor(const QString &text, bool serviceReadsMarkup) {
  return serviceReadsMarkup ? text.toHtmlEscaped() : text;
}

void DesktopNotifier::notify(const QString &summary, const QString &body) {
  if (!bus_.isConnected()) {
    failed(QStringLiteral("no session bus"));
    return;
  }
  if (markup_) {
    send(summary, body);
    return;
  }
  waiting_.append({summary, body});
  if (waiting_.size() > kMostWaiting) waiting_.removeFirst();
  if (asking_) return;
  asking_ = true;
  const QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                          QStringLiteral("GetCapabilities"));
  auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
    w->deleteLater();
    asking_ = false;
    const QDBusPendingReply<QStringList> reply = *w;
    if (reply.isError()) {
      waiting_.clear();
      failed(reply.error().message());
      return;
    }
    markup_ = reply.value().contains(QStringLiteral("body-markup"));
    const auto waiting = std::exchange(waiting_, {});
    for (const auto &[title, text] : waiting) send(title, text);
  });
}

void DesktopNotifier::send(const QString &summary, const QString &body) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(2));
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.lookout.Lookout"));
  call << QStringLiteral("Lookout") << uint(0) << QStringLiteral("lookout") << summary
       << bodyFor(body, markup_.value_or(true))
       << QStringList{QStringLiteral("default"), QStringLiteral("Show")} << hints << int(-1);
  auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
    w->deleteLater();
    const QDBusPendingReply<uint> reply = *w;
    if (reply.isError()) {
      markup_.reset();  // the service went away: ask again next time
      failed(reply.error().message());
      return;
    }
    if (ours_.size() >= kMostRemembered) ours_.clear();
    ours_.insert(reply.value());
  });
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action) {
  if (ours_.contains(id) && action == QLatin1String("default")) emit activated();
}

void DesktopNotifier::failed(const QString &why) {
  if (toldUnavailable_) return;
  toldUnavailable_ = true;
  emit unavailable(why);
}
