#pragma once
// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). The summary and body
// are shown as plain text: where the service reads markup in the body, the
// text is escaped. Clicking a notification of ours emits activated().
// Nothing blocks: the service's capabilities are asked once, and the
// notifications offered meanwhile wait for the answer.
// Without a session bus or a service nothing fails: unavailable() is
// emitted once, and later notifications are dropped quietly until the
// service answers again.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <optional>

class DesktopNotifier final : public QObject {
  Q_OBJECT

 public:
  static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
  static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

  explicit DesktopNotifier(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                           QObject *parent = nullptr);

  void notify(const QString &summary, const QString &body);

  // The body as the service gets it: plain, or with &, < and > escaped
  // when it reads markup.
  static QString bodyFor(const QString &text, bool serviceReadsMarkup);

 signals:
  void activated();
  void unavailable(const QString &why);

 private slots:
  void onActionInvoked(uint id, const QString &action);

 private:
  void failed(const QString &why);
  void send(const QString &summary, const QString &body);

  QDBusConnection bus_;
  std::optional<bool> markup_;  // asked once
  bool asking_ = false;
  QList<QPair<QString, QString>> waiting_;  // summary and body
  QSet<uint> ours_;
  bool toldUnavailable_ = false;
};
