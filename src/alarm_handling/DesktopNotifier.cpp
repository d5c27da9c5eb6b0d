/*
 * Sends notifications over D-Bus without blocking, keeping for each key a Slot with the id on
 * screen, the text still waiting and whether a Notify is on its way. notify() stores the text and
 * calls pump(), which sends it once the capabilities are known and the key has no Notify pending.
 * The replies to ask() and send() call pump() again for what has waited meanwhile. The service's
 * signals are matched by id against the ids those replies brought.
 */
#include "alarm_handling/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <utility>

#include "alarms/AlarmListRules.h"

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kCallTimeoutMs = 5000;
constexpr int kMostRemembered = 1000;  // ids of ours kept for clicks
}  // namespace

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus_(bus) {
  if (!bus_.isConnected()) return;
  bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(onActionInvoked(uint, QString)));
  bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(onClosed(uint, uint)));
}

QString DesktopNotifier::bodyFor(const QString &text, bool serviceReadsMarkup) {
  // Cut as the alarm list shows the line, before escaping, so that no
  // entity is split.
  const QString shown = alarmlist::ShownLine(text);
  return serviceReadsMarkup ? shown.toHtmlEscaped() : shown;
}

void DesktopNotifier::notify(const QString &key, const QString &summary, const QString &body,
                             Urgency urgency) {
  if (!bus_.isConnected()) {
    failed(QStringLiteral("no session bus"));
    return;
  }
  // Only what is shown is kept: a huge text waits no bigger than it goes.
  slots_[key].next = Wanted{summary, alarmlist::ShownLine(body), urgency};
  pump(key);
}

// Drops the waiting text first, so that a later reply can't bring it up. While a Notify is on its
// way its id is unknown, so the close is left to the reply in send().
void DesktopNotifier::close(const QString &key) {
  const auto it = slots_.find(key);
  if (it == slots_.end()) return;
  it->next.reset();
  if (it->sending) {
    it->closeWanted = true;
  } else if (it->id != 0) {
    sendClose(std::exchange(it->id, 0));
  }
}

// With A on its way, B and then C overwrite each other in next; A's reply pumps C, which replaces
// A, and B is never sent.
void DesktopNotifier::pump(const QString &key) {
  const auto it = slots_.find(key);
  if (it == slots_.end() || it->sending || !it->next) return;
  // The text stays in next, and the reply to ask() pumps every key again.
  if (!markup_) {
    ask();
    return;
  }
  const Wanted wanted = *std::exchange(it->next, std::nullopt);
  it->sending = true;
  send(key, wanted);
}

void DesktopNotifier::ask() {
  // Several keys may wait for the answer; they share one question.
  if (asking_) return;
  asking_ = true;
  const QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                          QStringLiteral("GetCapabilities"));
  auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask, kCallTimeoutMs), this);
  ++calls_;
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
    w->deleteLater();
    --calls_;
    asking_ = false;
    const QDBusPendingReply<QStringList> reply = *w;
    if (reply.isError()) {
      for (Slot &slot : slots_) slot.next.reset();
      failed(reply.error().message());
      return;
    }
    markup_ = reply.value().contains(QStringLiteral("body-markup"));
    for (const QString &key : slots_.keys()) pump(key);
  });
}

void DesktopNotifier::send(const QString &key, const Wanted &wanted) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  QVariantMap hints;
  // The service expects the urgency as a D-Bus byte, hence uchar and not int.
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(wanted.urgency)));
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.lookout.Lookout"));
  // The id is 0 for a new notification, or that of the one to replace. Actions go as pairs of key
  // and label, "default" being a click on the notification itself; -1 leaves the expiry to the
  // service.
  call << QStringLiteral("Lookout") << slots_.value(key).id << QStringLiteral("lookout")
       << wanted.summary << bodyFor(wanted.body, markup_.value_or(true))
       << QStringList{QStringLiteral("default"), QStringLiteral("Show")} << hints << int(-1);
  auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
  ++calls_;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, key](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            --calls_;
            // Looked up anew, since a reference kept from before the call could dangle once the
            // hash has grown.
            Slot &slot = slots_[key];
            slot.sending = false;
            const QDBusPendingReply<uint> reply = *w;
            if (reply.isError()) {
              slot.id = 0;
              slot.next.reset();
              slot.closeWanted = false;
              markup_.reset();  // the service went away: ask again next time
              failed(reply.error().message());
              return;
            }
            // Cleared before the insert, so the newest id is always kept; clicks on older
            // notifications are then ignored.
            if (ours_.size() >= kMostRemembered) ours_.clear();
            ours_.insert(reply.value());
            slot.id = reply.value();
            // After close() and a new notify() during the call, the old notification is closed and
            // its id zeroed before pump() sends the new text, which thus gets a notification of
            // its own.
            if (std::exchange(slot.closeWanted, false)) sendClose(std::exchange(slot.id, 0));
            pump(key);
          });
}

void DesktopNotifier::sendClose(uint id) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                     QStringLiteral("CloseNotification"));
  call << id;
  auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
  ++calls_;
  // A notification already gone is no failure.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
    w->deleteLater();
    --calls_;
  });
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action) {
  // The signal also reports actions on other programs' notifications, so the id must be one of
  // ours.
  if (ours_.contains(id) && action == QLatin1String("default")) emit activated();
}

void DesktopNotifier::onClosed(uint id, uint) {
  for (Slot &slot : slots_)
    if (slot.id == id) slot.id = 0;
}

void DesktopNotifier::failed(const QString &why) {
  if (toldUnavailable_) return;
  toldUnavailable_ = true;
  emit unavailable(why);
}
