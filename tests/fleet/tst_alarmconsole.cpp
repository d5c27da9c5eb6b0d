// The alarm console's window offscreen: the filter box and the gateway
// choice narrow the list; with "Track acknowledgements" off nothing can be
// acknowledged, with it on (the alarm handling's preference) the selected
// lines' acknowledgements are asked for and their marks come back into the
// counts; the lines shown while the console is active become seen, and
// "Mark all seen" marks the rest.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "alarm_handling/AlarmHandlingChoices.h"
#include "fleet/AlarmConsole.h"
#include "fleet/AlarmConsoleDelegate.h"
#include "fleet/AlarmConsoleFilter.h"
#include "fleet/AlarmConsoleModel.h"
#include "preferences/Preferences.h"

namespace {

GatewayAlarmLine line(int gateway, quint64 id, const QString &text, bool acked = false) {
  GatewayAlarmLine l;
  l.gateway = gateway;
  l.lineId = id;
  l.text = text;
  l.acknowledged = acked;
  return l;
}

struct Console {
  Console() : console(model, preferences) {
    model.setTitle(0, QStringLiteral("North"));
    model.setTitle(1, QStringLiteral("South"));
    model.take(line(0, 1, QStringLiteral("Span 1 red alarm")));
    model.take(line(1, 1, QStringLiteral("Span 2 red alarm")));
    model.take(line(0, 2, QStringLiteral("Fan failure")));
    model.take(line(1, 2, QStringLiteral("Span 2 cleared")));
    model.flush();
  }
  AlarmConsoleModel model;
  Preferences preferences;
  AlarmConsole console;
};

QStringList shown(const QListView &v) {
  QStringList out;
  for (int r = 0; r < v.model()->rowCount(); ++r) out << v.model()->index(r, 0).data().toString();
  return out;
}

}  // namespace

class TestAlarmConsole : public QObject {
  Q_OBJECT

 private slots:
  void filterBoxAndGatewayChoice();
  void acknowledgeOnlyWhenTracked();
  void seenWhenShownInTheActiveConsole();
  void marks();
};

void TestAlarmConsole::filterBoxAndGatewayChoice() {
  Console c;
  c.console.show();
  QCOMPARE(c.console.windowTitle(), QStringLiteral("Lookout \u2013 alarm console"));
  QComboBox &choice = c.console.gatewayChoice();
  QCOMPARE(choice.count(), 3);
  QCOMPARE(choice.itemText(0), QStringLiteral("All gateways"));
  QCOMPARE(choice.itemText(2), QStringLiteral("South"));

  QTest::keyClicks(&c.console.filterBox(), QStringLiteral("span 2"));
  QCOMPARE(shown(c.console.lines()), QStringList({QStringLiteral("[South] Span 2 red alarm"),
                                                  QStringLiteral("[South] Span 2 cleared")}));
  c.console.filterBox().clear();
  choice.setCurrentIndex(1);
  QCOMPARE(shown(c.console.lines()), QStringList({QStringLiteral("[North] Span 1 red alarm"),
                                                  QStringLiteral("[North] Fan failure")}));
  // A gateway seen for the first time joins the choice; the one chosen stays.
  c.model.setTitle(2, QStringLiteral("Harbour"));
  c.model.take(line(2, 1, QStringLiteral("Door open")));
  c.model.flush();
  QCOMPARE(choice.count(), 4);
  QCOMPARE(choice.currentText(), QStringLiteral("North"));
  QCOMPARE(c.console.lines().model()->rowCount(), 2);
  choice.setCurrentIndex(0);
  QCOMPARE(c.console.lines().model()->rowCount(), 5);
}

void TestAlarmConsole::acknowledgeOnlyWhenTracked() {
  Console c;
  c.console.show();
  QVERIFY(QTest::qWaitForWindowExposed(&c.console));
  QSignalSpy asked(&c.console, &AlarmConsole::acknowledge);
  QListView &v = c.console.lines();
  v.selectAll();
  QTest::keyClick(&v, Qt::Key_Return);
  QCOMPARE(asked.size(), 0);
  QVERIFY(!c.console.acknowledgeButton().isVisible());
  QVERIFY(!c.console.countsLabel().text().contains(QStringLiteral("unacknowledged")));

  c.preferences.setValue(AlarmHandlingChoices::kAcknowledge, true);
  QVERIFY(c.console.acknowledgeButton().isVisible());
  QTRY_COMPARE(c.console.countsLabel().text(),
               QStringLiteral("4 lines · 4 unacknowledged · 4 new"));
  // Filtered to South, two lines selected: their gateway and ids, in order.
  c.console.gatewayChoice().setCurrentIndex(2);
  v.selectAll();
  QTest::mouseClick(&c.console.acknowledgeButton(), Qt::LeftButton);
  QCOMPARE(asked.size(), 2);
  QCOMPARE(asked.at(0).at(0).toInt(), 1);
  QCOMPARE(asked.at(0).at(1).toULongLong(), 1ull);
  QCOMPARE(asked.at(1).at(1).toULongLong(), 2ull);
  // The gateway says one is done.
  c.model.take(line(1, 2, QString(), true));
  QTRY_COMPARE(c.console.countsLabel().text(),
               QStringLiteral("4 lines · 3 unacknowledged · 4 new"));
  // Enter and a double click ask too; the done line is not asked again.
  v.selectAll();
  QTest::keyClick(&v, Qt::Key_Enter);
  QCOMPARE(asked.size(), 3);
  v.clearSelection();
  const QRect first = v.visualRect(v.model()->index(0, 0));
  QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, first.center());
  QTest::mouseDClick(v.viewport(), Qt::LeftButton, {}, first.center());
  QCOMPARE(asked.size(), 4);

  c.preferences.setValue(AlarmHandlingChoices::kAcknowledge, false);
  QVERIFY(!c.console.acknowledgeButton().isVisible());
  QTest::keyClick(&v, Qt::Key_Enter);
  QCOMPARE(asked.size(), 4);
}

void TestAlarmConsole::seenWhenShownInTheActiveConsole() {
  Console c;
  // 200 lines: the list shows only some of them.
  for (quint64 i = 3; i < 200; ++i) c.model.take(line(0, i, QStringLiteral("line %1").arg(i)));
  c.model.flush();
  c.console.resize(600, 300);
  // Not shown: nothing is seen.
  c.console.markShownSeen();
  QCOMPARE(c.model.unseen(), 201);
  c.console.show();
  c.console.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&c.console));
  c.console.markShownSeen();
  const int seen = 201 - c.model.unseen();
  QVERIFY2(seen > 3 && seen < 60, qPrintable(QString::number(seen)));
  // Opened at the end: the newest are the ones seen.
  QVERIFY(!c.model.index(200).data(AlarmConsoleModel::NewRole).toBool());
  QVERIFY(c.model.index(0).data(AlarmConsoleModel::NewRole).toBool());
  // Filtered, the lines shown are not consecutive in the model.
  c.console.filterBox().setText(QStringLiteral("span"));
  c.console.markShownSeen();
  QVERIFY(!c.model.index(0).data(AlarmConsoleModel::NewRole).toBool());
  QVERIFY(!c.model.index(3).data(AlarmConsoleModel::NewRole).toBool());
  QVERIFY(c.model.index(2).data(AlarmConsoleModel::NewRole).toBool());

  QTest::mouseClick(&c.console.markSeenButton(), Qt::LeftButton);
  QCOMPARE(c.model.unseen(), 0);
  QTRY_VERIFY(c.console.countsLabel().text().endsWith(QStringLiteral("0 new")));
}

void TestAlarmConsole::marks() {
  QCOMPARE(AlarmConsoleDelegate::markOf(true, true), QStringLiteral("\u25CF "));
  QCOMPARE(AlarmConsoleDelegate::markOf(false, true), QStringLiteral("\u2713 "));
  QCOMPARE(AlarmConsoleDelegate::markOf(false, false), QStringLiteral("\u2007 "));
  AlarmConsoleModel m;
  m.setMaxLines(2);
  for (quint64 i = 1; i <= 5; ++i) m.take(line(0, i, QStringLiteral("x")));
  m.flush();
  QCOMPARE(AlarmConsole::countsText(m),
           QStringLiteral("2 lines · 2 new · 3 oldest dropped (at most 2 kept)"));
}

QTEST_MAIN(TestAlarmConsole)
#include "tst_alarmconsole.moc"
