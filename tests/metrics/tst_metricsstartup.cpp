// --metrics through the program's start: the option serves the page and
// leaves the configuration file argument as it was; a value that cannot be
// used, or a port another program holds, is said once (standard error and
// the debug window) and the monitor starts without metrics.

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "app/Settings.h"
#include "common/ShortRelayWaits.h"
#include "main_window/MainWindowView.h"
#include "main_window/MetricsWiring.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorStartUp.h"
#include "metrics/MetricsServer.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "relay/RelayLink.h"
#include "tools/DebugInfo.h"

namespace {
struct Run {
  QTemporaryDir folder;
  Settings settings;
  ScriptedDialogs dialogs;
  StartUpContext ctx{settings,
                     dialogs,
                     folder.path(),
                     QStringLiteral("WS-17"),
                     [](int) {},
                     shortRelayWaits,
                     nullptr,
                     {},
                     {},
                     {},
                     {},
                     {},
                     {}};
};

// A free loopback port: bound for a moment, then let go.
quint16 freePort() {
  QTcpServer s;
  if (!s.listen(QHostAddress::LocalHost, 0)) return 0;
  return s.serverPort();
}
}  // namespace

class TestMetricsStartUp : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(96); }
  void option_data();
  void option();
};

void TestMetricsStartUp::option_data() {
  QTest::addColumn<QString>("value");  // after --metrics; "FREE" / "HELD": such a port
  QTest::addColumn<bool>("serving");
  QTest::addColumn<QString>("said");  // in the debug window once; empty: nothing said
  QTest::newRow("free port") << "FREE" << true << "";
  QTest::newRow("port held by another program") << "HELD" << false << "cannot serve metrics";
  QTest::newRow("not a port") << "ninety" << false << "not a port";
  QTest::newRow("not an address") << "gateway:9100" << false << "not an IP address";
}

void TestMetricsStartUp::option() {
  QFETCH(QString, value);
  QFETCH(bool, serving);
  QFETCH(QString, said);
  Run run;
  QFile file(run.folder.filePath(QStringLiteral("north site.ini")));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("TITLE, \"North\"\r\n");
  file.close();

  QTcpServer holder;
  if (value == QLatin1String("HELD")) {
    QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
    value = QString::number(holder.serverPort());
  } else if (value == QLatin1String("FREE")) {
    value = QString::number(freePort());
  }
  const std::optional<int> status =
      StartUp({QStringLiteral("lookout"), QStringLiteral("north"), QStringLiteral("--metrics"),
               value, QStringLiteral("site.ini")},
              run.ctx);
  QVERIFY(!status.has_value());
  QCOMPARE(run.settings.IniPath, run.folder.filePath(QStringLiteral("north site.ini")));
  QCOMPARE(run.ctx.main->windowTitle(), QStringLiteral("North"));

  MonitorSession &s = run.ctx.main->session();
  QCOMPARE(s.metrics() != nullptr && s.metrics()->server().port() != 0, serving);
  if (serving) QCOMPARE(QString::number(s.metrics()->server().port()), value);
  DebugInfo *debug = s.view().debugWindow();
  const QString text = debug ? debug->collectedText() : QString();
  if (said.isEmpty()) {
    QVERIFY2(!text.contains(QLatin1String("metrics")), qPrintable(text));
  } else {
    QCOMPARE(text.count(said), 1);
    QCOMPARE(text.count(QLatin1String("running without metrics")), 1);
  }
  run.ctx.main->close();
}

QTEST_MAIN(TestMetricsStartUp)
#include "tst_metricsstartup.moc"
