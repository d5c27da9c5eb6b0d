// The Stats button on the main window: the cells the channel table holds are
// counted as the report says, the report lands in the debug window in its
// order (New Line and Tabs modes), and the window is shown.

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "app/Settings.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "relay/Dispatcher.h"
#include "tools/DebugInfo.h"

class TestStatsButton : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void report_data();
  void report();

 private:
  Settings settings_;
  ScriptedDialogs dialogs_;
  MonitorMain *w_ = nullptr;
};

void TestStatsButton::init() {
  settings_ = Settings{};
  settings_.DemoMode = true;
  w_ = new StandaloneMonitor(settings_, dialogs_);
  w_->EndProgram = [](int) {};
  dialogs_.expectMessage();  // "No Log File": there is no log to play
  w_->Load({});
  w_->show();
}

void TestStatsButton::cleanup() {
  delete w_;
  w_ = nullptr;
}

void TestStatsButton::report_data() {
  QTest::addColumn<QByteArrayList>("statuses");
  QTest::addColumn<bool>("tabs");
  QTest::addColumn<QString>("body");  // the window's text after the heading
  QTest::newRow("no call") << QByteArrayList{"t101,0,0,0,0"} << false
                           << QStringLiteral("\r\nTotal calls in the Gateway =  0\r\n\r\n");
  QTest::newRow("calls of two peers, first seen first")
      << QByteArrayList{"t101,12,10,0,0", "t102,4,3,0,0", "t103,4,2,0,0", "t104,12,2,0,0",
                        "t105,12,2,0,0", "t106,0,0,0,0"}
      << false
      << QStringLiteral("\r\nR VoIP ID  12 =  1\r\nO Pots ID  4 =  1\r\nO Pots ID  12 =  2\r\n"
                        "Total calls in the Gateway =  4\r\n\r\n");
  QTest::newRow("Tabs: one line") << QByteArrayList{"t101,12,10,0,0"} << true
                                  << QStringLiteral("\tR VoIP ID  12 =  1\t"
                                                    "Total calls in the Gateway =  1\r\n\t\r\n");
}

void TestStatsButton::report() {
  QFETCH(QByteArrayList, statuses);
  QFETCH(bool, tabs);
  QFETCH(QString, body);
  MonitorSession &s = w_->session();
  for (const QByteArray &m : statuses) s.ring().store(m);
  while (s.ring().pendingCount() > 0) s.dispatcher().tick();
  if (tabs) {
    s.view().DebugPrint(QString());  // makes the window: an empty line
    s.view().debugWindow()->Tabs->trigger();
  }

  w_->StatsButton->click();
  DebugInfo *debug = s.view().debugWindow();
  QVERIFY(debug != nullptr);
  QVERIFY(debug->isVisible());
  QVERIFY(w_->ShowDebug->isChecked());
  static const QRegularExpression heading(
      QStringLiteral("^Active call count on \\d\\d-\\d\\d-\\d{4} at \\d\\d:\\d\\d:\\d\\d:"));
  const QString text = debug->collectedText();
  const auto m = heading.match(text);
  QVERIFY2(m.hasMatch(), qPrintable(text));
  QCOMPARE(text.mid(m.capturedLength()), body);
}

QTEST_MAIN(TestStatsButton)
#include "tst_statsbutton.moc"
