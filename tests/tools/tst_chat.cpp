// The broadcast window and its control: received texts newest first with the
// chime, "&Disable chat", monitor lists only after start-up, Enter sending the
// typed text, the window made anew (with "!") after the operator closed it,
// and the resize rule.

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/RunState.h"
#include "app/Settings.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "relay/TypedText.h"
#include "tools/BroadcastLog.h"
#include "tools/Chat.h"
#include "tools/ChatControl.h"

namespace {

// Wires a real BroadcastLog and ChatControl to recorders: bytes to send land in sent, chime notes
// in tones, and questions go to the scripted dialogs. C++ builds members in declaration order, so
// everything that log and control refer to has to stay declared above them.
struct Fixture {
  QWidget main;
  QAction DisableChat;
  Settings settings;
  RunState state;
  ScriptedDialogs dialogs;
  QList<QByteArray> sent;
  QList<QPair<int, int>> tones;
  BroadcastLog log;
  ChatControl control;

  // The comma expression fills in WindowTitle before settings goes to control;
  // broadcastsNewestFirst expects "Chat North" because of it.
  Fixture()
      : log(state, {[this](const QByteArray &c) { sent << c; },
                    [](const QString &t) {
                      return typed_text::problem(QStringLiteral("broadcast message"), t, true);
                    }}),
        control(&main, &DisableChat, (settings.WindowTitle = QStringLiteral("North"), settings),
                log, dialogs, [this](int hz, int ms) {
                  tones.append({hz, ms});
                }) {
    // An action that is not checkable reports isChecked() as false whatever setChecked() was
    // given, so the disabled case could not be set up without this.
    DisableChat.setCheckable(true);
  }
};

// Pairs of hertz and milliseconds in playing order, as the tone callback records them for one
// broadcast.
const QList<QPair<int, int>> kChime{{440, 50}, {622, 50}, {880, 50}};

}  // namespace

class TestChat : public QObject {
  Q_OBJECT

 private slots:
  // At 96 dpi one pixel is 15 twips, so the pixel sums in the resize test do not depend on the
  // screen.
  void initTestCase() { Twips::setDpi(96); }
  void broadcastsNewestFirst();
  void disabledChatStoresWithoutShowing();
  void monitorListsAfterStartUpOnly();
  void enterSendsTheTypedText_data();
  void enterSendsTheTypedText();
  void closedWindowIsMadeAnew();
  void resizeKeepsDistancesToTheEdges();
};

void TestChat::broadcastsNewestFirst() {
  Fixture f;
  f.control.broadcastReceived(QStringLiteral("DESK-1: first"));
  f.control.broadcastReceived(QStringLiteral("DESK-2: <b>second</b>"));
  Chat *chat = f.control.window();
  QVERIFY(chat);
  QCOMPARE(chat->windowTitle(), QStringLiteral("Chat North"));
  // The newer text goes in front, and the tags come back as typed, which shows the text is
  // inserted as plain text and not as HTML.
  QCOMPARE(chat->Received->toPlainText(), QStringLiteral("DESK-2: <b>second</b>\nDESK-1: first\n"));
  QVERIFY(chat->isVisible());
  QCOMPARE(f.tones, kChime + kChime);
  QCOMPARE(f.sent, QList<QByteArray>{"!"});  // once, when the window was made
  chat->ClearButton->click();
  QCOMPARE(chat->Received->toPlainText(), QString());
}

// Disabling chat holds back the window only: the chime sounds and the text is stored in a hidden
// window. MegBstClicked() obeys the same switch and shows that window once chat is enabled again.
void TestChat::disabledChatStoresWithoutShowing() {
  Fixture f;
  f.DisableChat.setChecked(true);
  f.control.broadcastReceived(QStringLiteral("hello"));
  QCOMPARE(f.tones, kChime);
  QVERIFY(f.control.window());
  QVERIFY(!f.control.window()->isVisible());
  QCOMPARE(f.control.window()->Received->toPlainText(), QStringLiteral("hello\n"));
  f.control.MegBstClicked();
  QVERIFY(!f.control.window()->isVisible());
  f.DisableChat.setChecked(false);
  f.control.MegBstClicked();
  QVERIFY(f.control.window()->isVisible());
}

void TestChat::monitorListsAfterStartUpOnly() {
  Fixture f;
  const QString list = QStringLiteral("DESK-1 (tcp 127.0.0.1:4000)\r\nDESK-2 (tcp 127.0.0.1:4001)");
  // With ChatAllowed still false the list is dropped, and no window means no "!" either. Once it
  // is true the list makes the window but leaves it hidden.
  f.control.monitorsReceived(list);
  QVERIFY(!f.control.window());
  QVERIFY(f.sent.isEmpty());
  f.state.ChatAllowed = true;
  f.control.monitorsReceived(list);
  QVERIFY(f.control.window());
  QVERIFY(!f.control.window()->isVisible());
  QCOMPARE(f.control.window()->MonConnected->toPlainText(),
           QStringLiteral("DESK-1 (tcp 127.0.0.1:4000)\nDESK-2 (tcp 127.0.0.1:4001)"));
}

void TestChat::enterSendsTheTypedText_data() {
  QTest::addColumn<QString>("typed");
  // Empty bytes mean the text is refused: nothing goes out, one message is shown and the typed
  // text stays in the box.
  QTest::addColumn<QByteArray>("sent");
  QTest::addColumn<QString>("left");
  QTest::newRow("empty box") << QString() << QByteArray("@") << QString();
  QTest::newRow("text") << QStringLiteral("going down, 5 min") << QByteArray("@going down, 5 min")
                        << QString();
  QTest::newRow("text with a bar")
      << QStringLiteral("a|b") << QByteArray() << QStringLiteral("a|b");
}

void TestChat::enterSendsTheTypedText() {
  QFETCH(QString, typed);
  QFETCH(QByteArray, sent);
  QFETCH(QString, left);
  Fixture f;
  f.control.MegBstClicked();
  Chat *chat = f.control.window();
  chat->ToSend->setPlainText(typed);
  // Scripted before the key press, because the refusal is shown while the press is handled.
  if (sent.isEmpty()) f.dialogs.expectMessage();
  QTest::keyClick(chat->ToSend, Qt::Key_Return);
  // Entry 0 is the "!" sent when MegBstClicked() made the window, so only what follows it belongs
  // to Enter.
  QCOMPARE(f.sent.mid(1), sent.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{sent});
  QCOMPARE(chat->ToSend->toPlainText(), left);  // and no line break
  QCOMPARE(f.dialogs.remaining(), 0);
}

void TestChat::closedWindowIsMadeAnew() {
  Fixture f;
  f.control.broadcastReceived(QStringLiteral("one"));
  // A QPointer turns null when the window is destroyed, where a plain pointer would dangle.
  QPointer<Chat> first = f.control.window();
  first->close();
  QTRY_VERIFY(first.isNull());  // closing discards the window and its texts
  QVERIFY(!f.control.window());
  f.control.broadcastReceived(QStringLiteral("two"));
  QCOMPARE(f.control.window()->Received->toPlainText(), QStringLiteral("two\n"));
  QCOMPARE(f.sent, (QList<QByteArray>{"!", "!"}));
}

// Received takes up the growth both ways, ToSend only widens and MonConnected only gets taller.
// The other controls keep their size and just move, so the gaps between them and to the window's
// edges stay the same.
void TestChat::resizeKeepsDistancesToTheEdges() {
  Fixture f;
  f.control.MegBstClicked();
  Chat *chat = f.control.window();
  const QRect received = chat->Received->geometry();
  const QRect toSend = chat->ToSend->geometry();
  const QRect mon = chat->MonConnected->geometry();
  const QRect clear = chat->ClearButton->geometry();
  const QRect label2 = chat->Label2->geometry();
  const QRect label3 = chat->Label3->geometry();
  const QSize before = chat->size();
  chat->resize(before + QSize(96, 48));  // 1440 by 720 twips at 96 dpi
  QTRY_COMPARE(chat->size(), before + QSize(96, 48));
  QCOMPARE(chat->Received->geometry(), received.adjusted(0, 0, 96, 48));
  QCOMPARE(chat->ToSend->geometry(), toSend.translated(0, 48).adjusted(0, 0, 96, 0));
  QCOMPARE(chat->MonConnected->geometry(), mon.translated(96, 0).adjusted(0, 0, 0, 48));
  QCOMPARE(chat->ClearButton->geometry(), clear.translated(96, 0));
  QCOMPARE(chat->Label3->geometry(), label3.translated(96, 0));
  QCOMPARE(chat->Label2->geometry(), label2.translated(0, 48));
  // Shrunk far below its controls: sizes that come out not positive stay.
  chat->resize(10, 10);
  QTRY_COMPARE(chat->size(), QSize(10, 10));
  QVERIFY(chat->Received->width() > 0 && chat->Received->height() > 0);
}

QTEST_MAIN(TestChat)
#include "tst_chat.moc"
