// CSV as spreadsheets read it: which fields are quoted and how, the CR LF
// line ends and the header row, and times and numbers that read the same
// whatever the locale of the machine and of the program.

#include <QScopeGuard>
#include <QTest>
#include <QTimeZone>
#include <clocale>
#include <limits>

#include "export/CsvWriter.h"

// Feeds fixed inputs to the functions of the csv namespace and compares the whole text they
// return, so one changed quote, line end or digit fails a test. A slot with a partner named _data
// runs once for each row the partner adds; QtTest pairs the two by name. The cases build up from a
// single field to a record and then to a whole table as bytes, with numbers and times apart. The
// tests share no members, and the one that changes the process-wide locale puts it back.
class TestCsvWriter : public QObject {
  Q_OBJECT

 private slots:
  void field_data();
  void field();
  void recordsEndInCrLf();
  void tableHeaderFirstInUtf8();
  void numbers_data();
  void numbers();
  void numbersInAnotherLocale();
  void isoTimes_data();
  void isoTimes();
};

void TestCsvWriter::field_data() {
  // The column names and types must match the QFETCH lines in field(), which look the values up by
  // name.
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("written");
  QTest::newRow("plain") << "Span 3 down"
                         << "Span 3 down";
  QTest::newRow("empty") << ""
                         << "";
  QTest::newRow("blanks kept") << "  a b  "
                               << "  a b  ";
  QTest::newRow("comma") << "101,102"
                         << "\"101,102\"";
  // Each inner quote becomes two and an outer pair is added: 8 characters in, 8 + 2 + 2 = 12 out.
  QTest::newRow("quote doubled") << "say \"hi\""
                                 << "\"say \"\"hi\"\"\"";
  // One character becomes four: the doubled quote inside its enclosing pair.
  QTest::newRow("only a quote") << "\""
                                << "\"\"\"\"";
  QTest::newRow("LF") << "one\ntwo"
                      << "\"one\ntwo\"";
  QTest::newRow("CR") << "one\rtwo"
                      << "\"one\rtwo\"";
  QTest::newRow("CR LF") << "one\r\ntwo"
                         << "\"one\r\ntwo\"";
  QTest::newRow("all at once") << "a,\"b\"\r\n"
                               << "\"a,\"\"b\"\"\r\n\"";
  QTest::newRow("semicolon not special") << "a;b"
                                         << "a;b";
  QTest::newRow("non-ASCII kept") << "Zürich — 3"
                                  << "Zürich — 3";
  // A text a spreadsheet would run as a formula is kept as text.
  QTest::newRow("formula =") << "=HYPERLINK(\"http://x\",\"y\")"
                             << "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"";
  QTest::newRow("formula +") << "+SUM(A1:A9)"
                             << "\"'+SUM(A1:A9)\"";
  // Begins like a number but is not one as a whole, so it gets the apostrophe; "-2.5" below does
  // not.
  QTest::newRow("formula -") << "-2+3"
                             << "\"'-2+3\"";
  QTest::newRow("formula @") << "@SUM(1)"
                             << "\"'@SUM(1)\"";
  // The apostrophe goes before the TAB, and the TAB itself stays in the text.
  QTest::newRow("leading TAB") << "\t=1"
                               << "\"'\t=1\"";
  QTest::newRow("leading CR") << "\r=1"
                              << "\"'\r=1\"";
  QTest::newRow("formula with a comma") << "=1,2"
                                        << "\"'=1,2\"";
  QTest::newRow("a phone number with a plus is text") << "+1 555 0100"
                                                      << "\"'+1 555 0100\"";
  // A text that is a number from end to end stays bare, so what csv::number() returns for a
  // negative value can pass through csv::record() unchanged.
  QTest::newRow("negative number as it is") << "-2.5"
                                            << "-2.5";
  QTest::newRow("signed number as it is") << "+7"
                                          << "+7";
  QTest::newRow("exponent as it is") << "-1e+20"
                                     << "-1e+20";
  QTest::newRow("a lone sign is text") << "-"
                                       << "\"'-\"";
  QTest::newRow("not at the start: as it is") << "a=b+c"
                                              << "a=b+c";
}

void TestCsvWriter::field() {
  QFETCH(QString, text);
  QFETCH(QString, written);
  QCOMPARE(csv::field(text), written);
}

void TestCsvWriter::recordsEndInCrLf() {
  // Three fields need two commas; the empty last field shows only as the comma before the line
  // end.
  QCOMPARE(csv::record({QStringLiteral("a"), QStringLiteral("b,c"), QString()}),
           QStringLiteral("a,\"b,c\",\r\n"));
  // A record without fields is still a line.
  QCOMPARE(csv::record({}), QStringLiteral("\r\n"));
  // A line break inside a field does not end the record.
  QCOMPARE(csv::record({QStringLiteral("x\ny"), QStringLiteral("z")}),
           QStringLiteral("\"x\ny\",z\r\n"));
}

void TestCsvWriter::tableHeaderFirstInUtf8() {
  csv::Table t;
  t.header = {QStringLiteral("Time"), QStringLiteral("Alarm")};
  t.rows = {{QStringLiteral("2027-01-01T14:05:00+00:00"), QStringLiteral("Span 1, LOS")},
            {QString(), QStringLiteral("é")}};
  // Compared as bytes, so the encoding counts: é has to be C3 A9, and a byte order mark before
  // "Time" would fail.
  QCOMPARE(csv::toCsv(t), QByteArray("Time,Alarm\r\n"
                                     "2027-01-01T14:05:00+00:00,\"Span 1, LOS\"\r\n"
                                     ",\xC3\xA9\r\n"));
  csv::Table empty;
  empty.header = {QStringLiteral("Only")};
  QCOMPARE(csv::toCsv(empty), QByteArray("Only\r\n"));
}

void TestCsvWriter::numbers_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<bool>("asFloat");
  QTest::addColumn<QString>("written");
  QTest::newRow("whole") << 12.0 << false << "12";
  QTest::newRow("tenth") << 0.1 << false << "0.1";
  QTest::newRow("negative") << -2.5 << false << "-2.5";
  QTest::newRow("thousands, no separator") << 1234567.25 << false << "1234567.25";
  QTest::newRow("huge") << 1e20 << false << "1e+20";
  QTest::newRow("zero") << 0.0 << false << "0";
  // Widened back to double, the float nearest 0.1 is 0.100000001..., so the float overload has to
  // stop at the digits a float can hold.
  QTest::newRow("float tenth, not 0.100000001") << 0.1 << true << "0.1";
  QTest::newRow("float percentage") << 87.35 << true << "87.35";
  // Neither NaN nor infinity has a number to write, so the field stays empty instead of holding a
  // word.
  QTest::newRow("nan empty") << std::numeric_limits<double>::quiet_NaN() << false << "";
  QTest::newRow("inf empty") << std::numeric_limits<double>::infinity() << true << "";
}

void TestCsvWriter::numbers() {
  QFETCH(double, value);
  QFETCH(bool, asFloat);
  QFETCH(QString, written);
  // The cast picks the overload: without it the float rows would test the double version.
  QCOMPARE(asFloat ? csv::number(static_cast<float>(value)) : csv::number(value), written);
}

void TestCsvWriter::numbersInAnotherLocale() {
  // A German program locale and, where the machine has it, a German C
  // library locale: a comma would be their decimal mark and a point their
  // group separator.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Copied into a string because the next setlocale() call may overwrite the buffer this pointer
  // refers to.
  const std::string cBefore = std::setlocale(LC_ALL, nullptr);
  const bool cGerman = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  // A failing QCOMPARE returns from the function at once, so only a guard restores both locales on
  // every way out. It captures by reference, hence before and cBefore are declared ahead of it and
  // outlive it.
  const auto restore = qScopeGuard([&] {
    QLocale::setDefault(before);
    std::setlocale(LC_ALL, cBefore.c_str());
  });
  QCOMPARE(QLocale().toString(1234.5), QStringLiteral("1.234,5"));  // the trap is set
  if (!cGerman) qInfo("de_DE.UTF-8 is not installed: only the program locale is German");

  QCOMPARE(csv::number(1234.5), QStringLiteral("1234.5"));
  QCOMPARE(csv::number(static_cast<float>(99.75)), QStringLiteral("99.75"));
  QCOMPARE(csv::number(qint64{1234567}), QStringLiteral("1234567"));
  // A fixed offset of 3600 s, so the expected +01:00 does not depend on the time zone of the
  // machine.
  const QDateTime t(QDate(2027, 3, 4), QTime(5, 6, 7), QTimeZone(3600));
  QCOMPARE(csv::isoTime(t), QStringLiteral("2027-03-04T05:06:07+01:00"));
  // A decimal comma would show twice here: in the digits and in the quotes it would force around
  // the field.
  QCOMPARE(csv::record({csv::number(0.5), csv::number(-0.25)}), QStringLiteral("0.5,-0.25\r\n"));
}

void TestCsvWriter::isoTimes_data() {
  QTest::addColumn<QDateTime>("time");
  QTest::addColumn<QString>("written");
  const QDate d(2027, 1, 1);
  QTest::newRow("UTC") << QDateTime(d, QTime(14, 5), Qt::UTC) << "2027-01-01T14:05:00+00:00";
  // 5400 s is 1 h 30 min, an offset that is not in whole hours.
  QTest::newRow("east") << QDateTime(d, QTime(14, 5), QTimeZone(5400))
                        << "2027-01-01T14:05:00+01:30";
  // -18000 s / 3600 = -5 h; the seconds are written too.
  QTest::newRow("west") << QDateTime(d, QTime(0, 0, 59), QTimeZone(-18000))
                        << "2027-01-01T00:00:59-05:00";
  QTest::newRow("invalid") << QDateTime() << "";
}

void TestCsvWriter::isoTimes() {
  QFETCH(QDateTime, time);
  QFETCH(QString, written);
  QCOMPARE(csv::isoTime(time), written);
}

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
