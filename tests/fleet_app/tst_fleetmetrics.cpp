// lookout --relays --metrics, end to end against relay-sim: one endpoint
// serves every gateway of the fleet, each series under its gateway's label.
// The test scrapes it over loopback HTTP with its own client and reads the
// page: every running gateway's message counts grow from scrape to scrape,
// while its session runs on its own thread and while it is lent to the
// window's thread (its window open); the link is up per gateway (down for
// one whose relay refuses); two gateways of one title stay apart.

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "common/FleetConfigFiles.h"
#include "common/RelaySimProcess.h"
#include "fleet/FleetWall.h"
#include "fleet_app/FleetMetrics.h"
#include "fleet_app/FleetMonitor.h"
#include "fleet_host/GatewayHost.h"
#include "fleet_host/RelaysFile.h"
#include "metrics/MetricsServer.h"
#include "metrics/RawHttpClient.h"
#include "metrics/Scraper.h"
#include "preferences/Preferences.h"
#include "relay/RelayLink.h"
#include "session/RelaySession.h"

namespace {

using fleetfiles::ini;
using fleetfiles::writeFile;

constexpr int kWaitMs = 20000;  // generous: the machine may be busy

// A loopback port nobody listens on: bound for a moment, then let go.
quint16 closedPort() {
  QTcpServer s;
  if (!s.listen(QHostAddress::LocalHost, 0)) return 0;
  return s.serverPort();
}

GatewayWorker::Prepare shortWaits() {
  return [](RelaySession &session) {
    RelayLink::Timing timing;
    timing.replyPassMs = 20;
    session.link().setTiming(timing);
    session.Timer2.setInterval(50);
  };
}

Scrape scrape(quint16 port) {
  RawHttpClient client(port);
  const QByteArray request = "GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  if (client.send(request) != request.size()) return {};
  const std::optional<HttpResponse> r = client.response(kWaitMs);
  if (!r || r->status != 200) return {};
  return ScrapeText(r->body);
}

// Messages of every type the gateway's dispatcher took.
double dispatched(const Scrape &s, const QString &gateway) {
  double sum = 0;
  const QString lead =
      QStringLiteral("lookout_messages_dispatched_total{gateway=\"%1\",type=\"").arg(gateway);
  for (auto it = s.samples.cbegin(); it != s.samples.cend(); ++it)
    if (it.key().startsWith(lead)) sum += it.value();
  return sum;
}

double relayUp(const Scrape &s, const QString &gateway) {
  return s.value(QStringLiteral("lookout_relay_up{gateway=\"%1\"}").arg(gateway));
}

QStringList gatewaysOf(const Scrape &s) {
  static const QRegularExpression up(QStringLiteral("^lookout_relay_up\\{gateway=\"(.*)\"\\}$"));
  QStringList names;
  for (auto it = s.samples.cbegin(); it != s.samples.cend(); ++it)
    if (const auto m = up.match(it.key()); m.hasMatch()) names << m.captured(1);
  names.sort();
  return names;
}

}  // namespace

class TestFleetMetrics : public QObject {
  Q_OBJECT

 private slots:
  void labels_data();
  void labels();
  void oneEndpointForEveryGateway();
};

void TestFleetMetrics::labels_data() {
  QTest::addColumn<QByteArrayList>("titles");
  QTest::addColumn<QByteArrayList>("labels");
  QTest::newRow("distinct") << QByteArrayList{"North", "South"} << QByteArrayList{"North", "South"};
  QTest::newRow("repeated") << QByteArrayList{"North", "South", "North", "North"}
                            << QByteArrayList{"North", "South", "North (2)", "North (3)"};
  QTest::newRow("repeat meets a title like it")
      << QByteArrayList{"North (2)", "North", "North"}
      << QByteArrayList{"North (2)", "North", "North (3)"};
}

void TestFleetMetrics::labels() {
  QFETCH(QByteArrayList, titles);
  QFETCH(QByteArrayList, labels);
  QTemporaryDir dir;
  QByteArray list;
  for (int i = 0; i < titles.size(); ++i) {
    const QString name = QStringLiteral("g%1.ini").arg(i);
    writeFile(dir.filePath(name), "TITLE, \"" + titles[i] + "\"\r\n");
    list += name.toUtf8() + '\n';
  }
  const RelaysFile file =
      RelaysFile::parse(dir.filePath(QStringLiteral("relays.txt")), QString::fromUtf8(list),
                        dir.path(), QStringLiteral("DESK-7"));
  QCOMPARE(FleetMetrics::labelsOf(file), labels);
}

void TestFleetMetrics::oneEndpointForEveryGateway() {
  RelaySimProcess north, south, north2;
  const QStringList options{QStringLiteral("--spans"),     QStringLiteral("2"),
                            QStringLiteral("--heartbeat"), QStringLiteral("200"),
                            QStringLiteral("--traffic"),   QStringLiteral("--alarm-interval"),
                            QStringLiteral("300")};
  QVERIFY(north.start(options));
  QVERIFY(south.start(options));
  QVERIFY(north2.start(options));
  const quint16 refused = closedPort();
  QVERIFY(refused != 0);
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("north.ini")), ini("North", north.tcpPort));
  writeFile(dir.filePath(QStringLiteral("south.ini")), ini("South", south.tcpPort));
  writeFile(dir.filePath(QStringLiteral("north2.ini")), ini("North", north2.tcpPort));
  writeFile(dir.filePath(QStringLiteral("closed.ini")), ini("Closed", refused));
  writeFile(dir.filePath(QStringLiteral("relays.txt")),
            "north.ini\nsouth.ini\n# not a gateway\nnorth2.ini\nclosed.ini\nmissing.ini\n");
  QString error;
  auto file = RelaysFile::read(dir.filePath(QStringLiteral("relays.txt")), dir.path(),
                               QStringLiteral("DESK-7"), &error);
  QVERIFY2(file, qPrintable(error));

  Preferences preferences;
  FleetMonitor monitor(std::move(*file), preferences, QStringLiteral("DESK-7"), shortWaits());
  monitor.setWindowFactory([](RelaySession &session) -> QWidget * {
    auto *w = new QWidget;
    w->setWindowTitle(session.settings().WindowTitle);
    w->show();
    return w;
  });
  FleetMetrics &metrics = monitor.enableMetrics();
  QVERIFY2(metrics.listen({QHostAddress::LocalHost, 0}, &error), qPrintable(error));
  const quint16 port = metrics.server().port();
  QVERIFY(port != 0);
  monitor.start();

  const QStringList running{QStringLiteral("North"), QStringLiteral("South"),
                            QStringLiteral("North (2)")};
  auto allUp = [&](const Scrape &s) {
    for (const QString &g : running)
      if (relayUp(s, g) != 1 || dispatched(s, g) <= 0) return false;
    return true;
  };
  Scrape first;
  QTRY_VERIFY_WITH_TIMEOUT((first = scrape(port), allUp(first)), kWaitMs);
  QVERIFY2(first.errors.isEmpty(), qPrintable(first.errors.join(u'\n')));
  // Every gateway that runs, under its label; the missing file has none.
  QCOMPARE(gatewaysOf(first), (QStringList{QStringLiteral("Closed"), QStringLiteral("North"),
                                           QStringLiteral("North (2)"), QStringLiteral("South")}));
  QCOMPARE(relayUp(first, QStringLiteral("Closed")), 0.0);
  QCOMPARE(dispatched(first, QStringLiteral("Closed")), 0.0);
  QCOMPARE(first.type.value(QStringLiteral("lookout_messages_dispatched_total")),
           QStringLiteral("counter"));

  // Every running gateway's counts grow, each in its own series.
  auto grown = [&](const Scrape &before, const Scrape &now) {
    for (const QString &g : running)
      if (dispatched(now, g) <= dispatched(before, g)) return false;
    return true;
  };
  Scrape second;
  QTRY_VERIFY_WITH_TIMEOUT((second = scrape(port), grown(first, second)), kWaitMs);
  const QString alarms = QStringLiteral("lookout_alarms_received_total{gateway=\"%1\"}");
  for (const QString &g : running) QVERIFY(second.has(alarms.arg(g)));
  QTRY_VERIFY_WITH_TIMEOUT(
      (second = scrape(port), second.value(alarms.arg(QStringLiteral("South"))) > 0), kWaitMs);

  // Its window open, the gateway's session runs on the window's thread and
  // is counted there.
  emit monitor.wall().openGateway(0);
  QTRY_VERIFY_WITH_TIMEOUT(monitor.gatewayWindows().window(0) != nullptr, kWaitMs);
  QVERIFY(monitor.runtime().host(0)->isLent());
  const Scrape lent = scrape(port);
  Scrape later;
  QTRY_VERIFY_WITH_TIMEOUT((later = scrape(port), grown(lent, later)), kWaitMs);
  QCOMPARE(relayUp(later, QStringLiteral("North")), 1.0);
  monitor.gatewayWindows().window(0)->close();
  QTRY_VERIFY_WITH_TIMEOUT(!monitor.runtime().host(0)->isLent(), kWaitMs);
  // Home again, counted on from where it was.
  const Scrape home = scrape(port);
  QVERIFY(dispatched(home, QStringLiteral("North")) >= dispatched(later, QStringLiteral("North")));
  QTRY_VERIFY_WITH_TIMEOUT((later = scrape(port), grown(home, later)), kWaitMs);

  monitor.stop();
  QVERIFY(monitor.metrics() == nullptr);
}

QTEST_MAIN(TestFleetMetrics)
#include "tst_fleetmetrics.moc"
