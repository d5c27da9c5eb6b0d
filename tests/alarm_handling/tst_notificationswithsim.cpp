// Desktop notifications end to end: relay-sim sends alarms to the whole
// main window over loopback, and a notification server of the test's own
// holds org.freedesktop.Notifications on a private session bus (the test
// runs under dbus-run-session). An unmasked alarm raises a notification
// with the site title and the alarm line while another window is active;
// a masked one raises none, and neither does an alarm while the monitor's
// window is active. The alarm text reaches the server as plain text: escaped
// where the server reads markup in bodies. Clicking the notification brings
// the window up.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QListWidget>
#include <QTest>

#include "alarm_handling/AlarmHandling.h"
#include "alarm_handling/AlarmHandlingChoices.h"
#include "alarm_handling/DesktopNotifier.h"
#include "app/Settings.h"
#include "common/RelaySimProcess.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "platform/ScriptedDialogs.h"
#include "preferences/Preferences.h"
#include "relay/RelayLink.h"

namespace {

constexpr int kWaitMs = 20000;

// The notification service, on a bus connection of its own.
class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Shown {
    QString app;
    QString summary;
    QString body;
    QStringList actions;
    uint id;
  };
  QList<Shown> shown;
  QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions")};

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

 public slots:
  QStringList GetCapabilities() { return capabilities; }
  uint Notify(const QString &app, uint, const QString &, const QString &summary,
              const QString &body, const QStringList &actions, const QVariantMap &, int) {
    shown.append({app, summary, body, actions, ++lastId_});
    return lastId_;
  }
  void CloseNotification(uint) {}

 private:
  std::unique_ptr<QDBusConnection> bus_;
  uint lastId_ = 0;
};

}  // namespace

class TestNotificationsWithSim : public QObject {
  Q_OBJECT

 private slots:
  void unmaskedAlarmWhileAway_data();
  void unmaskedAlarmWhileAway();
};

void TestNotificationsWithSim::unmaskedAlarmWhileAway_data() {
  QTest::addColumn<bool>("markup");  // the server reads markup in bodies
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("body");  // after the line's time stamp
  QTest::newRow("plain server") << false << QStringLiteral("#22 Span 3 <b>cleared</b> & up")
                                << QStringLiteral("#22 Span 3 <b>cleared</b> & up");
  QTest::newRow("server reading markup")
      << true << QStringLiteral("#22 Span 3 <b>cleared</b> & up")
      << QStringLiteral("#22 Span 3 &lt;b&gt;cleared&lt;/b&gt; &amp; up");
}

void TestNotificationsWithSim::unmaskedAlarmWhileAway() {
  QFETCH(bool, markup);
  QFETCH(QString, text);
  QFETCH(QString, body);
  NotificationServer server;
  if (markup) server.capabilities << QStringLiteral("body-markup");
  QVERIFY2(server.start(), "no session bus: run under dbus-run-session");
  RelaySimProcess sim;
  QVERIFY(sim.start());

  Settings settings;
  settings.RelayProtocol = 0;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(sim.tcpPort);
  settings.WindowTitle = QStringLiteral("North Site");
  settings.ComputerName = QStringLiteral("DESK-7");
  settings.MailMask = QStringLiteral("*4*");  // type 4 is masked
  ScriptedDialogs dialogs;
  MonitorMain w(settings, dialogs);
  w.EndProgram = [](int) {};
  RelayLink::Timing timing;
  timing.replyPassMs = 20;
  w.session().link().setTiming(timing);
  w.preferences().setValue(AlarmHandlingChoices::kNotify, true);
  w.Load({});
  w.show();
  QWidget other;
  other.setWindowTitle(QStringLiteral("Another program"));
  other.show();

  auto lineArrived = [&w](const QString &ending) {
    return QTest::qWaitFor(
        [&] {
          return w.AlarmsList->count() > 0 &&
                 w.AlarmsList->item(w.AlarmsList->count() - 1)->text().endsWith(ending);
        },
        kWaitMs);
  };

  // Watched: the monitor's window is active.
  w.activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(w.isActiveWindow(), kWaitMs);
  sim.command("emit A#21 Span 3 remote alarm indication");
  QVERIFY(lineArrived(QStringLiteral("---#21 Span 3 remote alarm indication")));

  // Away: another window is active. The masked alarm comes first, so a
  // notification for it would be the first the server sees.
  other.activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(other.isActiveWindow(), kWaitMs);
  QVERIFY(!w.isActiveWindow());
  sim.command("emit A#4 Gateway temperature high");
  sim.command("emit A" + text.toLatin1());
  QVERIFY(lineArrived(QStringLiteral("---") + text));
  QTRY_VERIFY_WITH_TIMEOUT(!server.shown.isEmpty(), kWaitMs);
  const NotificationServer::Shown first = server.shown.first();
  QCOMPARE(first.app, QStringLiteral("Lookout"));
  QCOMPARE(first.summary, QStringLiteral("North Site"));
  const QString line = w.AlarmsList->item(w.AlarmsList->count() - 1)->text();
  QCOMPARE(first.body, line.left(line.indexOf(QLatin1String("---")) + 3) + body);
  QVERIFY(first.actions.contains(QStringLiteral("default")));

  // Clicking it brings the monitor up.
  server.click(first.id);
  QTRY_VERIFY_WITH_TIMEOUT(w.isActiveWindow(), kWaitMs);
  QCOMPARE(server.shown.size(), 1);
}

QTEST_MAIN(TestNotificationsWithSim)
#include "tst_notificationswithsim.moc"
