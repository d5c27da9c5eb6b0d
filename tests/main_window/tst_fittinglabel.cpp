// Relay texts in labels too small for them, on the main window as built: the
// gateway clock keeps its time of day, the bandwidth keeps its whole figure
// clear of its caption "BW :", the whole text is in the tool tip, and the
// labels keep their designed geometry.

#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolTip>

#include "app/Settings.h"
#include "main_window/FittingLabel.h"
#include "main_window/MonitorMain.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"

namespace {

// The screen's own resolution, so that fonts and twips agree as on a desk.
constexpr int kDpi = 96;

// Columns of an image that hold anything but its top-left pixel's colour.
int firstInkColumn(const QImage &image) {
  const QRgb background = image.pixel(0, 0);
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixel(x, y) != background) return x;
  return image.width();
}

}  // namespace

class TestFittingLabel : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(kDpi); }
  void relayTexts_data();
  void relayTexts();
};

void TestFittingLabel::relayTexts_data() {
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("kept");    // what stays readable
  QTest::addColumn<bool>("shortened");  // shown in part or smaller
  const QString clock = QStringLiteral("BoxClock");
  const QString bandwidth = QStringLiteral("InterfaceBW");
  QTest::newRow("gateway clock: the time of day stays")
      << clock << "11:51:13.779 UTC Tue Dec 15 2026"
      << "11:51:13.779" << true;
  QTest::newRow("short clock, whole") << clock << "11:51:13"
                                      << "11:51:13" << false;
  QTest::newRow("bandwidth of five digits, never over its caption") << bandwidth << " 10000"
                                                                    << "10000" << true;
  QTest::newRow("bandwidth of five digits, no blanks") << bandwidth << "40000"
                                                       << "40000" << true;
  QTest::newRow("bandwidth of four digits") << bandwidth << "4000"
                                            << "4000" << true;
  QTest::newRow("bandwidth of six digits: its start stays") << bandwidth << " 100000"
                                                            << "100000" << true;
  QTest::newRow("bandwidth as designed") << bandwidth << "10"
                                         << "10" << false;
  QTest::newRow("bandwidth beyond any font: its start stays")
      << bandwidth << " 1234567890123456789012345"
      << "123" << true;
}

void TestFittingLabel::relayTexts() {
  QFETCH(QString, label);
  QFETCH(QString, text);
  QFETCH(QString, kept);
  QFETCH(bool, shortened);
  Settings settings;
  ScriptedDialogs dialogs;
  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [](int) {};
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  auto *l = w.findChild<QLabel *>(label);
  QVERIFY(l != nullptr);
  const QString tip = l->toolTip();
  const QRect before = l->geometry();
  l->setText(text);
  l->show();
  QCOMPARE(l->text(), text);  // the caption itself stays what the relay sent
  QCOMPARE(l->geometry(), before);
  QCOMPARE(l->toolTip(), tip);

  // The pointer on it brings up its own tool tip, and the whole text below
  // it when the label shows less.
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), l->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(l, &help);
  QTRY_VERIFY(QToolTip::isVisible());
  QVERIFY2(QToolTip::text().contains(tip), qPrintable(QToolTip::text()));
  QCOMPARE(QToolTip::text().contains(text), shortened);
  QToolTip::hideText();

  // What is shown fits the label and keeps the telling part.
  auto *fitting = qobject_cast<FittingLabel *>(l);
  QVERIFY(fitting != nullptr);
  const FittingLabel::Shown shown = fitting->shown();
  QVERIFY(l->contentsRect().contains(shown.room));
  QVERIFY2(QFontMetrics(shown.font).horizontalAdvance(shown.text) <= shown.room.width(),
           qPrintable(shown.text));
  QVERIFY2(shown.text.trimmed().startsWith(kept), qPrintable(shown.text));
  QVERIFY(shown.font.pointSizeF() >= FittingLabel::kSmallestPoints);
  QCOMPARE(shown.whole, !shortened);
  QCOMPARE(shown.whole, shown.text == text && shown.font == l->font());
  QCOMPARE(fitting->toolTipShown(), shortened ? tip + QLatin1Char('\n') + text : tip);

  // The text never prints over the caption "BW :" on the label's left, nor
  // hides any of it: it stays clear of the caption's text.
  if (label == u"InterfaceBW") {
    const QLabel *caption = w.Label9;
    const int clearOf = caption->x() + caption->contentsRect().left() +
                        QFontMetrics(caption->font()).horizontalAdvance(caption->text()) - l->x();
    QVERIFY(shown.room.left() >= clearOf);
    QVERIFY2(firstInkColumn(l->grab().toImage()) >= clearOf * l->devicePixelRatioF(),
             "the text runs into its caption");
  }
}

QTEST_MAIN(TestFittingLabel)
#include "tst_fittinglabel.moc"
