// Privileged mode: what a click on "Enable &Privileged Commands" sends for
// each answer of the password dialog, what the operator is told when a
// password cannot be sent, and the password dialog frmLogin itself driven
// with the keyboard and the mouse.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "platform/Twips.h"
#include "relay/TypedText.h"
#include "tools/PrivilegedCommands.h"
#include "tools/frmLogin.h"

namespace {

// 5 twips to the pixel: designed positions convert exactly.
constexpr int kDpi = 288;

// Runs `answer` once the modal dialog is up; rejects it after a while if
// the answer did not close it, so that a failing test cannot hang.
void whenShown(frmLogin &dialog, std::function<void()> answer) {
  // The zero-delay timer cannot fire until an event loop runs, so this is queued before the
  // blocking Ask() and executes inside it. `answer` is copied into the lambda, but what it
  // captured by reference must outlive the dialog's run. If QTRY_VERIFY fails it returns from the
  // lambda alone, leaving the dialog to the second timer.
  QTimer::singleShot(0, &dialog, [&dialog, answer] {
    QTRY_VERIFY(dialog.isVisible());
    answer();
  });
  // With the dialog as context object, destroying it drops the pending timer, so a finished data
  // row cannot reject the dialog of a later one.
  QTimer::singleShot(5000, &dialog, [&dialog] {
    if (dialog.isVisible()) dialog.reject();
  });
}

}  // namespace

// Qt Test runs the private slots in declaration order, feeding each `_data` table to the slot of
// the same name, one call per row.
class TestPrivileged : public QObject {
  Q_OBJECT

 private slots:
  // Must precede the first dialog: 1440 twips per inch / 288 dpi gives the 5 that loginAnswers()
  // divides by.
  void initTestCase() { Twips::setDpi(kDpi); }
  void click_data();
  void click();
  void loginLook();
  void loginAnswers_data();
  void loginAnswers();
};

// `answer` is what the prompt returns: an empty optional stands for Cancel, a held string for OK,
// even when that string is empty.
void TestPrivileged::click_data() {
  QTest::addColumn<bool>("confirmed");
  QTest::addColumn<std::optional<QString>>("answer");
  QTest::addColumn<QList<QByteArray>>("sent");
  QTest::addColumn<bool>("told");
  QTest::addColumn<bool>("asked");
  // Leaving privileged mode must not prompt, so `answer` plays no part in this row.
  QTest::newRow("privileged: leave")
      << true << std::optional<QString>() << QList<QByteArray>{"eeeee"} << false << false;
  QTest::newRow("OK with a password") << false << std::optional<QString>(QStringLiteral("s3cret"))
                                      << QList<QByteArray>{"Es3cret"} << false << true;
  QTest::newRow("OK with an empty password")
      << false << std::optional<QString>(QString()) << QList<QByteArray>{} << false << true;
  QTest::newRow("Cancel") << false << std::optional<QString>() << QList<QByteArray>{} << false
                          << true;
  QTest::newRow("password with a bar") << false << std::optional<QString>(QStringLiteral("se|cret"))
                                       << QList<QByteArray>{} << true << true;
  // U+0161 lies above U+00FF and has no Latin-1 byte, so the operator is told and nothing goes
  // out.
  QTest::newRow("beyond Latin-1") << false << std::optional<QString>(QStringLiteral("pa\u0161s"))
                                  << QList<QByteArray>{} << true << true;
  // U+00E4 must travel as the single byte E4 after the `E` prefix, not as the two bytes of UTF-8.
  QTest::newRow("Latin-1") << false << std::optional<QString>(QStringLiteral("p\u00E4ss"))
                           << QList<QByteArray>{"Ep\xE4ss"} << false << true;
}

void TestPrivileged::click() {
  QFETCH(bool, confirmed);
  QFETCH(std::optional<QString>, answer);
  QFETCH(QList<QByteArray>, sent);
  QFETCH(bool, told);
  QFETCH(bool, asked);
  PrivilegedCommands p;
  QList<QByteArray> commands;
  QStringList messages;
  int prompts = 0;
  p.setSend([&](const QByteArray &c) { commands << c; });
  p.setPasswordPrompt([&] {
    ++prompts;
    return answer;
  });
  // The real check is wired in, not a stub, so the refusal rows exercise typed_text::problem()
  // together with the click.
  p.setTypedTextCheck([](const QString &what, const QString &text) {
    return typed_text::problem(what, text, true);
  });
  p.setTell([&](const QString &m) { messages << m; });
  p.PrivilegedClick(confirmed);
  QCOMPARE(commands, sent);
  // Counting the calls catches a second prompt as well as a missing one.
  QCOMPARE(prompts, asked ? 1 : 0);
  QCOMPARE(messages.size(), told ? 1 : 0);
  if (told) {
    QVERIFY(messages.first().startsWith(u"The password was not sent"));
    // The message must not reveal the password. A row with `told` set needs a non-empty answer:
    // `*answer` requires a value, and contains() is true for an empty string.
    QVERIFY(!messages.first().contains(*answer));
  }
}

void TestPrivileged::loginLook() {
  QWidget main;
  frmLogin dialog(&main);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Password"));
  QCOMPARE(dialog.lblLabels[0]->text(), QStringLiteral("Enter the  \"Enable\""));
  QCOMPARE(dialog.lblLabels[1]->text(), QStringLiteral("&Password:"));
  QCOMPARE(dialog.txtPassword->echoMode(), QLineEdit::Password);
  // The widget is passed along so that a style which decides per widget can answer for this field.
  QCOMPARE(dialog.txtPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                  dialog.txtPassword),
           int('*'));
  QCOMPARE(dialog.cmdOK->text(), QStringLiteral("OK"));
  QVERIFY(dialog.cmdOK->isDefault());
  QCOMPARE(dialog.cmdCancel->text(), QStringLiteral("Cancel"));
  // The dialog is never shown here, so isVisible() would be false for every child; isVisibleTo()
  // tells whether the field would appear with the dialog.
  QVERIFY(!dialog.txtUserName->isVisibleTo(&dialog));
  const Qt::WindowFlags flags = dialog.windowFlags();
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  // Equal minimum and maximum sizes mean that the operator cannot resize the dialog.
  QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
}

void TestPrivileged::loginAnswers_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<std::optional<QString>>("result");
  QTest::newRow("OK button") << QStringLiteral("ok")
                             << std::optional<QString>(QStringLiteral("open sesame"));
  QTest::newRow("Enter") << QStringLiteral("enter")
                         << std::optional<QString>(QStringLiteral("open sesame"));
  // The password is typed in the cancelling rows too, so they prove that typed text is discarded,
  // not just that an untouched dialog returns nothing.
  QTest::newRow("Cancel button") << QStringLiteral("cancel") << std::optional<QString>();
  QTest::newRow("Esc") << QStringLiteral("esc") << std::optional<QString>();
}

void TestPrivileged::loginAnswers() {
  QFETCH(QString, how);
  QFETCH(std::optional<QString>, result);
  QWidget main;
  main.move(200, 100);
  main.show();
  QVERIFY(QTest::qWaitForWindowExposed(&main));
  // Declared after its parent so that it is destroyed first; in the opposite order `main` would
  // try to delete a child living on the stack.
  frmLogin dialog(&main);
  QPoint shownAt;
  whenShown(dialog, [&] {
    // Read while the dialog is up, since the position is checked only after Ask() has returned.
    shownAt = dialog.pos();
    QTest::keyClicks(dialog.txtPassword, QStringLiteral("open sesame"));
    if (how == u"ok") QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    if (how == u"enter") QTest::keyClick(dialog.txtPassword, Qt::Key_Return);
    if (how == u"cancel") QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    if (how == u"esc") QTest::keyClick(dialog.txtPassword, Qt::Key_Escape);
  });
  QCOMPARE(dialog.Ask(), result);
  QCOMPARE(dialog.LoginSucceeded, result.has_value());
  // Nothing typed stays in the dialog, and no undo brings it back.
  QCOMPARE(dialog.txtPassword->text(), QString());
  // QLineEdit::clear() can be undone, whereas setText() drops the undo history; an empty text
  // alone would not show the difference.
  QVERIFY(!dialog.txtPassword->isUndoAvailable());
  // The designed offset of 1500 by 1000 twips becomes 300 by 200 pixels. With `main` at (200, 100)
  // the dialog belongs at (500, 300); main.pos() is used in case the window system placed the
  // window elsewhere.
  QCOMPARE(shownAt, main.pos() + QPoint(1500 / 5, 1000 / 5));
}

QTEST_MAIN(TestPrivileged)
#include "tst_privileged.moc"
