// The debug information window: caption, placement, separators from the
// View menu, "To File" with its save dialog, Clear, Hide, Ctrl copy and the
// resize rule. Every dialog a test opens is answered by its script.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "tools/DebugInfo.h"

namespace {

// Questions of one kind asked so far: the text, or for a file dialog its
// start path.
QStringList asked(const ScriptedDialogs &dialogs, ScriptedDialogs::Kind kind) {
  // The order of asking is kept, so a test can compare the whole list at once, as
  // cancelAfterAChoiceKeepsThatFile does with "*.dbg" followed by the chosen path.
  QStringList found;
  for (const ScriptedDialogs::Question &q : dialogs.asked())
    if (q.kind == kind) found << (kind == ScriptedDialogs::Kind::SaveFile ? q.extra : q.text);
  return found;
}

QByteArray readAll(const QString &path) {
  QFile file(path);
  // The marker lets a row tell a file that was never created from one that is there but empty,
  // which would give an empty array.
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

// What the text box shows for a collected text: one line per CR LF.
QString shown(QString collected) {
  // Good only for texts without a lone CR or LF of their own. followsInBatches has such texts and
  // therefore compares with a second text box instead.
  return collected.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Stands in the answer column for a cancelled dialog; toFile turns it into std::nullopt and then
// has no file to read back.
const QString kCancel = QStringLiteral("<cancel>");

QString L(const char *text) { return QString::fromLatin1(text); }
QStringList texts(std::initializer_list<const char *> list) {
  QStringList all;
  for (const char *text : list) all << L(text);
  return all;
}

}  // namespace

// Each test builds its own DebugInfo on the shared main_ and answers_. The reasons ScriptedDialogs
// hands to its failure handler gather in unscripted_, and the tests that compare it with an empty
// list fail on any of them.
class TestDebugInfo : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void caption_data();
  void caption();
  void collectsWhileHiddenAndShowsOnShow();
  void visibleWindowFollowsTexts();
  void followsInBatches_data();
  void followsInBatches();
  void separatorFromViewMenu();
  void toFile_data();
  void toFile();
  void cancelAfterAChoiceKeepsThatFile();
  void writeFailureTurnsToFileOff();
  void clearEmptiesTheBox();
  void hideEmitsForTheMainWindow();
  void ctrlCopiesSelection_data();
  void ctrlCopiesSelection();
  void placedAgainstMainWindow();
  void placedAgainOnActivation_data();
  void placedAgainOnActivation();
  void resizeRule_data();
  void resizeRule();

 private:
  ScriptedDialogs answers_;
  QStringList unscripted_;
  QWidget main_;
};

// Qt Test calls this before each test and again before each data row, so neither unused answers
// nor recorded questions carry over from one row to the next.
void TestDebugInfo::init() {
  answers_ = ScriptedDialogs();
  unscripted_.clear();
  // Set after the assignment above, which puts the state of a fresh object in place of the old
  // one.
  answers_.setFailureHandler([this](const QString &why) { unscripted_ << why; });
  main_.setWindowTitle(QStringLiteral("Site A Gateway1"));
}

// The expected captions are "Debug Information " plus what is left of the main caption after as
// many characters as the site title has. "Site A Gateway1" less 6 characters leaves " Gateway1",
// hence the two spaces; "Site" has fewer than 6, so nothing is left; an empty title cuts nothing
// and "Lookout" stays whole.
void TestDebugInfo::caption_data() {
  QTest::addColumn<QString>("mainCaption");
  QTest::addColumn<QString>("windowTitle");
  QTest::addColumn<QString>("expected");
  QTest::newRow("gateway name reported")
      << QStringLiteral("Site A Gateway1") << QStringLiteral("Site A")
      << QStringLiteral("Debug Information  Gateway1");
  QTest::newRow("caption is the site title") << QStringLiteral("Site A") << QStringLiteral("Site A")
                                             << QStringLiteral("Debug Information ");
  QTest::newRow("caption shorter than the title")
      << QStringLiteral("Site") << QStringLiteral("Site A") << QStringLiteral("Debug Information ");
  QTest::newRow("no site title") << QStringLiteral("Lookout") << QString()
                                 << QStringLiteral("Debug Information Lookout");
}

void TestDebugInfo::caption() {
  QFETCH(QString, mainCaption);
  QFETCH(QString, windowTitle);
  QFETCH(QString, expected);
  QWidget main;
  main.setWindowTitle(mainCaption);
  DebugInfo debug(&main, windowTitle, answers_);
  QCOMPARE(debug.windowTitle(), expected);
  // Qt lets the default title bar buttons be chosen one by one only with CustomizeWindowHint, so
  // the missing close button depends on this flag.
  QVERIFY(debug.windowFlags().testFlag(Qt::CustomizeWindowHint));
  QVERIFY(!debug.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

void TestDebugInfo::collectsWhileHiddenAndShowsOnShow() {
  DebugInfo debug(&main_, QStringLiteral("Site A"), answers_);
  for (int i = 0; i < 2000; ++i) debug.DebugPrint(QStringLiteral("text %1").arg(i));
  QVERIFY(!debug.isVisible());
  // The limit counts characters, not texts. The newest texts take 11 characters each with CR LF,
  // so 454 of them fill 4994 and the last 6 are the start of an older one, "text 1".
  QCOMPARE(debug.collectedText().size(), 5000);
  QVERIFY(debug.collectedText().startsWith(QLatin1String("text 1999\r\ntext 1998\r\n")));

  debug.show();
  // Compared without waiting: show() itself has to bring the box up to date with what was
  // collected while hidden.
  QCOMPARE(debug.DebugText->toPlainText(), shown(debug.collectedText()));
  QCOMPARE(unscripted_, QStringList());
}

void TestDebugInfo::visibleWindowFollowsTexts() {
  DebugInfo debug(&main_, QStringLiteral("Site A"), answers_);
  debug.show();
  debug.DebugPrint(QStringLiteral("first"));
  // A single text after a quiet time is in the box at once, while the burst below may be gathered
  // into a later redraw and so is waited for.
  QCOMPARE(debug.DebugText->toPlainText(), QStringLiteral("first\n"));
  for (int i = 0; i < 50; ++i) debug.DebugPrint(QStringLiteral("burst %1").arg(i));
  QTRY_COMPARE(debug.DebugText->toPlainText(), shown(debug.collectedText()));
  QVERIFY(debug.DebugText->toPlainText().startsWith(QLatin1String("burst 49\n")));
}

// The box shown, a burst of texts arrives; the box must then hold what a
// box given the whole collected text holds, and, where the burst and the
// cut leave part of what it showed, keep that part instead of redrawing
// all of it.
void TestDebugInfo::followsInBatches_data() {
  QTest::addColumn<bool>("tabs");
  QTest::addColumn<QStringList>("before");
  // Typed into the Size box once the old texts are shown. It limits the collected characters, and
  // a CR LF counts as two.
  QTest::addColumn<QString>("sizeAfter");
  QTest::addColumn<QStringList>("burst");
  QTest::addColumn<bool>("keepsShown");

  // Seven characters a text with its CR LF.
  const QStringList olds = texts({"old 1", "old 2", "old 3", "old 4", "old 5", "old 6"});
  // Three new texts take 21 of the 49 characters, and the 28 left hold exactly four old texts.
  QTest::newRow("new lines, cut at a line break")
      << false << olds << L("49") << texts({"new 1", "new 2", "new 3"}) << true;
  // Two new texts leave 34 characters: four old texts (28), then "old 2" and its CR without the
  // LF. The box must still show that lone CR as a line break.
  QTest::newRow("cut between CR and LF")
      << false << olds << L("48") << texts({"new 1", "new 2"}) << true;
  // Here 26 characters are left for old texts: three whole ones (21) and then "old 3" without its
  // CR LF.
  QTest::newRow("cut inside a text")
      << false << olds << L("40") << texts({"new 1", "new 2"}) << true;
  // A tab is one character, so a text takes 6: two new ones use 12 of 30 and three whole old ones
  // fit in the other 18.
  QTest::newRow("tabs") << true << olds << L("30") << texts({"new 1", "new 2"}) << true;
  // Line breaks inside the texts, some right next to a separator, make more lines than there are
  // texts, so an update that took one text for one line would go wrong here.
  QTest::newRow("texts holding CR and LF of their own")
      << false << texts({"a\rb", "c\nd", "e\r", "\nf"}) << L("5000")
      << texts({"g\r", "\nh", "i\r\nj"}) << true;
  // Of the 12 characters "new 1" and its CR LF take 7, which leaves just "old 6" of the old
  // contents.
  QTest::newRow("limit lowered to less than one old text")
      << false << olds << L("12") << texts({"new 1"}) << true;
  QTest::newRow("nothing cut") << false << olds << L("5000")
                               << texts({"new 1", "new 2", "new 3", "new 4"}) << true;
  QTest::newRow("one text") << false << olds << L("5000") << texts({"new"}) << true;
  // The four new texts need 28 characters and only 15 are allowed, so no old text survives and a
  // full redraw is acceptable.
  QTest::newRow("burst longer than the limit")
      << false << olds << L("15") << texts({"new 1", "new 2", "new 3", "new 4"}) << false;
}

void TestDebugInfo::followsInBatches() {
  QFETCH(bool, tabs);
  QFETCH(QStringList, before);
  QFETCH(QString, sizeAfter);
  QFETCH(QStringList, burst);
  QFETCH(bool, keepsShown);

  DebugInfo debug(&main_, QStringLiteral("Site A"), answers_);
  // Switched before the first text, so that old and new texts alike end in a tab.
  if (tabs) debug.Tabs->trigger();
  debug.show();
  for (const QString &text : before) debug.DebugPrint(text);
  // The reference: a plain box given the whole collected text breaks lines by the same Qt rules,
  // whatever CR and LF the texts hold.
  QPlainTextEdit whole;
  whole.setPlainText(debug.collectedText());
  // The old texts must be on show before the counting below starts, or their own late redraw would
  // be counted as well.
  QTRY_COMPARE(debug.DebugText->toPlainText(), whole.toPlainText());
  QTextDocument *doc = debug.DebugText->document();
  const int shownBefore = doc->characterCount();
  int removed = 0;
  // Adds up what the updates take out of the document. Replacing all of it would remove at least
  // shownBefore - 1 characters, since characterCount() includes the final paragraph mark, so a
  // smaller sum proves that part of the old contents stayed.
  connect(doc, &QTextDocument::contentsChange, this,
          [&removed](int, int charsRemoved, int) { removed += charsRemoved; });

  debug.Size->setText(sizeAfter);
  for (const QString &text : burst) debug.DebugPrint(text);
  whole.setPlainText(debug.collectedText());
  QTRY_COMPARE(debug.DebugText->toPlainText(), whole.toPlainText());
  QCOMPARE(doc->blockCount(), whole.document()->blockCount());
  // The newest text is at the top, so editing in place must leave the cursor and the scroll bar
  // there, with nothing selected.
  QCOMPARE(debug.DebugText->textCursor().position(), 0);
  QVERIFY(!debug.DebugText->textCursor().hasSelection());
  QCOMPARE(debug.DebugText->verticalScrollBar()->value(), 0);
  if (keepsShown) QVERIFY2(removed < shownBefore - 1, qPrintable(QString::number(removed)));
}

// NewLine and Tabs exclude each other. The separator is added as a text arrives, so changing it
// later leaves the texts already collected as they are.
void TestDebugInfo::separatorFromViewMenu() {
  DebugInfo debug(&main_, QStringLiteral("Site A"), answers_);
  QVERIFY(debug.NewLine->isChecked());
  QVERIFY(!debug.Tabs->isChecked());

  debug.Tabs->trigger();
  QVERIFY(!debug.NewLine->isChecked());
  debug.DebugPrint(QStringLiteral("one"));
  debug.DebugPrint(QStringLiteral("two"));
  debug.DebugPrint(QStringLiteral("three"));
  QCOMPARE(debug.collectedText(), QStringLiteral("three\ttwo\tone\t"));

  debug.NewLine->trigger();
  QVERIFY(!debug.Tabs->isChecked());
  debug.DebugPrint(QStringLiteral("four"));
  QCOMPARE(debug.collectedText(), QStringLiteral("four\r\nthree\ttwo\tone\t"));
  // LastMsg() gives the text together with its separator.
  QCOMPARE(debug.LastMsg(), QStringLiteral("four\r\n"));
}

// answer: a file name inside a fresh folder, or <cancel>. Three texts are
// added after the click.
void TestDebugInfo::toFile_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("checked");
  // The file gets only texts that arrive after it was opened, oldest first, so "before" is missing
  // from it although the box has it, newest first.
  QTest::addColumn<QByteArray>("file");  // "<missing>" when no file may exist
  QTest::addColumn<int>("messages");

  QTest::newRow("chosen file: arrival order, each ending CR LF")
      << QStringLiteral("trace.dbg") << true << QByteArray("one\r\ntwo\r\nthree\r\n") << 0;
  // The dialog is answered here, yet To File goes off again without a message, unlike the missing
  // folder below, where opening fails and the operator is told.
  QTest::newRow("name without a dot opens nothing")
      << QStringLiteral("trace") << false << QByteArray("<missing>") << 0;
  QTest::newRow("first cancel: the pattern opens nothing")
      << kCancel << false << QByteArray("<missing>") << 0;
  QTest::newRow("missing folder: To File off, operator told")
      << QStringLiteral("missing/trace.dbg") << false << QByteArray("<missing>") << 1;
}

void TestDebugInfo::toFile() {
  QFETCH(QString, answer);
  QFETCH(bool, checked);
  QFETCH(QByteArray, file);
  QFETCH(int, messages);

  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(answer);
  if (answer == kCancel)
    answers_.answerSaveFile(std::nullopt);
  else
    answers_.answerSaveFile(path);
  for (int i = 0; i < messages; ++i) answers_.expectMessage();

  DebugInfo debug(&main_, QStringLiteral("Site A"), answers_);
  debug.DebugPrint(QStringLiteral("before"));
  debug.ToFile->click();
  // With no file chosen yet the dialog starts from the bare pattern.
  QCOMPARE(asked(answers_, ScriptedDialogs::Kind::SaveFile), QStringList{QStringLiteral("*.dbg")});
  QCOMPARE(debug.ToFile->isChecked(), checked);
  QCOMPARE(debug.isFileOpen(), checked);

  debug.DebugPrint(QStringLiteral("one"));
  debug.DebugPrint(QStringLiteral("two"));
  debug.DebugPrint(QStringLiteral("three"));
  QCOMPARE(debug.collectedText(), QStringLiteral("three\r\ntwo\r\none\r\nbefore\r\n"));
  // Read while DebugInfo still has the file open, so the texts must have been written through by
  // now and not sit in a buffer until it closes.
  if (answer != kCancel) QCOMPARE(readAll(path), file);
  QCOMPARE(asked(answers_, ScriptedDialogs::Kind::Message).size(), messages);
  QCOMPARE(unscripted_, QStringList());
}

// Cancelling never empties the file chosen before; the dialog starts from it.
void TestDebugInfo::cancelAfterAChoiceKeepsThatFile() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("trace.dbg"));
  answers_.answerSaveFile(path);
  // Answers are used up in the order of asking. The second click only unchecks To File and asks
  // nothing, so this cancel meets the third click.
  answers_.answerSaveFile(std::nullopt);

  DebugInfo debug(&main_, QStringLiteral("Site A"), answers_);
  debug.ToFile->click();
  QVERIFY(debug.ToFile->isChecked());
  debug.DebugPrint(QStringLiteral("kept"));
  debug.ToFile->click();  // unchecked: the file is closed
  QVERIFY(!debug.isFileOpen());
  debug.DebugPrint(QStringLiteral("not written"));

  debug.ToFile->click();
  QCOMPARE(asked(answers_, ScriptedDialogs::Kind::SaveFile),
           (QStringList{QStringLiteral("*.dbg"), path}));
  QVERIFY(!debug.ToFile->isChecked());
  QVERIFY(!debug.isFileOpen());
  QCOMPARE(readAll(path), QByteArray("kept\r\n"));
  QCOMPARE(unscripted_, QStringList());
}

void TestDebugInfo::writeFailureTurnsToFileOff() {
  if (!QFile::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full");
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("full.dbg"));
  // On Linux /dev/full opens normally and fails each write for lack of space. The link gives it a
  // name with a dot, without which nothing would be opened.
  QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
  answers_.answerSaveFile(path);
  answers_.expectMessage();

  DebugInfo debug(&main_, QStringLiteral("Site A"), answers_);
  debug.ToFile->click();
  QVERIFY(debug.ToFile->isChecked());
  debug.DebugPrint(QStringLiteral("disk full"));
  // To File is already off when DebugPrint() returns, so the failed write is noticed within that
  // call; the message follows only when the event loop runs.
  QVERIFY(!debug.ToFile->isChecked());
  QVERIFY(!debug.isFileOpen());
  QCOMPARE(answers_.remaining(), 1);  // not told from inside DebugPrint
  QTRY_COMPARE(answers_.remaining(), 0);
  QVERIFY(asked(answers_, ScriptedDialogs::Kind::Message).value(0).contains(path));
  // Losing the file does not stop the collecting, and this text must not bring up a second
  // message.
  debug.DebugPrint(QStringLiteral("goes on"));
  QCOMPARE(debug.collectedText(), QStringLiteral("goes on\r\ndisk full\r\n"));
}

void TestDebugInfo::clearEmptiesTheBox() {
  DebugInfo debug(&main_, QStringLiteral("Site A"), answers_);
  debug.show();
  debug.DebugPrint(QStringLiteral("one"));
  debug.DebugPrint(QStringLiteral("two"));  // may wait for the next redraw
  debug.Clear->click();
  QVERIFY(debug.collectedText().isEmpty());
  QVERIFY(debug.DebugText->toPlainText().isEmpty());
  QTest::qWait(150);  // a pending redraw must not bring the text back
  QVERIFY(debug.DebugText->toPlainText().isEmpty());
}

void TestDebugInfo::hideEmitsForTheMainWindow() {
  DebugInfo debug(&main_, QStringLiteral("Site A"), answers_);
  // Connected before show(), so a signal sent by showing the window would spoil the count of one.
  QSignalSpy hidden(&debug, &DebugInfo::hiddenByOperator);
  debug.show();
  debug.Hide->click();
  QVERIFY(!debug.isVisible());
  QCOMPARE(hidden.size(), 1);
}

void TestDebugInfo::ctrlCopiesSelection_data() {
  QTest::addColumn<int>("key");
  // Positions count a line break as one character: 2 to 9 covers "ree", the break and "two". On
  // the clipboard that break becomes CR LF.
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::addColumn<QString>("clipboard");
  // The box shows "three\ntwo\none\n".
  QTest::newRow("nothing selected empties the clipboard")
      << int(Qt::Key_Control) << 0 << 0 << QString();
  QTest::newRow("part of a line") << int(Qt::Key_Control) << 0 << 5 << QStringLiteral("three");
  QTest::newRow("across a line break")
      << int(Qt::Key_Control) << 2 << 9 << QStringLiteral("ree\r\ntwo");
  QTest::newRow("another key copies nothing")
      << int(Qt::Key_Shift) << 0 << 5 << QStringLiteral("on the clipboard before");
}

void TestDebugInfo::ctrlCopiesSelection() {
  QFETCH(int, key);
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(QString, clipboard);

  DebugInfo debug(&main_, QStringLiteral("Site A"), answers_);
  debug.show();
  debug.DebugPrint(QStringLiteral("one"));
  debug.DebugPrint(QStringLiteral("two"));
  debug.DebugPrint(QStringLiteral("three"));
  // The positions fit only once all three texts are shown.
  QTRY_COMPARE(debug.DebugText->toPlainText(), QStringLiteral("three\ntwo\none\n"));
  QTextCursor cursor = debug.DebugText->textCursor();
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  debug.DebugText->setTextCursor(cursor);

  // Known contents beforehand tell a clipboard that was emptied from one that was left alone.
  QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard before"));
  // As the Ctrl key itself arrives: its press carries the Ctrl modifier.
  QTest::keyPress(debug.DebugText, static_cast<Qt::Key>(key));
  QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void TestDebugInfo::placedAgainstMainWindow() {
  main_.move(200, 150);
  DebugInfo debug(&main_, QStringLiteral("Site A"), answers_);
  // Moved away first, so that the test passes only if show() does the placing.
  debug.move(0, 0);
  debug.show();
  QCOMPARE(debug.pos(), main_.pos() + QPoint(Twips::toPx(500), Twips::toPx(1000)));
}

// Coming back from the main window puts the window in its place again;
// coming back from a dialog does not.
void TestDebugInfo::placedAgainOnActivation_data() {
  QTest::addColumn<bool>("fromDialog");
  QTest::addColumn<bool>("placed");
  QTest::newRow("from the main window") << false << true;
  QTest::newRow("from a dialog") << true << false;
}

void TestDebugInfo::placedAgainOnActivation() {
  QFETCH(bool, fromDialog);
  QFETCH(bool, placed);
  main_.move(200, 150);
  main_.show();
  DebugInfo debug(&main_, QStringLiteral("Site A"), answers_);
  debug.show();
  QVERIFY(QTest::qWaitForWindowExposed(&debug));
  const QPoint home = debug.pos();
  // Has no parent and differs from main_ by its Qt::Dialog type, which is what the two rows
  // compare.
  QWidget dialog(nullptr, Qt::Dialog);

  debug.move(home + QPoint(300, 200));  // moved away by the operator
  QWidget *before = fromDialog ? &dialog : &main_;
  before->show();
  before->activateWindow();
  // The focus has to arrive at the other window first, or activating debug again would be no
  // change. Window systems do this with a delay, hence the waiting.
  QTRY_COMPARE(QGuiApplication::focusWindow(), before->windowHandle());
  debug.activateWindow();
  QTRY_COMPARE(QGuiApplication::focusWindow(), debug.windowHandle());
  QCOMPARE(debug.pos(), placed ? home : home + QPoint(300, 200));
  // The test class shares main_, so it must not stay on screen for the tests that follow.
  main_.hide();
}

// The text box follows the window's size; a size that would come out
// negative leaves the box as it was.
void TestDebugInfo::resizeRule_data() {
  QTest::addColumn<QSize>("grow");
  QTest::addColumn<QSize>("expectedGrowth");
  QTest::newRow("larger window") << QSize(120, 90) << QSize(120, 90);
  QTest::newRow("smaller window") << QSize(-60, -30) << QSize(-60, -30);
  // The window is clipped to 1 by 1 pixel, which would give the box a negative size, so the
  // expected growth is zero.
  QTest::newRow("too small for the box") << QSize(-2000, -2000) << QSize(0, 0);
}

void TestDebugInfo::resizeRule() {
  QFETCH(QSize, grow);
  QFETCH(QSize, expectedGrowth);
  DebugInfo debug(&main_, QStringLiteral("Site A"), answers_);
  // Qt holds back resize events while a widget is hidden; shown, the window passes its new size on
  // to the box within resize().
  debug.show();
  const QSize before = debug.DebugText->size();
  // Makes sure that taking off 60 by 30 leaves a positive size, so that row tests the following
  // and not the refusal.
  QVERIFY(before.width() > 100 && before.height() > 100);
  debug.setMinimumSize(1, 1);
  debug.resize((debug.size() + grow).expandedTo(QSize(1, 1)));
  QCOMPARE(debug.DebugText->size(), before + expectedGrowth);
}

QTEST_MAIN(TestDebugInfo)
#include "tst_debuginfo.moc"
