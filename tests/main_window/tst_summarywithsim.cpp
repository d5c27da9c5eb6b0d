// Link load and summaries end to end against relay-sim: "G" reports move the
// bars and the registry strips open on double-click; the peer list fills the
// request dialog; a live summary for a peer arrives as 48 rows and shows five
// graphs; it is saved as a graph file (scripted dialogs), reopened, and a
// second peer's file is overlaid on it.
//
// With LOOKOUT_SHOT_DIR set, pictures of the windows are written there.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/Settings.h"
#include "common/RelaySimProcess.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "relay/RelayLink.h"
#include "summary/ActivitySummary.h"
#include "summary/GraphFile.h"
#include "summary/SummaryGraph.h"
#include "summary/SummaryRequest.h"
#include "summary/SummaryWindows.h"

using namespace Qt::StringLiterals;

namespace {

void shot(QWidget *w, const QString &name) {
  const QString dir = qEnvironmentVariable("LOOKOUT_SHOT_DIR");
  if (!dir.isEmpty()) w->grab().save(dir + u'/' + name);
}

}  // namespace

class TestSummaryWithSim : public QObject {
  Q_OBJECT

 private slots:
  void loadAndSummaries();
};

void TestSummaryWithSim::loadAndSummaries() {
  RelaySimProcess sim;
  QVERIFY(sim.start({u"--spans"_s, u"1"_s, u"--traffic"_s, u"--load-interval"_s, u"100"_s,
                     u"--seed"_s, u"3"_s}));
  QTemporaryDir dir;
  QVERIFY(dir.isValid());

  Settings settings;
  settings.RelayProtocol = 0;
  settings.RelayIp = u"127.0.0.1"_s;
  settings.RelayTcpPort = static_cast<qint16>(sim.tcpPort);
  settings.WindowTitle = u"Site"_s;
  settings.ComputerName = u"DESK-7"_s;
  ScriptedDialogs dialogs;
  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [](int) {};
  MonitorSession &s = w.session();
  RelayLink::Timing timing;
  timing.replyPassMs = 20;
  s.link().setTiming(timing);
  w.Load({});
  w.show();

  // --- Link load ---------------------------------------------------------------
  QTRY_VERIFY(w.UpTime->text() != u"00/01/3/14:23"_s);  // the design caption
  QTRY_VERIFY(w.Avg_5min[0]->widthTwips() > 0 && w.Avg_5min[1]->widthTwips() > 0);
  QTRY_VERIFY(s.view().linkLoadModel().registry.RegSlot >= 3);
  QTest::mouseDClick(w.centralWidget(), Qt::LeftButton, {}, QPoint(1, 1));
  for (TimeRegBox *box : w.TimeReg) QVERIFY(box->isVisible());
  QVERIFY(w.TimeReg[0]->element(0) > 0);
  shot(&w, u"main-registry.png"_s);
  QTest::mouseDClick(w.TimeReg[0], Qt::LeftButton, {}, QPoint(5, 5));
  QVERIFY(!w.TimeReg[0]->isVisible());

  // --- A live summary ----------------------------------------------------------
  SummaryWindows &summaries = s.summaries();
  QComboBox *peers = summaries.request().DetectedPeers;
  QTRY_VERIFY(peers->findText(u"10.1.2.3"_s) >= 0);
  auto choose = [&summaries](const QString &peer) {
    summaries.runRequest = [peer](SummaryRequest &dialog) {
      dialog.DetectedPeers->setCurrentIndex(dialog.DetectedPeers->findText(peer));
      dialog.OK_Button->click();
    };
  };
  choose(u"10.1.2.3"_s);
  w.Summary24->trigger();
  QTRY_VERIFY(sim.received().contains(u"g10.1.2.3"_s));
  ActivitySummary *first = summaries.SummaryWins[1];
  QVERIFY(first != nullptr);
  QTRY_VERIFY(first->isVisible());
  for (SummaryGraph *g : first->Graph) QVERIFY(g->Overall->text().startsWith(u"in 24 h: "_s));
  QVERIFY(first->data.values[4][12] > 0);  // midday has calls
  shot(first, u"summary-live.png"_s);

  const QString a = dir.filePath(u"a.gph"_s);
  dialogs.answerSaveFile(a);
  first->SaveGraph->trigger();
  QVERIFY(dialogs.asked().last().extra.startsWith(u"Peer 10.1.2.3 on "_s));
  const auto savedA = graphfile::ReadFile(a);
  QVERIFY(savedA);
  QCOMPARE((*savedA)[12].values[4], first->data.values[4][12]);

  // A second peer in the next slot, saved too.
  choose(u"10.1.2.7"_s);
  w.Summary24->trigger();
  ActivitySummary *second = summaries.SummaryWins[2];
  QVERIFY(second != nullptr);
  QTRY_VERIFY(second->isVisible());
  const QString b = dir.filePath(u"b.gph"_s);
  dialogs.answerSaveFile(b);
  second->SaveGraph->trigger();
  const auto savedB = graphfile::ReadFile(b);
  QVERIFY(savedB);

  // --- Reopen and compare ------------------------------------------------------
  dialogs.answerOpenFile(a);
  second->OpenInThisWin->trigger();
  QCOMPARE(second->Caption(), u"Activity Summary for "_s + a);
  QCOMPARE(second->data.values[4][12], (*savedA)[12].values[4]);
  dialogs.answerOpenFile(b);
  second->OpenCompare->trigger();
  QCOMPARE(second->CompareCount, qint16(1));
  QCOMPARE(second->Legend[0]->text(), b);
  QVERIFY(second->Legend[0]->isVisible());
  QCOMPARE(second->data.values[4][12], (*savedB)[12].values[4]);
  shot(second, u"summary-compare.png"_s);
  QCOMPARE(dialogs.remaining(), 0);

  w.close();
}

QTEST_MAIN(TestSummaryWithSim)
#include "tst_summarywithsim.moc"
