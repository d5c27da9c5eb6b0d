// Text from the relay is shown as plain text everywhere: markup sent in every
// message type reaches labels, lists, tool tips, window titles, combo boxes
// and text boxes of every window as the characters it is made of. Were it
// read as rich text, "<img src=file:///etc/passwd>" would make the window
// load a local file and "<b>x</b>" would show a bold x.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "common/LoopbackRelay.h"
#include "common/RecordingMonitor.h"
#include "summary/SummaryRequest.h"
#include "summary/SummaryWindows.h"

namespace {

constexpr int kWaitMs = RecordingMonitor::kWaitMs;

bool HasMarkup(const QString &text) {
  return text.contains(QLatin1String("<b>x</b>")) || text.contains(QLatin1String("<img "));
}

// Where a widget would read its text as markup, and what it holds.
QStringList RichTextHolders() {
  QStringList found;
  const auto where = [](const QWidget *w) {
    return QStringLiteral("%1 (%2 in %3)")
        .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()),
             w->window()->objectName());
  };
  for (QWidget *w : QApplication::allWidgets()) {
    if (HasMarkup(w->toolTip()) && Qt::mightBeRichText(w->toolTip()))
      found << where(w) + QStringLiteral(" tool tip: ") + w->toolTip();
    if (auto *label = qobject_cast<QLabel *>(w)) {
      if (HasMarkup(label->text()) && label->textFormat() != Qt::PlainText &&
          !(label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        found << where(w) + QStringLiteral(" label: ") + label->text();
    } else if (auto *edit = qobject_cast<QTextEdit *>(w)) {
      if (HasMarkup(edit->toHtml()) && !HasMarkup(edit->toPlainText()))
        found << where(w) + QStringLiteral(" text box read as markup");
    } else if (auto *list = qobject_cast<QListWidget *>(w)) {
      for (int i = 0; i < list->count(); ++i) {
        const QString tip = list->item(i)->toolTip();
        if (HasMarkup(tip) && Qt::mightBeRichText(tip))
          found << where(w) + QStringLiteral(" item tool tip: ") + tip;
      }
    }
  }
  return found;
}

// Every place that holds the markup as text, whatever its format.
int MarkupShown() {
  int shown = 0;
  for (QWidget *w : QApplication::allWidgets()) {
    if (HasMarkup(w->windowTitle()) && w->isWindow()) ++shown;
    if (auto *label = qobject_cast<QLabel *>(w); label && HasMarkup(label->text())) ++shown;
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w); edit && HasMarkup(edit->toPlainText()))
      ++shown;
    if (auto *list = qobject_cast<QListWidget *>(w))
      for (int i = 0; i < list->count(); ++i) shown += HasMarkup(list->item(i)->text());
    if (auto *combo = qobject_cast<QComboBox *>(w))
      for (int i = 0; i < combo->count(); ++i) shown += HasMarkup(combo->itemText(i));
  }
  return shown;
}

}  // namespace

class TestOutsideText : public QObject {
  Q_OBJECT

 private slots:
  void markupIsShownAsText_data();
  void markupIsShownAsText();
};

void TestOutsideText::markupIsShownAsText_data() {
  QTest::addColumn<QByteArray>("markup");
  QTest::newRow("image") << QByteArray("<img src=file:///etc/passwd>");
  QTest::newRow("bold") << QByteArray("<b>x</b>");
}

void TestOutsideText::markupIsShownAsText() {
  QFETCH(QByteArray, markup);
  LoopbackRelay relay;
  QVERIFY(relay.listen());
  RecordingMonitor m(relay.port());
  m.settings.WindowTitle = QString::fromLatin1("Site " + markup);
  m.start();
  QTRY_VERIFY_WITH_TIMEOUT(relay.connected() && m.s().state().StartupDone, kWaitMs);

  // Every window the relay's texts reach, open.
  m.w().ShowDebug->trigger();
  m.w().CallDet->trigger();
  m.w().MegBst->trigger();

  // The markup in every message type, in the fields that carry text.
  const QByteArray x = markup;
  const QList<QByteArray> messages = {
      "S" + x + ",0," + x + "," + x + ",10000000,up ,up ," + x + ",",
      "t101,7,2,0,0",
      "t102,7,10,1,1",
      "c101 -> " + x + " G.711u 00:01:23 connected " + x,
      "c102 " + x,
      "A#4 " + x + " temperature",
      "A" + x,
      "I" + x,
      "G00 01 3 14 23 " + x + ",0,5,1000,200,1000,200,0",
      "G" + x + "," + x + "," + x,
      "T" + x,
      "C" + x,
      "D" + x,
      "+" + x,
      "-" + x,
      "W" + x,
      "p7," + x + ",12",
      "g0," + x + ",1,2,3,4",
      "@" + x + ": " + x,
      "!" + x + " (tcp 127.0.0.1:5000)\r\n" + x,
      "V" + x,
      "E" + x,
      "M" + x,
      "N" + x,
      x,
  };
  relay.send(messages);
  QVERIFY(m.waitLogged(messages));
  QCOMPARE(Without(m.logged()), messages);
  QVERIFY(m.answers());

  // The summary request lists the peers; a live summary shows its caption.
  SummaryWindows &summaries = m.s().summaries();
  summaries.runRequest = [&x](SummaryRequest &dialog) {
    dialog.DetectedPeers->setEditText(QString::fromLatin1(x));
    dialog.OK_Button->click();
  };
  m.w().Summary24->trigger();
  relay.send({"g1,50,60,70,80,90"});
  QVERIFY(m.waitLogged({"g1,50,60,70,80,90"}));

  QVERIFY2(MarkupShown() >= 5, qPrintable(QString::number(MarkupShown())));
  const QStringList rich = RichTextHolders();
  QVERIFY2(rich.isEmpty(), qPrintable(rich.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
