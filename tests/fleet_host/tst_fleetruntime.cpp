// The whole runtime under QCoreApplication, end to end, over a relays file
// of six lines: three relay-sim gateways, a relay that takes the connection
// and never answers its start-up conversation, a configuration that is not
// there and one named twice. The silent relay's start-up waits and the
// paging gateway's pauses hold their own threads only: the alarm of one
// gateway is paged to a real SMTP server on loopback in its usual time, and
// the other gateways' keep-alives keep their pace. Snapshots of every
// gateway arrive, the alarm line reaches the console side, and its
// acknowledgement goes to its session and comes back.

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>

#include "alarm_handling/AlarmHandlingChoices.h"
#include "alarms/Pager.h"
#include "common/FleetConfigFiles.h"
#include "common/RelaySimProcess.h"
#include "common/SmtpSinkProcess.h"
#include "fleet_host/FleetRuntime.h"
#include "fleet_host/FleetServices.h"
#include "platform/Clock.h"
#include "platform/RecordingProcessControl.h"
#include "preferences/Preferences.h"
#include "relay/RelayLink.h"
#include "session/RelaySession.h"

namespace {

using fleetfiles::ini;
using fleetfiles::writeFile;

constexpr int kWaitMs = 20000;  // generous: the machine may be busy
// WATCHDOG_TO 5: Timer3 every 50 ms, the keep-alive every 500 ms.
constexpr int kKeepAliveMs = 500;
constexpr int kKeepAliveSlackMs = 100;

struct SilentRelay {
  QTcpServer server;
  QList<QTcpSocket *> peers;
  SilentRelay() {
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
      while (QTcpSocket *s = server.nextPendingConnection()) peers << s;
    });
  }
};

// When the relay saw each keep-alive, from the index-th on.
QList<qint64> keepAlives(RelaySimProcess &sim, qsizetype from = 0) {
  const QStringList texts = sim.received();
  const QList<qint64> times = sim.receivedMs();
  QList<qint64> out;
  for (qsizetype i = 0; i < texts.size(); ++i)
    if (texts.at(i) == QLatin1String("W")) out << times.at(i);
  return out.mid(from);
}

qint64 longestGap(const QList<qint64> &times) {
  qint64 gap = 0;
  for (qsizetype i = 1; i < times.size(); ++i) gap = std::max(gap, times.at(i) - times.at(i - 1));
  return gap;
}

}  // namespace

class TestFleetRuntime : public QObject {
  Q_OBJECT

 private slots:
  void gatewaysIsolatedFromEachOther();
};

void TestFleetRuntime::gatewaysIsolatedFromEachOther() {
  const QStringList simOptions{QStringLiteral("--spans"), QStringLiteral("2"),
                               QStringLiteral("--heartbeat"), QStringLiteral("200")};
  RelaySimProcess north, paging, south;
  QVERIFY(north.start(simOptions));
  QVERIFY(paging.start(simOptions));
  QVERIFY(south.start(simOptions));
  SilentRelay silent;
  QVERIFY(silent.server.isListening());
  SmtpSinkProcess smtp;
  QVERIFY(smtp.start());

  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("north.ini")), ini("North", north.tcpPort));
  writeFile(dir.filePath(QStringLiteral("silent.ini")), ini("Silent", silent.server.serverPort()));
  writeFile(dir.filePath(QStringLiteral("paging.ini")),
            ini("Paging", paging.tcpPort,
                "MAIL_PAGEES, \"ops@example.net\"\r\nMAIL_SMTP, \"" + smtp.url().toUtf8() +
                    "\"\r\nMAIL_FROM, \"lookout@example.net\"\r\n"));
  writeFile(dir.filePath(QStringLiteral("south.ini")), ini("South", south.tcpPort));
  writeFile(dir.filePath(QStringLiteral("relays.txt")),
            "# the room\nnorth.ini\nsilent.ini\n\npaging.ini\nmissing.ini\nsouth.ini\n"
            "  # the same again\n./north.ini\n");
  QString error;
  const auto file = RelaysFile::read(dir.filePath(QStringLiteral("relays.txt")), dir.path(),
                                     QStringLiteral("DESK-7"), &error);
  QVERIFY2(file, qPrintable(error));

  SystemClock clock;
  RecordingProcessControl processControl;
  Preferences preferences;
  preferences.setValue(AlarmHandlingChoices::kAcknowledge, true);
  FleetServices services(preferences, clock, processControl, QStringLiteral("DESK-7"));
  // The silent relay's start-up waits keep their full length; the others'
  // reply waits and start-up pace are shortened.
  FleetRuntime runtime(*file, services, [](RelaySession &session) {
    if (session.settings().WindowTitle == QLatin1String("Silent")) return;
    RelayLink::Timing timing;
    timing.replyPassMs = 20;
    session.link().setTiming(timing);
    // The start-up phase's pace, shortened; its last tick is the first
    // keep-alive's deadline, so not so short that a busy machine misses it
    // (the link would be opened again, and a message sent meanwhile lost).
    session.Timer2.setInterval(250);
  });
  QCOMPARE(runtime.gatewayCount(), 6);
  QCOMPARE(runtime.runningCount(), 4);
  std::map<int, GatewaySnapshot> latest;
  QList<GatewayAlarmLine> lines;
  connect(&runtime, &FleetRuntime::snapshot, this,
          [&](const GatewaySnapshot &s) { latest[s.index] = s; });
  connect(&runtime, &FleetRuntime::alarmLine, this, [&](const GatewayAlarmLine &l) { lines << l; });
  QStringList notices;
  connect(&runtime, &FleetRuntime::notice, this,
          [&](int gateway, const QString &text) { notices << QString::number(gateway) + text; });
  auto linkOf = [&](int index) {
    const auto it = latest.find(index);
    return it == latest.end() ? GatewayLink::Starting : it->second.link;
  };

  QElapsedTimer sinceStart;
  sinceStart.start();
  runtime.start();
  // The entries that do not run are told at once, with their problems.
  QCOMPARE(linkOf(3), GatewayLink::Unreadable);
  QVERIFY(latest[3].problem.startsWith(QStringLiteral("no such file")));
  QCOMPARE(latest[3].title, QStringLiteral("missing.ini"));
  QCOMPARE(linkOf(5), GatewayLink::Unreadable);
  QVERIFY(latest[5].problem.startsWith(QStringLiteral("the same configuration as line 2")));

  auto states = [&] {
    QString out;
    for (const auto &[i, s] : latest)
      out += QStringLiteral("%1:%2 ").arg(i).arg(static_cast<int>(s.link));
    return out;
  };
  // The three relay-sim gateways through their start-up side by side while
  // the silent one waits in its own.
  QTRY_VERIFY2_WITH_TIMEOUT(linkOf(0) == GatewayLink::Connected &&
                                linkOf(2) == GatewayLink::Connected &&
                                linkOf(4) == GatewayLink::Connected,
                            qPrintable(states()), kWaitMs);
  QVERIFY2(linkOf(0) == GatewayLink::Connected, qPrintable(states()));
  qInfo("three gateways through start-up in %lld ms", static_cast<long long>(sinceStart.elapsed()));
  QTRY_VERIFY_WITH_TIMEOUT(!silent.peers.isEmpty(), kWaitMs);
  QCOMPARE(linkOf(1), GatewayLink::Starting);
  QCOMPARE(latest[0].title, QStringLiteral("North"));
  QTRY_COMPARE_WITH_TIMEOUT(
      latest[4].spans, (QVector<SpanCondition>{SpanCondition::Up, SpanCondition::Up}), kWaitMs);

  // The keep-alive phase has begun on the watched gateways and the paging
  // one.
  QTRY_VERIFY_WITH_TIMEOUT(keepAlives(north).size() >= 2 && keepAlives(south).size() >= 2 &&
                               keepAlives(paging).size() >= 2,
                           kWaitMs);
  const qsizetype northFrom = keepAlives(north).size() - 1;
  const qsizetype southFrom = keepAlives(south).size() - 1;

  // One gateway's alarm paged while the others run.
  lines.clear();
  QElapsedTimer paged;
  paged.start();
  paging.command("emit A#4 Gateway temperature high");
  QVERIFY2(smtp.waitForMails(1, kWaitMs),
           qPrintable(QStringLiteral("lines %1, notices %2, banner %3")
                          .arg(lines.size())
                          .arg(notices.join(QLatin1Char('|')), latest[2].lastAlarm)));
  const qint64 pageMs = paged.elapsed();
  qInfo("alarm paged by mail in %lld ms", static_cast<long long>(pageMs));
  // As a session on its own pages it: the mail goes before the pager's
  // pauses after the recipient.
  QVERIFY2(pageMs < Pager::kPauses * Pager::kPauseMs, qPrintable(QString::number(pageMs)));
  const SmtpSinkProcess::Mail mail = smtp.mails().first();
  QCOMPARE(mail.subject, QStringLiteral("Paging"));
  QVERIFY(mail.body.contains(QStringLiteral("#4 Gateway temperature high")));

  // Its line reaches the console side, tagged with its gateway.
  QTRY_VERIFY_WITH_TIMEOUT(!lines.isEmpty(), kWaitMs);
  const GatewayAlarmLine line = lines.first();
  QCOMPARE(line.gateway, 2);
  QVERIFY2(line.text.contains(QStringLiteral("#4 Gateway temperature high")),
           qPrintable(line.text));
  QVERIFY(!line.acknowledged);
  QTRY_COMPARE_WITH_TIMEOUT(latest[2].unacknowledged, 1, kWaitMs);
  QCOMPARE(latest[0].unacknowledged, 0);

  // Keep-alives through the page's pauses and the silent start-up's waits:
  // six more of each, none later than its pace allows.
  QTRY_VERIFY_WITH_TIMEOUT(
      keepAlives(north, northFrom).size() >= 7 && keepAlives(south, southFrom).size() >= 7,
      kWaitMs);
  const qint64 northGap = longestGap(keepAlives(north, northFrom));
  const qint64 southGap = longestGap(keepAlives(south, southFrom));
  qInfo("longest keep-alive gaps: north %lld ms, south %lld ms", static_cast<long long>(northGap),
        static_cast<long long>(southGap));
  QVERIFY2(northGap <= kKeepAliveMs + kKeepAliveSlackMs, qPrintable(QString::number(northGap)));
  QVERIFY2(southGap <= kKeepAliveMs + kKeepAliveSlackMs, qPrintable(QString::number(southGap)));
  // The silent relay still has its start-up to itself.
  QCOMPARE(linkOf(1), GatewayLink::Starting);

  // The console's acknowledgement goes to the paging gateway and back.
  lines.clear();
  runtime.acknowledge(2, line.lineId);
  QTRY_VERIFY_WITH_TIMEOUT(!lines.isEmpty(), kWaitMs);
  QCOMPARE(lines.first().gateway, 2);
  QCOMPARE(lines.first().lineId, line.lineId);
  QVERIFY(lines.first().acknowledged);
  QTRY_COMPARE_WITH_TIMEOUT(latest[2].unacknowledged, 0, kWaitMs);
  // An acknowledgement for a gateway that does not run goes nowhere.
  runtime.acknowledge(3, line.lineId);
  runtime.acknowledge(99, line.lineId);

  // Every gateway stops, the silent one in its waits included.
  QElapsedTimer stopping;
  stopping.start();
  runtime.stop();
  qInfo("stopped in %lld ms", static_cast<long long>(stopping.elapsed()));
  QVERIFY2(stopping.elapsed() < 5000, qPrintable(QString::number(stopping.elapsed())));
  QTRY_VERIFY_WITH_TIMEOUT(
      std::all_of(silent.peers.cbegin(), silent.peers.cend(),
                  [](QTcpSocket *s) { return s->state() == QAbstractSocket::UnconnectedState; }),
      kWaitMs);
}

QTEST_GUILESS_MAIN(TestFleetRuntime)
#include "tst_fleetruntime.moc"
