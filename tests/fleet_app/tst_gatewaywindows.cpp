// A gateway's own window over the fleet, end to end against relay-sim: the
// tile's open lends the gateway's session to the window's thread (the
// window is made there over it), the session keeps dispatching while the
// window is open, closing the window sends the session home to its own
// thread, where it runs on, and opening it again makes a new window over the
// same session. Closing the wall ends the fleet.

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>

#include "common/FleetConfigFiles.h"
#include "common/RelaySimProcess.h"
#include "fleet/FleetWall.h"
#include "fleet_app/FleetMonitor.h"
#include "fleet_host/GatewayHost.h"
#include "fleet_host/RelaysFile.h"
#include "preferences/Preferences.h"
#include "relay/MessageRing.h"
#include "relay/RelayLink.h"
#include "session/RelaySession.h"

namespace {

using fleetfiles::ini;
using fleetfiles::writeFile;

constexpr int kWaitMs = 20000;  // generous: the machine may be busy

GatewayWorker::Prepare shortWaits() {
  return [](RelaySession &session) {
    RelayLink::Timing timing;
    timing.replyPassMs = 20;
    session.link().setTiming(timing);
    // The start-up's pace, shortened; it also sets the first keep-alive's
    // deadline, which a busy machine must meet.
    session.Timer2.setInterval(250);
  };
}

// What the window factory saw when it was asked for a window.
struct Made {
  RelaySession *session = nullptr;
  bool onTheWindowsThread = false;
  int count = 0;
};

}  // namespace

class TestGatewayWindows : public QObject {
  Q_OBJECT

 private slots:
  void windowBorrowsTheSessionAndGivesItBack();
};

void TestGatewayWindows::windowBorrowsTheSessionAndGivesItBack() {
  RelaySimProcess north, south;
  const QStringList options{QStringLiteral("--spans"), QStringLiteral("2"),
                            QStringLiteral("--heartbeat"), QStringLiteral("200")};
  QVERIFY(north.start(options));
  QVERIFY(south.start(options));
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("north.ini")), ini("North", north.tcpPort));
  writeFile(dir.filePath(QStringLiteral("south.ini")), ini("South", south.tcpPort));
  writeFile(dir.filePath(QStringLiteral("relays.txt")), "north.ini\nsouth.ini\n");
  QString error;
  auto file = RelaysFile::read(dir.filePath(QStringLiteral("relays.txt")), dir.path(),
                               QStringLiteral("DESK-7"), &error);
  QVERIFY2(file, qPrintable(error));

  Preferences preferences;
  FleetMonitor monitor(std::move(*file), preferences, QStringLiteral("DESK-7"), shortWaits());
  Made made;
  monitor.setWindowFactory([&made](RelaySession &session) -> QWidget * {
    made.session = &session;
    made.onTheWindowsThread = session.thread() == QThread::currentThread() &&
                              session.link().thread() == QThread::currentThread();
    ++made.count;
    auto *w = new QWidget;
    w->setWindowTitle(session.settings().WindowTitle);
    w->show();
    return w;
  });
  monitor.start();
  auto linkOf = [&monitor](int gateway) {
    const int row = monitor.wallModel().rowOf(gateway);
    return row < 0 ? GatewayLink::Starting : monitor.wallModel().entryAt(row).snapshot.link;
  };
  QTRY_VERIFY_WITH_TIMEOUT(linkOf(0) == GatewayLink::Connected, kWaitMs);
  // Through its start-up and answering its keep-alives.
  QTRY_VERIFY_WITH_TIMEOUT(north.received().count(QStringLiteral("W")) >= 2, kWaitMs);
  GatewayHost *host = monitor.runtime().host(0);
  QVERIFY(host != nullptr);

  for (int round = 1; round <= 2; ++round) {
    // Opened from the tile: the session comes to this thread first.
    emit monitor.wall().openGateway(0);
    QTRY_VERIFY_WITH_TIMEOUT(monitor.gatewayWindows().window(0) != nullptr, kWaitMs);
    QCOMPARE(made.count, round);
    QVERIFY(made.onTheWindowsThread);
    QVERIFY(host->isLent());
    QCOMPARE(monitor.gatewayWindows().window(0)->windowTitle(), QStringLiteral("North"));
    // Opening it again raises the one window.
    emit monitor.wall().openGateway(0);
    QTest::qWait(50);
    QCOMPARE(made.count, round);

    // While lent, the session dispatches here and its tile stays live.
    const quint64 stored = made.session->ring().storedCount();
    QTRY_VERIFY_WITH_TIMEOUT(made.session->ring().storedCount() > stored, kWaitMs);
    const qint64 taken = monitor.wallModel().entryAt(monitor.wallModel().rowOf(0)).snapshot.takenMs;
    QTRY_VERIFY_WITH_TIMEOUT(
        monitor.wallModel().entryAt(monitor.wallModel().rowOf(0)).snapshot.takenMs > taken,
        kWaitMs);

    // Closed: the window goes, the session goes home and runs on there.
    monitor.gatewayWindows().window(0)->close();
    QTRY_VERIFY_WITH_TIMEOUT(monitor.gatewayWindows().window(0) == nullptr, kWaitMs);
    QVERIFY(!host->isLent());
    QVERIFY(made.session->thread() != QThread::currentThread());
    QTRY_COMPARE_WITH_TIMEOUT(linkOf(0), GatewayLink::Connected, kWaitMs);
    const qsizetype received = north.received().size();
    QTRY_VERIFY_WITH_TIMEOUT(north.received().size() > received, kWaitMs);
  }
  // The other gateway never left its thread.
  QVERIFY(!monitor.runtime().host(1)->isLent());

  // A gateway that does not run opens nothing.
  emit monitor.wall().openGateway(7);
  QTest::qWait(50);
  QCOMPARE(made.count, 2);

  // An open window at the end goes with the fleet.
  emit monitor.wall().openGateway(1);
  QTRY_VERIFY_WITH_TIMEOUT(monitor.gatewayWindows().window(1) != nullptr, kWaitMs);
  QSignalSpy ended(&monitor, &FleetMonitor::ended);
  monitor.wall().close();
  QCOMPARE(ended.count(), 1);
  QVERIFY(monitor.runtime().host(1)->isLent());
  // The window goes and the session home, then every session ends there.
  monitor.stop();
  QVERIFY(monitor.gatewayWindows().window(1) == nullptr);
  QCOMPARE(monitor.runtime().runningCount(), 0);
}

QTEST_MAIN(TestGatewayWindows)
#include "tst_gatewaywindows.moc"
