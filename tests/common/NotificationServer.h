#pragma once
// A notification service of the test's own: it holds
// org.freedesktop.Notifications on a bus connection of its own (the test
// runs under dbus-run-session) and records every Notify and
// CloseNotification call. A Notify that names a notification still shown
// replaces it under the same id; closing one (or the operator dismissing
// it) emits NotificationClosed as a real service does.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "alarm_handling/DesktopNotifier.h"

class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Shown {
    QString app;
    uint replacesId = 0;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    uint id = 0;
    int urgency() const { return hints.value(QStringLiteral("urgency"), -1).toInt(); }
  };
  QList<Shown> shown;      // every Notify, in order
  QList<uint> closeCalls;  // every CloseNotification, in order
  QString order;           // 'N' (Notify) or 'C' (CloseNotification) per call
  QMap<uint, Shown> open;  // what is on the screen now, by id
  QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions")};

  // The bodies of every Notify, in order.
  QStringList bodies() const {
    QStringList out;
    for (const Shown &s : shown) out << s.body;
    return out;
  }

  bool start() {
    bus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("server")));
    return bus_->isConnected() &&
           bus_->registerObject(DesktopNotifier::kPath, this, QDBusConnection::ExportAllSlots) &&
           bus_->registerService(DesktopNotifier::kService);
  }
  ~NotificationServer() override {
    if (!bus_) return;
    bus_->unregisterService(DesktopNotifier::kService);
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
  }

  // The operator clicks a notification.
  void click(uint id) {
    QDBusMessage signal = QDBusMessage::createSignal(
        DesktopNotifier::kPath, DesktopNotifier::kService, QStringLiteral("ActionInvoked"));
    signal << id << QStringLiteral("default");
    bus_->send(signal);
  }
  // The operator dismisses a notification (or it expires).
  void dismiss(uint id) {
    if (open.remove(id) > 0) closed(id, 2);
  }

 public slots:
  QStringList GetCapabilities() { return capabilities; }
  uint Notify(const QString &app, uint replacesId, const QString &, const QString &summary,
              const QString &body, const QStringList &actions, const QVariantMap &hints, int) {
    const uint id = open.contains(replacesId) ? replacesId : ++lastId_;
    const Shown s{app, replacesId, summary, body, actions, hints, id};
    shown.append(s);
    order += u'N';
    open.insert(id, s);
    return id;
  }
  void CloseNotification(uint id) {
    closeCalls.append(id);
    order += u'C';
    if (open.remove(id) > 0) closed(id, 3);
  }

 private:
  void closed(uint id, uint reason) {
    QDBusMessage signal = QDBusMessage::createSignal(
        DesktopNotifier::kPath, DesktopNotifier::kService, QStringLiteral("NotificationClosed"));
    signal << id << reason;
    bus_->send(signal);
  }

  std::unique_ptr<QDBusConnection> bus_;
  uint lastId_ = 0;
};
