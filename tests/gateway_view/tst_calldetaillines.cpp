// The painted lines of a call detail window against read-only line edits
// set up as the window's lines once were, the yardstick of their look and
// their selection: every pixel of the lines' area, for texts long and short,
// every colour pair, selected text and the focused line; the same text
// selected by the same mouse gestures, copied by the same keys.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <array>
#include <memory>

#include "gateway_view/CallDetail.h"
#include "gateway_view/CallDetailLines.h"
#include "gateway_view/CallDetailWindows.h"
#include "gateway_view/ChannelTable.h"
#include "gateway_view/LinePanelStyle.h"
#include "platform/Twips.h"

namespace {

// Where the window's lines were placed, in twips.
constexpr int kLineLeft = 255 + 60;
constexpr int kLineTop = 60;

// A line edit per line, as the window made them: read-only, in the lines'
// style, coloured through its palette, its text shown from the start.
class LineEditLines {
 public:
  explicit LineEditLines(const CallDetail &detail) {
    window.resize(detail.size());
    for (int n = 1; n <= CallDetailPage::kLines; ++n) {
      auto *line = new QLineEdit(&window);
      line->setReadOnly(true);
      line->setGeometry(Twips::toPx(QRect(kLineLeft, kLineTop + (n - 1) * CallDetail::kLinePitch,
                                          CallDetail::kLineWidth, CallDetail::kLineHeight)));
      line->setStyle(detail.lineStyle());
      line->hide();
      edits[size_t(n - 1)] = line;
    }
  }

  QLineEdit *edit(int n) const { return edits[size_t(n - 1)]; }

  // Shows what the window's line n shows.
  void take(const CallDetail &detail) {
    for (int n = 1; n <= CallDetailPage::kLines; ++n) {
      const CallInfoLine *from = detail.CallInfoCh(n);
      QLineEdit *line = edit(n);
      line->setText(from->text());
      line->setCursorPosition(0);
      QPalette p = line->palette();
      p.setColor(QPalette::Base, QColor(static_cast<QRgb>(from->colours().back.rgb)));
      p.setColor(QPalette::Window, QColor(static_cast<QRgb>(from->colours().back.rgb)));
      p.setColor(QPalette::Text, QColor(static_cast<QRgb>(from->colours().text.rgb)));
      line->setPalette(p);
      line->setVisible(from->isVisibleTo(&detail));
    }
  }

  QWidget window;
  std::array<QLineEdit *, CallDetailPage::kLines> edits{};
};

struct Fixture {
  double groupColor = 3.0;
  QString title = QStringLiteral("Site");
  qint16 gblCallDetCnt = 0;
  ChannelTable table{groupColor};
  QWidget main;
  CallDetailWindows windows{table, title, &main, gblCallDetCnt};

  // DS0 n of span 1 in `state` with the call text `text` (none when empty).
  void line(int n, int state, const QString &text) {
    table.channelStatus(QByteArray::number(100 + n) + ",7," + QByteArray::number(state) + ",0,0");
    if (!text.isEmpty()) table.callInformation(QByteArray::number(100 + n) + ' ' + text.toUtf8());
  }
};

// Pixels that differ, as "x,y: got want" for the first few.
QString differences(const QImage &got, const QImage &want) {
  if (got.size() != want.size()) return QStringLiteral("sizes differ");
  QStringList out;
  int count = 0;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      if (got.pixel(x, y) != want.pixel(x, y) && ++count <= 8)
        out << QStringLiteral("%1,%2: %3 %4")
                   .arg(x)
                   .arg(y)
                   .arg(got.pixel(x, y), 8, 16, QLatin1Char('0'))
                   .arg(want.pixel(x, y), 8, 16, QLatin1Char('0'));
  if (count == 0) return QString();
  return QStringLiteral("%1 pixels differ: ").arg(count) + out.join(QStringLiteral("; "));
}

QImage grabLines(QWidget &window, const QRect &area) {
  return window.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

struct Content {
  int state;
  QString text;
};

// A mouse gesture on line 2: a drag from one x to another (the same x for
// a click), or a double click.
struct Gesture {
  int fromX, toX;
  bool doubleClick = false;
  int toLine = 2;  // where the drag ends
};

}  // namespace

Q_DECLARE_METATYPE(Gesture)

class TestCallDetailLines : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(96); }
  void looksAsLineEdits_data();
  void looksAsLineEdits();
  void selectsAsLineEdits_data();
  void selectsAsLineEdits();
  void copyKeysAndMenu();
  void betweenLinesIsTheWindow();
  void linesAreReadAloud();
};

void TestCallDetailLines::looksAsLineEdits_data() {
  QTest::addColumn<QList<Content>>("lines");
  QTest::addColumn<int>("selectedLine");  // 0 for none
  QTest::addColumn<int>("selStart");
  QTest::addColumn<int>("selLength");
  QTest::addColumn<int>("focusLine");  // 0 for none

  const QString call = QStringLiteral("-> 10.0.0.2 G.711u 00:01:02");
  QList<Content> everyColour;
  for (int state = 0; state < 8; ++state) everyColour << Content{state, call};
  // Further colours the states give: 10 and 11 are other busy states.
  everyColour << Content{10, call} << Content{11, call} << Content{9, call} << Content{12, call};
  QString longText = QStringLiteral("-> 10.0.0.2 ");
  while (longText.size() < 200) longText += QStringLiteral("long call text Wjgy| ");
  const QList<Content> texts{
      {2, QStringLiteral("G")},
      {0, longText},
      {3, QString()},
      {1, QStringLiteral("jjj tabs\tand\x01controls")},
      {4, QStringLiteral("Grüße aus Köln, ÄÖÜ ß")},
      {5, QStringLiteral("     leading and trailing spaces     ")},
      {2, QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW")}};
  QTest::newRow("every colour pair") << everyColour << 0 << 0 << 0 << 0;
  QTest::newRow("texts long and short") << texts << 0 << 0 << 0 << 0;
  QTest::newRow("one line") << QList<Content>{{2, call}} << 0 << 0 << 0 << 0;
  QTest::newRow("selected text") << everyColour << 2 << 4 << 9 << 0;
  QTest::newRow("selected on a dark line") << everyColour << 1 << 0 << 12 << 0;
  QTest::newRow("selected into a long text's hidden end") << texts << 2 << 30 << 150 << 0;
  QTest::newRow("focus on the first line") << everyColour << 0 << 0 << 0 << 1;
  QTest::newRow("focus on a later line") << texts << 0 << 0 << 0 << 5;
  QTest::newRow("focus and a selection") << everyColour << 3 << 2 << 6 << 3;
}

void TestCallDetailLines::looksAsLineEdits() {
  QFETCH(QList<Content>, lines);
  QFETCH(int, selectedLine);
  QFETCH(int, selStart);
  QFETCH(int, selLength);
  QFETCH(int, focusLine);
  Fixture f;
  for (int n = 1; n <= lines.size(); ++n) f.line(n, lines[n - 1].state, lines[n - 1].text);
  CallDetail *w = f.windows.Open();
  w->InitPage();
  LineEditLines old(*w);
  old.take(*w);
  const QRect area = w->lines()->geometry();

  if (focusLine != 0) {
    old.window.show();
    old.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&old.window));
    old.edit(focusLine)->setFocus(Qt::OtherFocusReason);
    QVERIFY(old.edit(focusLine)->hasFocus());
  }
  if (selectedLine != 0) old.edit(selectedLine)->setSelection(selStart, selLength);
  const QImage want = grabLines(old.window, area);
  old.window.hide();

  if (focusLine != 0) {
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->lines()->setCurrentLine(focusLine);
    w->lines()->setFocus(Qt::OtherFocusReason);
    QVERIFY(w->lines()->hasFocus());
  }
  if (selectedLine != 0) w->lines()->select(selectedLine, selStart, selLength);
  const QImage got = grabLines(*w, area);
  QString diff = differences(got, want);
  if (!diff.isEmpty()) {
    // Both pictures are kept for a look at what differs.
    const QString stem = QDir::temp().filePath(QStringLiteral("calldetaillines-"));
    got.save(stem + QStringLiteral("got.png"));
    want.save(stem + QStringLiteral("want.png"));
    diff += QStringLiteral(" (pictures in ") + stem + QStringLiteral("got.png and want.png)");
  }
  QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestCallDetailLines::selectsAsLineEdits_data() {
  QTest::addColumn<Gesture>("gesture");
  QTest::newRow("drag right") << Gesture{30, 140};
  QTest::newRow("drag left") << Gesture{160, 45};
  QTest::newRow("drag from before the text") << Gesture{1, 60};
  QTest::newRow("drag past the text's end") << Gesture{50, 560};
  QTest::newRow("click only") << Gesture{70, 70};
  QTest::newRow("drag down out of the line") << Gesture{40, 120, false, 5};
  QTest::newRow("double click on a word") << Gesture{80, 80, true};
  QTest::newRow("double click on a space") << Gesture{0, 0, true};  // x worked out below
}

void TestCallDetailLines::selectsAsLineEdits() {
  QFETCH(Gesture, gesture);
  Fixture f;
  for (int n = 1; n <= 6; ++n) f.line(n, 2, QStringLiteral("-> 10.0.0.2 busy call text %1").arg(n));
  CallDetail *w = f.windows.Open();
  w->InitPage();
  LineEditLines old(*w);
  old.take(*w);
  old.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&old.window));
  QVERIFY(QTest::qWaitForWindowExposed(w));
  if (gesture.doubleClick && gesture.fromX == 0) {
    // The middle of the space after "102".
    const QFontMetrics fm = old.edit(2)->fontMetrics();
    gesture.fromX = gesture.toX = 3 + fm.horizontalAdvance(QStringLiteral("102")) +
                                  fm.horizontalAdvance(QLatin1Char(' ')) / 2;
  }

  const auto act = [&gesture](QWidget *on, const QPoint &origin, const QPoint &end) {
    const QPoint from = origin + QPoint(gesture.fromX, 8);
    if (gesture.doubleClick) {
      QTest::mouseDClick(on, Qt::LeftButton, {}, from);
      return;
    }
    QTest::mousePress(on, Qt::LeftButton, {}, from);
    QTest::mouseMove(on, end + QPoint(gesture.toX, 8));
    QTest::mouseRelease(on, Qt::LeftButton, {}, end + QPoint(gesture.toX, 8));
  };
  QLineEdit *edit = old.edit(2);
  const QPoint below = old.edit(gesture.toLine)->pos() - edit->pos();
  act(edit, QPoint(), below);
  const QPoint line2 = w->lines()->lineRect(2).topLeft();
  act(w->lines(), line2, w->lines()->lineRect(gesture.toLine).topLeft());

  QCOMPARE(w->lines()->selectedText(), edit->selectedText());
  QCOMPARE(w->lines()->hasSelectedText(), edit->hasSelectedText());
}

void TestCallDetailLines::copyKeysAndMenu() {
  Fixture f;
  for (int n = 1; n <= 3; ++n) f.line(n, 2, QStringLiteral("-> 10.0.0.2 call %1").arg(n));
  CallDetail *w = f.windows.Open();
  w->InitPage();
  CallDetailLines *lines = w->lines();
  QVERIFY(QTest::qWaitForWindowActive(w));
  lines->setFocus(Qt::OtherFocusReason);
  QClipboard *clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("before"));

  // Nothing selected: the copy key leaves the clipboard as it was.
  QTest::keySequence(lines, QKeySequence::Copy);
  QCOMPARE(clipboard->text(), QStringLiteral("before"));

  lines->select(2, 3, 8);
  QTest::keySequence(lines, QKeySequence::Copy);
  QCOMPARE(clipboard->text(), QStringLiteral(" -> 10.0"));

  // Select All takes the current line whole; the menu's Copy copies it.
  lines->setCurrentLine(3);
  QTest::keySequence(lines, QKeySequence::SelectAll);
  QCOMPARE(lines->selectedText(), QStringLiteral("103 -> 10.0.0.2 call 3"));
  std::unique_ptr<QMenu> menu(lines->createStandardContextMenu(lines->lineRect(3).center()));
  const QList<QAction *> items = menu->actions();
  QCOMPARE(items.size(), 3);
  QVERIFY(items[0]->isEnabled());
  items[0]->trigger();
  QCOMPARE(clipboard->text(), QStringLiteral("103 -> 10.0.0.2 call 3"));

  // A new text on the line ends its selection, as a line edit's did.
  f.line(3, 2, QStringLiteral("-> 10.0.0.2 call 3 changed"));
  w->InitPage();
  QVERIFY(!lines->hasSelectedText());
  menu.reset(lines->createStandardContextMenu(lines->lineRect(3).center()));
  QVERIFY(!menu->actions()[0]->isEnabled());

  // Tab goes from line to line, taking each whole.
  lines->setCurrentLine(1);
  QTest::keyClick(lines, Qt::Key_Tab);
  QCOMPARE(lines->currentLine(), 2);
  QCOMPARE(lines->selectedText(), QStringLiteral("102 -> 10.0.0.2 call 2"));
  QTest::keyClick(lines, Qt::Key_Backtab);
  QCOMPARE(lines->currentLine(), 1);
  QTest::keyClick(lines, Qt::Key_Tab);
  QTest::keyClick(lines, Qt::Key_Tab);
  QCOMPARE(lines->currentLine(), 3);
  // Nothing else in the window takes the focus: round to the first line.
  QCOMPARE(w->VScroll1->focusPolicy(), Qt::NoFocus);
  QTest::keyClick(lines, Qt::Key_Tab);
  QCOMPARE(lines->currentLine(), 1);
  QCOMPARE(lines->selectedText(), QStringLiteral("101 -> 10.0.0.2 call 1"));
}

void TestCallDetailLines::betweenLinesIsTheWindow() {
  Fixture f;
  f.line(1, 2, QStringLiteral("-> 10.0.0.1 a"));
  f.line(3, 2, QStringLiteral("-> 10.0.0.3 c"));
  CallDetail *w = f.windows.Open();
  w->InitPage();
  CallDetailLines *lines = w->lines();
  const QRect first = lines->lineRect(1);
  QCOMPARE(lines->lineAt(first.topLeft()), 1);
  QCOMPARE(lines->lineAt(first.bottomRight()), 1);
  QCOMPARE(lines->lineAt(first.bottomLeft() + QPoint(0, 1)), 0);  // the gap below it
  QCOMPARE(lines->lineAt(lines->lineRect(2).center()), 0);        // a line not shown
  QCOMPARE(lines->lineAt(lines->lineRect(3).center()), 3);

  // A right click between the lines reaches the window.
  struct MenuSeen : QObject {
    int seen = 0;
    bool eventFilter(QObject *, QEvent *e) override {
      if (e->type() == QEvent::ContextMenu) ++seen;
      return false;
    }
  } window;
  w->installEventFilter(&window);
  lines->setContextMenuPolicy(Qt::CustomContextMenu);
  int asked = 0;
  connect(lines, &QWidget::customContextMenuRequested, lines, [&asked] { ++asked; });
  const QPoint gap = first.bottomLeft() + QPoint(20, 2);
  QContextMenuEvent between(QContextMenuEvent::Mouse, gap, lines->mapToGlobal(gap));
  QApplication::sendEvent(lines, &between);
  QCOMPARE(asked, 0);
  QCOMPARE(window.seen, 1);
  QContextMenuEvent onLine(QContextMenuEvent::Mouse, first.center(),
                           lines->mapToGlobal(first.center()));
  QApplication::sendEvent(lines, &onLine);
  QCOMPARE(asked, 1);
  QCOMPARE(window.seen, 1);
}

void TestCallDetailLines::linesAreReadAloud() {
  Fixture f;
  f.line(1, 2, QStringLiteral("-> 10.0.0.1 first"));
  f.line(3, 1, QStringLiteral("-> 10.0.0.3 third"));
  CallDetail *w = f.windows.Open();
  w->InitPage();
  QVERIFY(QTest::qWaitForWindowExposed(w));
  QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w->lines());
  QVERIFY(list != nullptr);
  QCOMPARE(list->role(), QAccessible::List);
  QCOMPARE(list->childCount(), CallDetailPage::kLines);
  QAccessibleInterface *first = list->child(0);
  QAccessibleInterface *third = list->child(2);
  QVERIFY(first != nullptr && third != nullptr);
  QCOMPARE(first->text(QAccessible::Value), QStringLiteral("101 -> 10.0.0.1 first"));
  QCOMPARE(third->text(QAccessible::Name), QStringLiteral("103 -> 10.0.0.3 third"));
  QVERIFY(first->state().readOnly);
  QVERIFY(!first->state().invisible);
  QVERIFY(list->child(1)->state().invisible);  // DS0 2 has no cell
  QCOMPARE(list->indexOfChild(third), 2);
  QCOMPARE(third->parent(), list);
  QCOMPARE(list->childAt(third->rect().center().x(), third->rect().center().y()), third);
  QCOMPARE(list->child(1)->rect().size(), w->CallInfoCh(2)->geometry().size());

  // The same child follows its line's new text.
  f.line(3, 1, QStringLiteral("-> 10.0.0.3 changed"));
  w->InitPage();
  QCOMPARE(list->child(2), third);
  QCOMPARE(third->text(QAccessible::Value), QStringLiteral("103 -> 10.0.0.3 changed"));
}

QTEST_MAIN(TestCallDetailLines)
#include "tst_calldetaillines.moc"
