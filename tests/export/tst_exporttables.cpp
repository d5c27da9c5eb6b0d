// The tables "Export CSV..." writes, built from each source: alarm lines
// with the time read from their stamp, the call statistics with their
// total, an activity summary's 48 half hours and a call detail window's
// lines.

#include <QTest>
#include <QTimeZone>
#include <algorithm>

#include "export/ExportTables.h"
#include "gateway_view/CallDetailPage.h"
#include "gateway_view/ChannelTable.h"
#include "summary/CallStats.h"

namespace {
// Reads the literals as UTF-8 and keeps the expected rows below short.
QStringList L(std::initializer_list<const char *> texts) {
  QStringList l;
  for (const char *t : texts) l << QString::fromUtf8(t);
  return l;
}
}  // namespace

// Builds each source by hand, turns it into a csv::Table and compares header and rows. Most checks
// stop at the table, where texts are still raw; quoting belongs to csv::toCsv(). Where the
// expected text depends on the machine's time zone or on another class, it is computed by that
// class instead of being spelled out.
class TestExportTables : public QObject {
  Q_OBJECT

 private slots:
  void alarmLineTime_data();
  void alarmLineTime();
  void alarmLines();
  void callStats();
  void callStatsInTheReportsOrder();
  void summaryRows();
  void callDetailLines();
};

void TestExportTables::alarmLineTime_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QDateTime>("time");
  // Gives local time, since a stamp names no zone. Seconds are 0.
  const auto at = [](int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
  };
  // 02 PM is 2 + 12 = 14 h, and the two-digit year 01 is 2001.
  QTest::newRow("afternoon") << "03/03/01 02:05 PM ---#4 Span 2 LOS" << at(2001, 3, 3, 14, 5);
  // 12 AM is hour 0, not 12; 12 PM in the next row stays 12. Adding 12 for every PM would get noon
  // wrong.
  QTest::newRow("midnight is 12 AM") << "12/31/26 12:00 AM ---x" << at(2026, 12, 31, 0, 0);
  QTest::newRow("noon is 12 PM") << "01/01/27 12:30 PM ---x" << at(2027, 1, 1, 12, 30);
  QTest::newRow("morning") << "07/04/27 11:59 AM ---" << at(2027, 7, 4, 11, 59);
  QTest::newRow("with seconds") << "12/15/26 10:42:07 AM ---#4 x"
                                << QDateTime(QDate(2026, 12, 15), QTime(10, 42, 7));
  // A default QDateTime is invalid: the expected answer wherever the line has no readable stamp.
  QTest::newRow("seconds beyond 59") << "12/15/26 10:42:61 AM ---x" << QDateTime();
  QTest::newRow("start line") << "Alarm list started on 1/1/2027 1:40:23 AM" << QDateTime();
  QTest::newRow("e-mail error line")
      << "01/01/27 E-mail Logon error 32003 occurred, x" << QDateTime();
  QTest::newRow("month 13") << "13/01/27 01:00 AM ---x" << QDateTime();
  // A 12-hour clock runs from 1 to 12, so 00 is no hour.
  QTest::newRow("hour 0") << "01/01/27 00:10 AM ---x" << QDateTime();
  // Month and day are each within 1 to 12 and 1 to 31; only the calendar rules the date out.
  QTest::newRow("31 February") << "02/31/27 01:00 AM ---x" << QDateTime();
  // Two dashes where a stamp ends in three.
  QTest::newRow("no dashes") << "01/01/27 01:00 AM --x" << QDateTime();
  QTest::newRow("short") << "01/01/27" << QDateTime();
  // QChar::isDigit() accepts these digits as well, so a stamp has to be checked for ASCII 0 to 9.
  QTest::newRow("Arabic-Indic digits") << "٠١/01/27 01:00 AM ---x" << QDateTime();
}

void TestExportTables::alarmLineTime() {
  QFETCH(QString, line);
  QFETCH(QDateTime, time);
  QCOMPARE(export_tables::alarmLineTime(line), time);
}

void TestExportTables::alarmLines() {
  const QString stamped = QStringLiteral("03/03/01 02:05 PM ---#4 Span 2, \"LOS\"");
  const QString start = QStringLiteral("Alarm list started on 3/3/2001 2:00:00 PM");
  const csv::Table t = export_tables::alarmLines({start, stamped});
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  QCOMPARE(t.header, (QStringList{QStringLiteral("Time"), QStringLiteral("Alarm")}));
  QCOMPARE(t.rows.size(), 2);
  // A line without a stamp keeps all its text and has no time.
  QCOMPARE(t.rows[0], (QStringList{QString(), start}));
  // The offset at the end depends on the machine's zone, so the full text is built with isoTime()
  // and the next check covers only the part before the offset.
  QCOMPARE(t.rows[1][0], csv::isoTime(QDateTime(QDate(2001, 3, 3), QTime(14, 5))));
  QVERIFY(t.rows[1][0].startsWith(QStringLiteral("2001-03-03T14:05:00")));
  // The stamp and its three dashes are cut off, and the quotes are not yet doubled.
  QCOMPARE(t.rows[1][1], QStringLiteral("#4 Span 2, \"LOS\""));
  QVERIFY(csv::toCsv(t).endsWith("\"#4 Span 2, \"\"LOS\"\"\"\r\n"));
  // A stamp with seconds (operator aids' times) is as much a stamp.
  const csv::Table s = export_tables::alarmLines({QStringLiteral("03/03/01 02:05:09 PM ---#4 x")});
  QVERIFY(s.rows[0][0].startsWith(QStringLiteral("2001-03-03T14:05:09")));
  QCOMPARE(s.rows[0][1], QStringLiteral("#4 x"));
}

void TestExportTables::callStats() {
  CallStatsTable stats;
  stats.total = 5;
  stats.entries = {{QStringLiteral("I IP 10.0.0.7"), 3}, {QStringLiteral("O IP 10.0.0.9"), 2}};
  const QDateTime at(QDate(2027, 1, 1), QTime(10, 40, 5), Qt::UTC);
  const csv::Table t = export_tables::callStats(stats, at);
  QCOMPARE(t.header.size(), 3);
  const QString when = QStringLiteral("2027-01-01T10:40:05+00:00");
  // The entries keep their order, the total comes last, and all three rows carry the one time of
  // the count.
  QCOMPARE(t.rows, (QList<QStringList>{{when, QStringLiteral("I IP 10.0.0.7"), QStringLiteral("3")},
                                       {when, QStringLiteral("O IP 10.0.0.9"), QStringLiteral("2")},
                                       {when, QStringLiteral("Total"), QStringLiteral("5")}}));
  // No call at all: the total alone.
  QCOMPARE(export_tables::callStats({}, at).rows,
           (QList<QStringList>{{when, QStringLiteral("Total"), QStringLiteral("0")}}));
}

// The rows of the file read as the Stats report reads in the debug window:
// each text the report hands over goes on top, so the window reads them
// from the last handed over to the first, the heading above.
void TestExportTables::callStatsInTheReportsOrder() {
  // IDs 9 and 12 come twice among the cells, so entries with different counts take part in the
  // ordering.
  const Colour green = Colour::fromRgb(0x00FF00);
  const std::vector<CellLook> cells = {
      {green, QStringLiteral(" 101 - O Pots ID  9")},
      {green, QStringLiteral(" 102 - R VoIP ID  12")},
      {green, QStringLiteral(" 103 - O Pots ID  9")},
      {green, QStringLiteral(" 104 - R Ds0 group  3")},
      {green, QStringLiteral(" 105 - R VoIP ID  12")},
      {Colour::fromRgb(0x00CC00), QStringLiteral(" 106 - O Pots ID  1")},
      {green, QStringLiteral(" 107 - O Pots ID  4")}};
  const CallStatsTable stats = CountCalls(cells);
  const QDateTime at(QDate(2027, 1, 1), QTime(10, 40, 5), Qt::UTC);

  // The texts come in the order they are handed over, so reversing them gives the order in the
  // window, with the heading first.
  QStringList window = CallStatsTexts(stats, at);
  std::reverse(window.begin(), window.end());
  window.removeFirst();  // the heading
  QStringList read;
  for (const QString &text : window) read << text.trimmed();

  QStringList written;
  // Puts each row back into the report's wording, for instance key X and count 2 into "X =  2",
  // with two blanks after the sign. The time in row[0] is not part of the comparison.
  for (const QStringList &row : export_tables::callStats(stats, at).rows)
    written << (row[1] == QLatin1String("Total") ? QStringLiteral("Total calls in the Gateway")
                                                 : row[1]) +
                   QStringLiteral(" =  ") + row[2];
  QCOMPARE(written, read);
}

void TestExportTables::summaryRows() {
  SummaryData data;
  // Every half hour starts without data, so only the values set below may appear. Zero would not
  // do as the mark, because it is a real value: see series 4 in row 0.
  for (auto &series : data.values) series.fill(-1);
  // The first index is the series, the second the half hour. Half hour n starts at n * 30 minutes:
  // 17 gives 510 min, 08:30, and 47 gives 1410 min, 23:30.
  data.values[0][0] = 87.5F;
  data.values[1][0] = 123.0F;
  data.values[4][0] = 0.0F;
  data.values[2][47] = 1234.25F;
  data.values[3][17] = 0.1F;
  const csv::Table t = export_tables::summary(data);
  // One column for the time and one for each series.
  QCOMPARE(t.header.size(), 1 + SummaryData::kSeries);
  QCOMPARE(t.rows.size(), SummaryData::kRows);
  // A negative value is a half hour without data: an empty field, not "-1".
  QCOMPARE(t.rows[0], L({"00:00", "87.5", "123", "", "", "0"}));
  QCOMPARE(t.rows[1], L({"00:30", "", "", "", "", ""}));
  QCOMPARE(t.rows[17], L({"08:30", "", "", "", "0.1", ""}));
  QCOMPARE(t.rows[47], L({"23:30", "", "", "1234.25", "", ""}));
}

void TestExportTables::callDetailLines() {
  double groupColor = 3.0;
  ChannelTable table(groupColor);
  // Span 2, DS0s 1 and 3 (no DS0 2); span 3 is not shown.
  for (const int ch : {201, 203, 301}) table.channelStatus(QByteArray::number(ch) + ",7,2,0,0");
  // 203 is span 2, DS0 3, the same numbering as the channels above.
  table.callInformation("203 -> 10.0.0.3 call, with \"quotes\"");
  CallDetailPage page(table);
  page.Load();
  // The rows expected below rest on the page showing span 2, so this is settled first.
  QCOMPARE(page.Span, 2);
  const csv::Table t = export_tables::callDetail(page);
  QCOMPARE(t.header.size(), 5);
  // DS0 2 lies between the two channels but has no row of its own.
  QCOMPARE(t.rows.size(), 2);
  QCOMPARE(t.rows[0].mid(0, 2), L({"2", "1"}));
  QCOMPARE(t.rows[1].mid(0, 3),
           (QStringList{QStringLiteral("2"), QStringLiteral("3"), page.line(3).text}));
  // Without this the comparison above could pass with two empty texts.
  QVERIFY(!page.line(3).text.isEmpty());
  for (const QStringList &row : t.rows) {
    QVERIFY(row[3].startsWith(u'#') && row[3].size() == 7);
    QVERIFY(row[4].startsWith(u'#') && row[4].size() == 7);
  }
  // Six hexadecimal digits filled with zeros on the left: 0x00FF00 becomes "#00ff00", then
  // "#00FF00" in capitals.
  QCOMPARE(
      t.rows[1][3],
      QStringLiteral("#%1").arg(page.line(3).colours.back.rgb, 6, 16, QLatin1Char('0')).toUpper());
}

QTEST_GUILESS_MAIN(TestExportTables)
#include "tst_exporttables.moc"
