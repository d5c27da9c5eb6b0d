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
#include "main_window/MonitorWidgets.h"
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
  QTest::addColumn<QString>("kept");  // what stays readable
  QTest::addColumn<QRect>("designed");
  QTest::addColumn<QString>("tip");
  const QRect clock(8455, 15, 1985, 180);  // on the status tab, below its strip
  const QRect bandwidth(4905, 270, 525, 195);
  const QString clockTip = QStringLiteral("Vantix local time");
  const QString bandwidthTip = QStringLiteral("Full Duplex bandwidth in KHz");
  QTest::newRow("gateway clock: the time of day stays") << "BoxClock"
                                                        << "11:51:13.779 UTC Tue Dec 15 2026"
                                                        << "11:51:13.779" << clock << clockTip;
  QTest::newRow("short clock, whole") << "BoxClock"
                                      << "11:51:13"
                                      << "11:51:13" << clock << clockTip;
  QTest::newRow("bandwidth of five digits, clear of its caption")
      << "InterfaceBW"
      << " 10000"
      << "10000" << bandwidth << bandwidthTip;
  QTest::newRow("bandwidth as designed") << "InterfaceBW"
                                         << "10"
                                         << "10" << bandwidth << bandwidthTip;
  QTest::newRow("bandwidth beyond any font: its start stays") << "InterfaceBW"
                                                              << " 1234567890123456789012345"
                                                              << "123" << bandwidth << bandwidthTip;
}

void TestFittingLabel::relayTexts() {
  QFETCH(QString, label);
  QFETCH(QString, text);
  QFETCH(QString, kept);
  QFETCH(QRect, designed);
  QFETCH(QString, tip);
  Settings settings;
  ScriptedDialogs dialogs;
  MonitorMain w(settings, dialogs);
  w.EndProgram = [](int) {};
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  auto *l = w.findChild<QLabel *>(label);
  QVERIFY(l != nullptr);
  const QRect before = l->geometry();
  l->setText(text);
  l->show();
  QCOMPARE(l->text(), text);  // the caption itself stays what the relay sent
  QCOMPARE(l->geometry(), before);
  if (label == u"InterfaceBW") QCOMPARE(GeometryTwips(l), designed);

  // What is shown fits the label and keeps the telling part.
  auto *fitting = qobject_cast<FittingLabel *>(l);
  QVERIFY(fitting != nullptr);
  const FittingLabel::Shown shown = fitting->shown();
  QVERIFY(l->contentsRect().contains(shown.room));

  // The text never prints over the caption "BW :" on the label's left: it
  // stays clear of the caption's text, or hides the caption's end.
  const QLabel *caption = w.Label9;
  int clearOf = 0;
  if (label == u"InterfaceBW")
    clearOf = caption->x() + caption->contentsRect().left() +
              QFontMetrics(caption->font()).horizontalAdvance(caption->text()) - l->x();
  if (!shown.opaque) {
    QVERIFY(shown.room.left() >= clearOf);
    QVERIFY2(firstInkColumn(l->grab().toImage()) >= clearOf * l->devicePixelRatioF(),
             "the text runs into its caption");
  }
  QVERIFY2(QFontMetrics(shown.font).horizontalAdvance(shown.text) <= shown.room.width(),
           qPrintable(shown.text));
  QVERIFY2(shown.text.trimmed().startsWith(kept), qPrintable(shown.text));
  QVERIFY(shown.font.pointSizeF() >= FittingLabel::kSmallestPoints);
  const bool whole = shown.text == text && shown.font == l->font();
  QCOMPARE(shown.whole, whole);

  // The tool tip: the label's own, and the whole text below it when the
  // label shows less.
  const QString expectedTip = whole ? tip : tip + QLatin1Char('\n') + text;
  QCOMPARE(fitting->toolTipShown(), expectedTip);
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), l->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(l, &help);
  QTRY_VERIFY(QToolTip::isVisible());
  QVERIFY2(QToolTip::text().contains(tip), qPrintable(QToolTip::text()));
  QCOMPARE(QToolTip::text().contains(text), !whole);
  QToolTip::hideText();
}

QTEST_MAIN(TestFittingLabel)
#include "tst_fittinglabel.moc"
