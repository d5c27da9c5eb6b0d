// The page filter, every edge case in one table: the type number after the
// first "#" (blanks removed, halves to even, -1 without "#"), the "*n"
// search in the number mask, the allow and mask lists with their empty
// entries, and the failure above 16 bits.

#include <QTest>

#include "alarms/PageFilter.h"

// Lets the three-way result travel through the test table, which stores its values by Qt meta
// type.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {
// Names for the three outcomes, so that a failed judgement is not mistaken for an open one.
const std::optional<bool> Masked = true;
const std::optional<bool> Open = false;
const std::optional<bool> Fails = std::nullopt;
// Neither stamp contains a "#", so the first one found belongs to the message. They differ in AM
// and PM, which matters to the string masks.
const QString kLine = QStringLiteral("03/03/01 02:05 PM ---");
const QString kMorning = QStringLiteral("03/03/01 09:05 AM ---");
}  // namespace

class TestPageFilter : public QObject {
  Q_OBJECT

 private slots:
  void alarmMasked_data();
  void alarmMasked();
};

void TestPageFilter::alarmMasked_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("mailMask");
  QTest::addColumn<QString>("strMask");
  QTest::addColumn<QString>("strAllow");
  QTest::addColumn<std::optional<bool>>("masked");

  const QString m = QStringLiteral("*4*14*");
  // The search is for a star followed by the number, here "*4", anywhere in the mask.
  QTest::newRow("#4 in *4*14*") << kLine + QLatin1String("#4 Gateway not responding") << m << "" << "" << Masked;
  QTest::newRow("#40 not in *4*14*") << kLine + QLatin1String("#40 x") << m << "" << "" << Open;
  // No closing star is required, so "*1" is found at the start of "*14" and masks type 1 as well.
  QTest::newRow("#1 found in *14") << kLine + QLatin1String("#1 x") << m << "" << "" << Masked;
  // The first number needs its own star: "4*14" contains "*14" but not "*4".
  QTest::newRow("no leading star") << kLine + QLatin1String("#4 x") << "4*14" << "" << "" << Open;
  QTest::newRow("empty mask") << kLine + QLatin1String("#4 x") << "" << "" << "" << Open;
  QTest::newRow("bare watchdog text") << "#4 Gateway not responding" << m << "" << "" << Masked;
  QTest::newRow("only the first #") << kLine + QLatin1String("#5 see #4") << m << "" << "" << Open;
  // Blanks go before the number is read, so "4 2" becomes 42 and not 4.
  QTest::newRow("blanks removed: # 4 2") << kLine + QLatin1String("# 4 2 x") << "*42*" << "" << "" << Masked;
  QTest::newRow("leading zeros dropped") << kLine + QLatin1String("#004 x") << "*4*" << "" << "" << Masked;
  // The number is written back without zeros as "*4", which "*04*" does not contain.
  QTest::newRow("zeros kept in mask do not match") << kLine + QLatin1String("#4 x") << "*04*" << "" << "" << Open;
  // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4.
  QTest::newRow("2.5 rounds to 2") << kLine + QLatin1String("#2.5") << "*2*" << "" << "" << Masked;
  QTest::newRow("3.5 rounds to 4") << kLine + QLatin1String("#3.5") << "*4*" << "" << "" << Masked;
  QTest::newRow("# without number is 0") << kLine + QLatin1String("#x") << "*0*" << "" << "" << Masked;
  QTest::newRow("32767 fits") << kLine + QLatin1String("#32767") << "*32767" << "" << "" << Masked;

  // Negative or missing number: masked by number.
  QTest::newRow("no #") << kLine + QLatin1String("Span 2 up") << "" << "" << "" << Masked;
  QTest::newRow("#-2") << kLine + QLatin1String("#-2 x") << "" << "" << "" << Masked;
  QTest::newRow("no # with allow entry") << kLine + QLatin1String("Span 2 up") << "" << "" << "Span" << Open;
  QTest::newRow("allow is case-sensitive") << kLine + QLatin1String("Span 2 up") << "" << "" << "span" << Masked;
  // "Span;" splits into "Span" and an empty entry, and an empty text is found in every line, so
  // everything is let through.
  QTest::newRow("allow trailing ; lets all through") << kLine + QLatin1String("Power") << "" << "" << "Span;"
                                                     << Open;
  QTest::newRow("allow ;; inner empty entry") << kLine + QLatin1String("#4") << m << "" << "a;;b" << Open;
  // Entries are not trimmed: the line ends in "Span" without the trailing blank, so " Span " is
  // not found.
  QTest::newRow("allow entries keep blanks") << kLine + QLatin1String("#4 Span") << m << "" << " Span " << Masked;
  QTest::newRow("allow second entry") << kLine + QLatin1String("#4 LOS") << m << "" << "AIS;LOS" << Open;
  // Once the number is masked only the allow list is asked; the entry in the mask list changes
  // nothing.
  QTest::newRow("mask list ignored when number masked") << kLine + QLatin1String("#4 LOS") << m << "LOS" << ""
                                                        << Masked;

  // Number not masked: the mask list decides.
  QTest::newRow("mask entry found") << kLine + QLatin1String("#5 LOS") << m << "LOS" << "" << Masked;
  QTest::newRow("mask entry absent") << kLine + QLatin1String("#5 AIS") << m << "LOS" << "" << Open;
  // The whole line is searched, stamp included, so "AM" masks every alarm of the morning.
  QTest::newRow("mask AM hits morning lines") << kMorning + QLatin1String("#5 x") << m << "AM" << "" << Masked;
  QTest::newRow("mask AM spares afternoon") << kLine + QLatin1String("#5 x") << m << "AM" << "" << Open;
  // The empty entry after "zz;" matches every line, here with the opposite effect to the allow
  // list: all are masked.
  QTest::newRow("mask trailing ; masks all") << kLine + QLatin1String("#5 x") << m << "zz;" << "" << Masked;
  QTest::newRow("allow list ignored when number open") << kLine + QLatin1String("#5 x") << m << "" << "x"
                                                       << Open;

  // The judgement fails above 16 bits.
  QTest::newRow("#32768") << kLine + QLatin1String("#32768") << m << "" << "" << Fails;
  // The allow list here would let any line through, yet the result is a failure: the range is
  // checked before the lists are asked.
  QTest::newRow("#99999999") << kLine + QLatin1String("#99999999 x") << m << "" << "Span;" << Fails;
  QTest::newRow("#-32769") << kLine + QLatin1String("#-32769") << m << "" << "" << Fails;
  QTest::newRow("#1e999") << kLine + QLatin1String("#1e999") << m << "" << "" << Fails;
  // The lowest 16-bit value is still judged, and being negative it is masked.
  QTest::newRow("#-32768 fits") << kLine + QLatin1String("#-32768") << m << "" << "" << Masked;
}

void TestPageFilter::alarmMasked() {
  QFETCH(QString, text);
  QFETCH(QString, mailMask);
  QFETCH(QString, strMask);
  QFETCH(QString, strAllow);
  QFETCH(std::optional<bool>, masked);
  // The masks are given by position: number mask, mask list, allow list. Swapping the last two
  // would turn masked alarms into open ones.
  QCOMPARE(AlarmMasked(text, PageMasks{mailMask, strMask, strAllow}), masked);
}

QTEST_APPLESS_MAIN(TestPageFilter)
#include "tst_pagefilter.moc"
