// Number and date text rules.

#include <QtTest>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/VbText.h"

using OptInt = std::optional<qint32>;
// QTest keeps table columns by metatype, so addColumn<OptInt> and QFETCH(OptInt, ...) need the
// type declared here. An empty optional in a row means that the number does not fit the target
// type.
Q_DECLARE_METATYPE(OptInt)

class TstVbText : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs slots by name: a slot ending in _data fills a table, and its partner then runs
  // once per row with QFETCH picking the columns by their names. A renamed slot or column must be
  // renamed on both sides.
  void rounding_data();
  void rounding();
  void values_data();
  void values();
  void valueIgnoresUserLocale();
  void shortcutReadsAsTheScan_data();
  void shortcutReadsAsTheScan();
  void shortcutReadsEveryShortTextAsTheScan();
  void numberText_data();
  void numberText();
  void formatWhole_data();
  void formatWhole();
  void formatOneDecimal_data();
  void formatOneDecimal();
  void dateForms();
  void parseDate_data();
  void parseDate();
};

void TstVbText::rounding_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<OptInt>("as16");
  QTest::addColumn<OptInt>("as32");
  const OptInt none;
  QTest::newRow("half down to even") << 2.5 << OptInt(2) << OptInt(2);
  QTest::newRow("half up to even") << 3.5 << OptInt(4) << OptInt(4);
  QTest::newRow("negative half") << -2.5 << OptInt(-2) << OptInt(-2);
  QTest::newRow("zero half") << 0.5 << OptInt(0) << OptInt(0);
  QTest::newRow("just below half") << 1.4999 << OptInt(1) << OptInt(1);
  QTest::newRow("16-bit top") << 32767.4 << OptInt(32767) << OptInt(32767);
  // Rounding comes before the range check. 32767.5 ties to the even 32768, one too many for 16
  // bits, while -32768.5 ties to -32768 and still fits.
  QTest::newRow("16-bit top half") << 32767.5 << none << OptInt(32768);
  QTest::newRow("16-bit bottom half") << -32768.5 << OptInt(-32768) << OptInt(-32768);
  QTest::newRow("16-bit below") << -32768.6 << none << OptInt(-32769);
  QTest::newRow("32-bit top half") << 2147483647.5 << none << none;
  // The lowest value is spelled -2147483647 - 1 because 2147483648 is no int literal; negating it
  // would give a wider type.
  QTest::newRow("32-bit bottom half") << -2147483648.5 << none << OptInt(-2147483647 - 1);
  QTest::newRow("huge") << 1e300 << none << none;
  QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << none << none;
  QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << none << none;
}

void TstVbText::rounding() {
  QFETCH(double, value);
  QFETCH(OptInt, as16);
  QFETCH(OptInt, as32);
  const auto r16 = vb::toInt16(value);
  // The 16-bit result is wrapped again as OptInt, since both sides of QCOMPARE must have the same
  // type.
  QCOMPARE(r16 ? OptInt(*r16) : OptInt(), as16);
  QCOMPARE(vb::toInt32(value), as32);
}

void TstVbText::values_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("plain");     // val: blanks between the parts only
  QTest::addColumn<double>("noBlanks");  // valNoBlanks: blanks, tabs, LFs removed first
  QTest::newRow("whole") << "417" << 417.0 << 417.0;
  QTest::newRow("leading blanks and sign") << "  -3abc" << -3.0 << -3.0;
  // The two readers part here: val stops at the blank and gives 2, while valNoBlanks joins the
  // digits first and gives 250.
  QTest::newRow("blank inside digits") << "2 50" << 2.0 << 250.0;
  QTest::newRow("blank after sign") << "- 5" << -5.0 << -5.0;
  QTest::newRow("plus sign") << "+7" << 7.0 << 7.0;
  // Between the parts of a number a blank does no harm even for val: digits, blank, then the point
  // still read as 2.5.
  QTest::newRow("blank before point") << "2 .5" << 2.5 << 2.5;
  QTest::newRow("exponent") << "1.5e3" << 1500.0 << 1500.0;
  QTest::newRow("signed exponent and tail") << "1.5E+3x" << 1500.0 << 1500.0;
  QTest::newRow("negative exponent") << "25e-1" << 2.5 << 2.5;
  QTest::newRow("D exponent") << "2d2" << 200.0 << 200.0;
  QTest::newRow("blank before exponent") << "1 e3" << 1000.0 << 1000.0;
  // An exponent letter counts only with digits after it. In "1e+" the letter and sign are left as
  // tail, so the value is 1.
  QTest::newRow("exponent without digits") << "1e+" << 1.0 << 1.0;
  QTest::newRow("fraction only") << ".5" << 0.5 << 0.5;
  QTest::newRow("trailing point") << "5." << 5.0 << 5.0;
  QTest::newRow("stops at comma") << "12,5" << 12.0 << 12.0;
  QTest::newRow("15 digits") << "-999999999999999," << -999999999999999.0 << -999999999999999.0;
  // Above 2^53 doubles lie 2 apart, so this odd number has no double of its own; it ties between
  // ...9998 and 1e16 and goes to 1e16.
  QTest::newRow("16 digits, rounded") << "9999999999999999" << 1e16 << 1e16;
  // The text is longer than 15 characters but has only two significant digits, so the length alone
  // must not cost precision.
  QTest::newRow("leading zeros beyond 15 digits") << "00000000000000000042" << 42.0 << 42.0;
  QTest::newRow("20 digits") << "12345678901234567890" << 12345678901234567890.0
                             << 12345678901234567890.0;
  QTest::newRow("number then words") << "250 alarms" << 250.0 << 250.0;
  QTest::newRow("letters") << "abc" << 0.0 << 0.0;
  QTest::newRow("empty") << "" << 0.0 << 0.0;
  QTest::newRow("sign alone") << "-" << 0.0 << 0.0;
  QTest::newRow("point alone") << "." << 0.0 << 0.0;
  // A tab is no blank to val, which finds no number and gives 0; valNoBlanks removes it and reads
  // 5.
  QTest::newRow("tab before") << "\t5" << 0.0 << 5.0;
  QTest::newRow("line feed inside") << "2\n50" << 2.0 << 250.0;
  // Unicode gives superscript two the digit value 2, yet only ASCII digits may count here.
  QTest::newRow("non-ASCII digit") << QStringLiteral("\u00b2") << 0.0 << 0.0;
  QTest::newRow("overflow") << "1e400" << std::numeric_limits<double>::infinity()
                            << std::numeric_limits<double>::infinity();
}

void TstVbText::values() {
  QFETCH(QString, text);
  QFETCH(double, plain);
  QFETCH(double, noBlanks);
  QCOMPARE(vb::val(text), plain);
  // The row texts all fit Latin-1, so the byte overload gets the same characters as the QString
  // one and must agree with it.
  QCOMPARE(vb::val(QByteArrayView(text.toLatin1())), plain);
  QCOMPARE(vb::valNoBlanks(text), noBlanks);
}

namespace {
// The same double, bit for bit: -0 is not 0, and NaN is itself.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

// val() takes plain whole numbers on a shortcut; every text, whichever way it
// goes, gives the double the general scan gives.
void TstVbText::shortcutReadsAsTheScan_data() {
  QTest::addColumn<QString>("text");
  // The texts crowd around the places where a plain whole number ends or turns into something
  // else: signs, blanks, a point, exponent letters, and 15 against 16 digits.
  const char *texts[] = {
      "",
      " ",
      "0",
      "-0",
      "+0",
      "- 0",
      "+ 7",
      "  -  12,3",
      "417",
      "417,",
      "417x",
      "417 ",
      "417 ,",
      "417 .5",
      "417.",
      "417.5",
      "417e2",
      "417E-2",
      "417d3",
      "417D",
      "417 e2",
      "417e",
      "417ex",
      "-",
      "+",
      "--1",
      "+-1",
      ".5",
      "-.5",
      "1,2,3",
      "123456789012345",
      "1234567890123456",
      "12345678901234567890",
      "-999999999999999",
      "999999999999999,",
      "999999999999999.",
      "9999999999999999e0",
      "000000000000000000001",
      "32767",
      "32768",
      "-32768",
      "2147483647",
      "2147483648",
      "-2147483649",
      "1\t2",
      "\t1",
      "1\n",
      "7\x7f",
      "7a",
      "7,",
      "12a3",
      "0x1F",
      "1e400",
      "-1e400",
      "1e-400",
      "5\xe9",
      "\xe9"
      "5",
  };
  // The text itself names the row, so a failure shows its input. fromLatin1 turns each byte into
  // one character. "\xe9" and "5" are separate literals above because a hex escape would swallow
  // the 5.
  for (const char *t : texts) QTest::newRow(t) << QString::fromLatin1(t);
  // Beyond Latin-1: a character the scan reads as none of its own.
  QTest::newRow("Arabic-Indic digit after") << QStringLiteral("12\u0663");
  QTest::newRow("fullwidth digit before") << QStringLiteral(
      "\uff11"
      "2");
  // U+0131 has the low byte 0x31, the code of '1'. A reader that cut characters to eight bits
  // would get 11 instead of 1.
  QTest::newRow("character whose low byte is a digit") << QStringLiteral("1\u0131");
  QTest::newRow("character whose low byte is a comma") << QStringLiteral("1\u012c2");
}

void TstVbText::shortcutReadsAsTheScan() {
  QFETCH(QString, text);
  // QCOMPARE would accept nearly equal doubles and take -0 for 0; comparing the bits lets neither
  // pass.
  QVERIFY2(sameBits(vb::val(text), vb::detail::scannedVal(text)), qPrintable(text));
  // Only a text that survives the trip through Latin-1 has a byte form. toLatin1 replaces other
  // characters, and the byte check would then test a different text.
  if (QString::fromLatin1(text.toLatin1()) == text) {
    // The bytes get a name because QByteArrayView does not own its data; the array must outlive
    // both calls and the failure message.
    const QByteArray bytes = text.toLatin1();
    QVERIFY2(
        sameBits(vb::val(QByteArrayView(bytes)), vb::detail::scannedVal(QByteArrayView(bytes))),
        bytes.constData());
  }
}

// Every text of up to six characters over the characters that matter to a
// number (3.2 million), both as bytes and as UTF-16.
void TstVbText::shortcutReadsEveryShortTextAsTheScan() {
  // A braced list has no terminating zero, so sizeof gives exactly the 12 letters. With a string
  // literal the zero would become a 13th.
  static constexpr char kAlphabet[] = {'0', '7', '9', ' ', '+', '-',
                                       '.', 'e', 'D', ',', 'x', '\xe9'};
  constexpr int kLetters = sizeof kAlphabet;
  int checked = 0;
  // Length 0 has one combination, the empty text. Lengths 0 to 6 together make 1 + 12 + 144 + ...
  // + 2985984 = 3257437 texts.
  for (int length = 0; length <= 6; ++length) {
    int combinations = 1;
    for (int i = 0; i < length; ++i) combinations *= kLetters;
    QByteArray bytes(length, '\0');
    for (int n = 0; n < combinations; ++n) {
      // Reads n as a base-12 number, lowest digit first. With length 2 and n = 17, 17 % 12 = 5
      // picks '-' and 17 / 12 = 1 picks '7', giving "-7".
      for (int i = 0, k = n; i < length; ++i, k /= kLetters) bytes[i] = kAlphabet[k % kLetters];
      const QString text = QString::fromLatin1(bytes);
      if (!sameBits(vb::val(QByteArrayView(bytes)),
                    vb::detail::scannedVal(QByteArrayView(bytes))) ||
          !sameBits(vb::val(text), vb::detail::scannedVal(text)))
        QFAIL(qPrintable(QStringLiteral("\"%1\"").arg(text)));
      ++checked;
    }
  }
  // Guards against loops that end early or never start and would pass without comparing anything.
  // A shorter alphabet or length needs a new bound.
  QVERIFY(checked > 3000000);
}

void TstVbText::valueIgnoresUserLocale() {
  // An application object adopts the user's locale; where the decimal
  // separator is a comma, the C library would read "2.5" as 2.
  const QByteArray saved = std::setlocale(LC_NUMERIC, nullptr);
  // Systems spell the same locale differently, so several names are tried and the first one
  // installed is used.
  const char *commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"};
  bool switched = false;
  for (const char *name : commaLocales) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      switched = true;
      break;
    }
  }
  // Leaving here needs no restoring: a setlocale call that fails changes nothing.
  if (!switched) QSKIP("no locale with a decimal comma is installed");
  // Both values are taken before the locale is put back and compared only afterwards. A failing
  // QCOMPARE returns at once and would otherwise leave the decimal comma to later tests.
  const double plain = vb::val(QStringLiteral("2.5"));
  const double noBlanks = vb::valNoBlanks(QStringLiteral("1.25e1"));
  // The old name was copied into a QByteArray because later setlocale calls may overwrite the
  // string the C library returned.
  std::setlocale(LC_NUMERIC, saved.constData());
  QCOMPARE(plain, 2.5);
  QCOMPARE(noBlanks, 12.5);
}

void TstVbText::numberText_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  // A number that is not negative gets a blank where the minus sign would stand.
  QTest::newRow("positive") << 417.0 << " 417";
  QTest::newRow("negative") << -3.0 << "-3";
  QTest::newRow("zero") << 0.0 << " 0";
  QTest::newRow("fraction") << 2.5 << " 2.5";
  QTest::newRow("negative fraction") << -0.25 << "-0.25";
  // Twelve digits must come out in full, not in exponent form.
  QTest::newRow("large whole") << 123456789012.0 << " 123456789012";
}

void TstVbText::numberText() {
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(vb::numberText(value), text);
  // Whole values also go through the qint64 overload, which must give the same text. A fraction is
  // left out because the cast would cut 2.5 to 2.
  if (value == std::trunc(value)) QCOMPARE(vb::numberText(static_cast<qint64>(value)), text);
}

// Halves go away from zero here, unlike in rounding(): 2.5 becomes "3", not 2. Whatever rounds to
// zero gives an empty text.
void TstVbText::formatWhole_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("zero is empty") << 0.0 << "";
  QTest::newRow("rounds to zero") << 0.4 << "";
  QTest::newRow("half away from zero") << 0.5 << "1";
  QTest::newRow("even half still up") << 2.5 << "3";
  QTest::newRow("negative half") << -2.5 << "-3";
  QTest::newRow("seconds") << 125.0 << "125";
  QTest::newRow("milliseconds") << 849.5 << "850";
}

void TstVbText::formatWhole() {
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(vb::formatWhole(value), text);
}

void TstVbText::formatOneDecimal_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  // No zero is written before or after the point, but the point itself stays: 0.2 gives ".2", 1
  // gives "1." and 0 gives just ".".
  QTest::newRow("0.2") << 0.2 << ".2";
  QTest::newRow("1") << 1.0 << "1.";
  QTest::newRow("2.5") << 2.5 << "2.5";
  QTest::newRow("20") << 20.0 << "20.";
  QTest::newRow("0") << 0.0 << ".";
  // 0.25 is exact in binary and so a true tie, which shows the direction of rounding: .3, not .2.
  QTest::newRow("half away from zero") << 0.25 << ".3";
  QTest::newRow("rounds down") << 97.34 << "97.3";
  // Rounding may carry into the whole part: 9.96 becomes 10.0, and the zero decimal is then
  // dropped.
  QTest::newRow("rounds into whole") << 9.96 << "10.";
  QTest::newRow("rounds to nothing") << 0.04 << ".";
  QTest::newRow("negative") << -0.25 << "-.3";
}

void TstVbText::formatOneDecimal() {
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(vb::formatOneDecimal(value), text);
}

void TstVbText::dateForms() {
  // Day 15 cannot be a month and 14 hours differs from 2 PM, so swapped fields or the wrong clock
  // show up at once.
  const QDateTime afternoon(QDate(2026, 12, 15), QTime(14, 5, 17));
  // The blank at the end belongs to the form; callers get it with the date.
  QCOMPARE(vb::dateMmDdYy(afternoon), QStringLiteral("12/15/26 "));
  QCOMPARE(vb::timeHhMmAmPm(afternoon), QStringLiteral("02:05 PM"));
  QCOMPARE(vb::dateDdMmYyHhNnSs(afternoon), QStringLiteral("15,12,26 14:05:17"));
  // This form pads neither month, day nor hour, but minutes and seconds keep two digits.
  QCOMPARE(vb::generalDate(QDateTime(QDate(2001, 3, 3), QTime(14, 5, 17))),
           QStringLiteral("3/3/2001 2:05:17 PM"));
  // Midnight and noon on the 12-hour clock.
  QCOMPARE(vb::timeHhMmAmPm(QDateTime(QDate(2026, 1, 2), QTime(0, 30))),
           QStringLiteral("12:30 AM"));
  QCOMPARE(vb::timeHhMmAmPm(QDateTime(QDate(2026, 1, 2), QTime(12, 0))),
           QStringLiteral("12:00 PM"));
  QCOMPARE(vb::dateMmDdYy(QDateTime(QDate(2005, 1, 2), QTime(0, 0))), QStringLiteral("01/02/05 "));
}

// Two-digit years 00 to 49 belong to the 2000s and 50 onwards to the 1900s; the rows for 49 and 50
// hold both sides of that border.
void TstVbText::parseDate_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QDateTime>("when");  // invalid: not of the form
  QTest::newRow("written form") << "15,12,26 14:05:17"
                                << QDateTime(QDate(2026, 12, 15), QTime(14, 5, 17));
  QTest::newRow("blanks around") << "  15,12,26 14:05:17 "
                                 << QDateTime(QDate(2026, 12, 15), QTime(14, 5, 17));
  // 2000 was a leap year and 1900 was not, so this day exists only if 00 is read as 2000.
  QTest::newRow("leap day 2000") << "29,02,00 00:00:00"
                                 << QDateTime(QDate(2000, 2, 29), QTime(0, 0));
  QTest::newRow("last of 2000s") << "31,12,49 23:59:59"
                                 << QDateTime(QDate(2049, 12, 31), QTime(23, 59, 59));
  QTest::newRow("first of 1900s") << "01,01,50 00:00:00"
                                  << QDateTime(QDate(1950, 1, 1), QTime(0, 0));
  QTest::newRow("no such day") << "32,01,26 00:00:00" << QDateTime();
  QTest::newRow("no such hour") << "15,12,26 24:00:00" << QDateTime();
  QTest::newRow("date only") << "15,12,26" << QDateTime();
  QTest::newRow("other separators") << "15/12/26 14:05:17" << QDateTime();
  QTest::newRow("entry number") << "0" << QDateTime();
}

void TstVbText::parseDate() {
  QFETCH(QString, text);
  QFETCH(QDateTime, when);
  const QDateTime parsed = vb::parseDdMmYyHhNnSs(text);
  // Validity is compared first; a text not of the form needs only an invalid result, and nothing
  // else about it is looked at.
  QCOMPARE(parsed.isValid(), when.isValid());
  if (when.isValid()) {
    QCOMPARE(parsed, when);
    // Writing the parsed date must give the text back, apart from blanks around it, so reader and
    // writer cannot drift apart.
    QCOMPARE(vb::dateDdMmYyHhNnSs(parsed), text.trimmed());
  }
}

// No application object is made, so the process stays in the "C" locale it starts with until
// valueIgnoresUserLocale() switches it.
QTEST_APPLESS_MAIN(TstVbText)
#include "tst_vbtext.moc"
