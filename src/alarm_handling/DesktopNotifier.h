#pragma once
// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). The summary and body
// are shown as plain text: where the service reads markup in the body, the
// text is escaped; the body is cut as the alarm list shows a line. Clicking
// a notification of ours emits activated().
//
// Each notification has a key: a notification under a key replaces the
// key's last one while that is still shown (its id goes as replaces_id),
// so that a run of alarms is one notification, not a pile; close() takes
// it off the screen. Once the service says it closed (expired, dismissed),
// the key's next notification is a new one.
//
// Nothing blocks: the service's capabilities are asked once, and a key
// keeps only its latest notification while a call is on its way (the
// capabilities, or the key's previous Notify whose id it replaces).
// Without a session bus or a service nothing fails: unavailable() is
// emitted once, and later notifications are dropped quietly until the
// service answers again.

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

#include "alarm_handling/LineNotice.h"

class DesktopNotifier final : public QObject {
  Q_OBJECT

 public:
  static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
  static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
  using Urgency = alarm_handling::Urgency;

  explicit DesktopNotifier(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                           QObject *parent = nullptr);

  // Shows a notification under key, replacing the key's one still shown.
  void notify(const QString &key, const QString &summary, const QString &body, Urgency urgency);
  // Takes the key's notification off the screen, if one is shown or on its
  // way.
  void close(const QString &key);

  // No call to the service is on its way.
  bool idle() const { return calls_ == 0; }

  // The body as the service gets it: on one row and cut as the alarm list
  // shows a line, plain, or with &, < and > escaped when it reads markup.
  static QString bodyFor(const QString &text, bool serviceReadsMarkup);

 signals:
  void activated();
  void unavailable(const QString &why);

 private slots:
  void onActionInvoked(uint id, const QString &action);
  void onClosed(uint id, uint reason);

 private:
  struct Wanted {
    QString summary;
    QString body;
    Urgency urgency = Urgency::Normal;
  };
  struct Slot {
    uint id = 0;               // shown now; 0 for none
    bool sending = false;      // a Notify is on its way
    bool closeWanted = false;  // close once its id is known
    std::optional<Wanted> next;
  };

  void pump(const QString &key);
  void ask();
  void send(const QString &key, const Wanted &wanted);
  void sendClose(uint id);
  void failed(const QString &why);

  QDBusConnection bus_;
  std::optional<bool> markup_;  // asked once
  bool asking_ = false;
  int calls_ = 0;  // on their way
  QHash<QString, Slot> slots_;
  QSet<uint> ours_;
  bool toldUnavailable_ = false;
};
