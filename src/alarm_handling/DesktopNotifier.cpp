#include "alarm_handling/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kCapabilitiesTimeoutMs = 1000;
constexpr int kMostRemembered = 1000;  // ids of ours kept for clicks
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

bool DesktopNotifier::readsMarkup() {
  if (!markup_) {
    QDBusMessage ask =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    const QDBusMessage reply = bus_.call(ask, QDBus::Block, kCapabilitiesTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      failed(reply.errorMessage());
      return true;  // asked again next time; escaped meanwhile
    }
    markup_ = !reply.arguments().isEmpty() &&
              reply.arguments().front().toStringList().contains(QStringLiteral("body-markup"));
  }
  return *markup_;
}

void DesktopNotifier::notify(const QString &summary, const QString &body) {
  if (!bus_.isConnected()) {
    failed(QStringLiteral("no session bus"));
    return;
  }
  const bool markup = readsMarkup();
  if (!markup_) return;  // no service
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(2));
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.lookout.Lookout"));
  call << QStringLiteral("Lookout") << uint(0) << QStringLiteral("lookout") << summary
       << bodyFor(body, markup) << QStringList{QStringLiteral("default"), QStringLiteral("Show")}
       << hints << int(-1);
  auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
    const QDBusPendingReply<uint> reply = *w;
    if (reply.isError()) {
      markup_.reset();  // the service went away: ask again next time
      failed(reply.error().message());
    } else {
      if (ours_.size() >= kMostRemembered) ours_.clear();
      ours_.insert(reply.value());
    }
    w->deleteLater();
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
