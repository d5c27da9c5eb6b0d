// The link load indicators on the main window: "G" reports taken by the real
// dispatcher move the bars, grow the bandwidth caption and show the uptime;
// a double-click on the background drops the registry strips with a
// snapshot, a double-click on a strip hides them, and the pointer over a
// strip shows when its slot was sampled.

#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "app/Settings.h"
#include "main_window/FittingLabel.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "relay/Dispatcher.h"

class TestLinkLoadWindow : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void reportsMoveTheBars();
  void registryStrips();

 private:
  void take(const QByteArray &message);

  Settings settings_;
  ScriptedDialogs dialogs_;
  MonitorMain *w_ = nullptr;
};

void TestLinkLoadWindow::init() {
  settings_ = Settings{};
  settings_.DemoMode = true;  // no relay
  w_ = new StandaloneMonitor(settings_, dialogs_);
  w_->EndProgram = [](int) {};
  dialogs_.expectMessage();  // "No Log File": there is no log to play
  w_->Load({});
  w_->show();
}

void TestLinkLoadWindow::cleanup() {
  delete w_;
  w_ = nullptr;
}

void TestLinkLoadWindow::take(const QByteArray &message) {
  MonitorSession &s = w_->session();
  s.ring().store(message);
  while (s.ring().pendingCount() > 0) s.dispatcher().tick();
}

void TestLinkLoadWindow::reportsMoveTheBars() {
  take("G00 00 2 11 05,0,10,50000,5000,25000,20000,0");
  QCOMPARE(w_->UpTime->text(), QStringLiteral("00 00 2 11 05"));
  QCOMPARE(w_->Avg_Tot[0]->widthTwips(), 412);
  QCOMPARE(w_->Avg_5min[0]->widthTwips(), 412);
  // 20000 bit/s outgoing is above the 10 kbit/s caption: it grows to 20 and
  // the bar is full.
  QCOMPARE(w_->InterfaceBW->text(), QStringLiteral(" 20"));
  QCOMPARE(w_->Avg_5min[1]->widthTwips(), 825);
  QCOMPARE(w_->Avg_Tot[2]->widthTwips(), 0);

  take("G00 00 2 11 06,0,10,0,0,0,0,40");
  QCOMPARE(w_->UpTime->text(), QStringLiteral("00 00 2 11 06"));
  QCOMPARE(w_->Avg_5min[2]->widthTwips(), 825);
  QCOMPARE(w_->Avg_Tot[2]->widthTwips(), 412);
  QCOMPARE(w_->Avg_Tot[0]->widthTwips(), 0);
  // The bars keep their heights and places.
  QCOMPARE(w_->Avg_5min[2]->geometryTwips(), QRect(3690, 180, 825, 75));
}

void TestLinkLoadWindow::registryStrips() {
  take("Gup,0,10,50000,5000,0,0,0");
  take("Gup,0,10,100000,10000,0,0,0");
  for (TimeRegBox *box : w_->TimeReg) QVERIFY(!box->isVisible());

  // A double-click passed up from a label is not on the background.
  QTest::mouseDClick(w_->Label9, Qt::LeftButton, {}, QPoint(2, 2));
  for (TimeRegBox *box : w_->TimeReg) QVERIFY(!box->isVisible());
  // On an indicator it is.
  QTest::mouseDClick(w_->Avg_Back[1], Qt::LeftButton, {}, QPoint(1, 10));
  for (TimeRegBox *box : w_->TimeReg) QVERIFY(box->isVisible());
  // Line 49 shows the slot being filled (empty), line 0 the last report,
  // line 1 the one before.
  QCOMPARE(w_->TimeReg[0]->element(49), 0);
  QCOMPARE(w_->TimeReg[0]->element(0), 825);
  QCOMPARE(w_->TimeReg[0]->element(1), 412);
  QCOMPARE(w_->TimeReg[0]->geometryTwips(), QRect(1980, 225, 825, 2000));

  // A snapshot: later reports do not move the lines.
  take("Gup,0,10,0,0,0,0,0");
  QCOMPARE(w_->TimeReg[0]->element(0), 825);

  // The pointer over the last line of strip 1: the stamp of the slot being
  // filled (just written); halfway down a slot never sampled.
  TimeRegBox *strip = w_->TimeReg[1];
  auto pointAt = [strip](int y) {
    QMouseEvent move(QEvent::MouseMove, QPointF(5, y), strip->mapToGlobal(QPointF(5, y)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &move);
  };
  pointAt(strip->height() - 1);
  const QString tip = strip->toolTip();
  QVERIFY2(tip.endsWith(u"AM") || tip.endsWith(u"PM"), qPrintable(tip));
  pointAt(strip->height() / 2);
  QCOMPARE(strip->toolTip(), QString());

  // A double-click on any strip hides all three.
  QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(5, 5));
  for (TimeRegBox *box : w_->TimeReg) QVERIFY(!box->isVisible());
}

QTEST_MAIN(TestLinkLoadWindow)
#include "tst_linkloadwindow.moc"
