// The pager with a recording mailer: one message per recipient with the
// title as subject, the pending texts newest first as body and the wait of
// eleven 200 ms pauses after each; the error lines and message boxes of a
// failed sign-on or send; and pages asked for while a page is being sent,
// which join it without a second sign-on or a message box.

#include <QTest>

#include "alarms/Pager.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/RecordingMailer.h"
#include "platform/ScriptedDialogs.h"

using Kind = RecordingMailer::Call::Kind;

namespace {

// Has no '#' of its own, so the first '#' in a line built from it is the one before the alarm
// number; eachRecipientGetsEveryTextOnce finds the number that way.
const QString kLine = QStringLiteral("03/03/01 02:05 PM ---");

// The pager is handed references to the settings, mailer and clock, and callbacks that write to
// the lists, so it is declared last: it is built after them and destroyed before them. Moving it
// up would let it see members that do not exist yet.
struct Rig {
  Settings settings;
  RecordingMailer mailer;
  ScriptedDialogs dialogs;
  ManualClock clock;
  QStringList errorLines;
  QStringList debug;
  QList<int> pauses;
  // Runs inside the first pause after the first send, while the outer SendPage is still on the
  // stack; a test uses it to ask for another page there.
  std::function<void()> duringFirstPause;
  // Called as the wait after the n-th send (0 first) begins.
  std::function<void(int n)> duringWait;
  Pager pager;

  Rig()
      : pager(settings, mailer, clock,
              {[this](const QString &l) { errorLines << l; },
               [this](const QString &t) { debug << t; },
               // As the classic window shows a notice.
               [this](const Notice &n) { dialogs.message(n.text); }}) {
    // Two recipients unless a test overrides them; the expected counts of 2 sends in the failure
    // rows rest on this.
    settings.WindowTitle = QStringLiteral("North");
    settings.MailPagees = QStringLiteral("ops@x;noc@y");
    // Takes the place of the real wait, so nothing sleeps. The pause is recorded before the hooks
    // run. With eleven pauses per send the sizes 1, 12 and 23 leave remainder 1 and start a wait,
    // and dividing them by 11 gives n = 0, 1 and 2. The numbering holds only while each send is
    // followed by its full set of pauses.
    pager.setPause([this](int ms) {
      pauses << ms;
      if (pauses.size() == 1 && duringFirstPause) duringFirstPause();
      if (pauses.size() % Pager::kPauses == 1 && duringWait)
        duringWait(static_cast<int>(pauses.size() / Pager::kPauses));
    });
  }

  // Keeps sign-on, sends and sign-off in call order, which the lists of recipients and bodies
  // cannot show.
  QList<Kind> kinds() const {
    QList<Kind> k;
    for (const auto &c : mailer.calls()) k << c.kind;
    return k;
  }
  QStringList recipients() const {
    QStringList r;
    for (const auto &m : mailer.sent()) r << m.recipient;
    return r;
  }
  QStringList bodies() const {
    QStringList b;
    for (const auto &m : mailer.sent()) b << m.body;
    return b;
  }
};

}  // namespace

class TestPager : public QObject {
  Q_OBJECT

 private slots:
  void oneMessagePerRecipient_data();
  void oneMessagePerRecipient();
  void maskedTextWithNothingPendingSendsNothing();
  void failures_data();
  void failures();
  void noMailServerIsSaidOnce();
  void pageAskedDuringAWaitJoinsThePageInProgress();
  void eachRecipientGetsEveryTextOnce_data();
  void eachRecipientGetsEveryTextOnce();
  void pageAskedDuringTheSignOnGoesAboveTheText();
  void maskedTextAskedDuringAWaitAddsNothing();
  void fiveHundredRecipients();
};

void TestPager::oneMessagePerRecipient_data() {
  QTest::addColumn<QString>("pagees");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QStringList>("recipients");
  QTest::newRow("two") << "ops@x;noc@y"
                       << "North" << QStringList{QStringLiteral("ops@x"), QStringLiteral("noc@y")};
  QTest::newRow("blanks trimmed") << "  ops@x ; noc@y\t"
                                  << "North"
                                  << QStringList{QStringLiteral("ops@x"), QStringLiteral("noc@y")};
  // Two separators make three entries, so three messages go out and 33 pauses are expected.
  QTest::newRow("empty entries kept")
      << "ops@x;;"
      << "North" << QStringList{QStringLiteral("ops@x"), QStringLiteral(""), QStringLiteral("")};
  QTest::newRow("no recipients: one empty") << ""
                                            << "North" << QStringList{QStringLiteral("")};
  QTest::newRow("no title: empty subject") << "ops@x"
                                           << "" << QStringList{QStringLiteral("ops@x")};
}

void TestPager::oneMessagePerRecipient() {
  QFETCH(QString, pagees);
  QFETCH(QString, title);
  QFETCH(QStringList, recipients);
  Rig r;
  r.settings.MailPagees = pagees;
  r.settings.WindowTitle = title;

  r.pager.SendPage(kLine + QLatin1String("#4 Gateway not responding"));

  QCOMPARE(r.recipients(), recipients);
  for (const auto &m : r.mailer.sent()) {
    QCOMPARE(m.subject, title);
    // The pager ends each text with CR LF itself; the caller passes the bare line.
    QCOMPARE(m.body, kLine + QLatin1String("#4 Gateway not responding\r\n"));
  }
  QCOMPARE(r.kinds().first(), Kind::SignOn);
  QCOMPARE(r.kinds().last(), Kind::SignOff);
  // A list of equal values checks count and length together: two recipients give 22 pauses of 200
  // ms each.
  QCOMPARE(r.pauses, QList<int>(11 * recipients.size(), 200));
  QVERIFY(r.pager.PendingPageText().isEmpty());
  QVERIFY(!r.pager.MailSignedOn());
  QVERIFY(r.errorLines.isEmpty());
}

void TestPager::maskedTextWithNothingPendingSendsNothing() {
  Rig r;
  r.settings.MailMask = QStringLiteral("*4*");
  r.pager.SendPage(QStringLiteral("#4 Gateway not responding"));
  // The mask stops the send, not the session: the pager signs on and off even when its only text
  // is masked.
  QCOMPARE(r.kinds(), (QList<Kind>{Kind::SignOn, Kind::SignOff}));
  QVERIFY(r.pauses.isEmpty());
}

void TestPager::failures_data() {
  QTest::addColumn<int>("logonNumber");  // 0: the sign-on works
  QTest::addColumn<int>("sendNumber");   // 0: sends work
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("cancelledBox");
  QTest::addColumn<QStringList>("errorLines");
  QTest::addColumn<int>("sends");
  // This prefix ends in a blank and a positive number brings another in the place of its sign,
  // hence two blanks before 32003 but a single one before -1 or -2.
  const QString logon = QStringLiteral("03/03/01 E-mail Logon error ");
  const QString send = QStringLiteral("03/03/01 E-mail send error ");
  // Of the logon numbers in this table only 32003 raises the box. The failed sign-on does not end
  // the page: both recipients are tried and refused, which makes one logon line and two send
  // lines.
  QTest::newRow("logon 32003: Canceled Login, sends still tried")
      << 32003 << 7 << kLine + QLatin1String("#5 x") << true
      << QStringList{logon + QStringLiteral(" 32003 occurred, no server"),
                     send + QStringLiteral(" 7 occurred, refused"),
                     send + QStringLiteral(" 7 occurred, refused")}
      << 2;
  QTest::newRow("other logon failure: no box")
      << 1 << 0 << kLine + QLatin1String("#5 x") << false
      << QStringList{logon + QStringLiteral(" 1 occurred, no server")} << 2;
  QTest::newRow("send failure: next recipient still served")
      << 0 << 55 << kLine + QLatin1String("#5 x") << false
      << QStringList{send + QStringLiteral(" 55 occurred, refused"),
                     send + QStringLiteral(" 55 occurred, refused")}
      << 2;
  // 99999999 is far above 32767, so the mask cannot be judged for it. The page ends with one error
  // line numbered -1, without a send or a pause.
  QTest::newRow("type number beyond 16 bits: send error, nothing sent")
      << 0 << 0 << kLine + QLatin1String("#99999999 x") << false
      << QStringList{send +
                     QStringLiteral("-1 occurred, the alarm type number is too large to be judged")}
      << 0;
}

void TestPager::failures() {
  QFETCH(int, logonNumber);
  QFETCH(int, sendNumber);
  QFETCH(QString, text);
  QFETCH(bool, cancelledBox);
  QFETCH(QStringList, errorLines);
  QFETCH(int, sends);
  Rig r;
  if (logonNumber != 0) r.mailer.setSignOnStatus({logonNumber, QStringLiteral("no server")});
  // One refusal for each of the two default recipients; with a single one queued the second send
  // would not be set to fail.
  if (sendNumber != 0)
    for (int i = 0; i < 2; ++i) r.mailer.queueSendStatus({sendNumber, QStringLiteral("refused")});
  if (cancelledBox) r.dialogs.expectMessage();

  r.pager.SendPage(text);

  QCOMPARE(r.errorLines, errorLines);
  // The recording counts refused sends as well, so this is the number of attempts, not of
  // deliveries.
  QCOMPARE(r.mailer.sent().size(), sends);
  // A refused send is waited for like a good one: 2 attempts give 22 pauses.
  QCOMPARE(r.pauses.size(), 11 * sends);
  QCOMPARE(r.dialogs.remaining(), 0);
  if (cancelledBox) QCOMPARE(r.dialogs.asked().first().text, QStringLiteral("Canceled Login"));
  // Pending text is dropped after a failure too, so a failed page is not repeated in the body of
  // the next one.
  QVERIFY(r.pager.PendingPageText().isEmpty());
  QVERIFY(!r.pager.MailSignedOn());
}

void TestPager::noMailServerIsSaidOnce() {
  // An unattended monitor without MAIL_SMTP: one message box in the run, one
  // error line per page, and no sends or waits for pages that cannot go.
  Rig r;
  // This status stays in force for all three pages. Unlike the other logon failures in the table
  // above, it keeps the pager from trying any send.
  r.mailer.setSignOnStatus(
      {Mailer::kNoServer, QStringLiteral("No mail server is set (MAIL_SMTP)")});
  r.dialogs.expectMessage();

  // Each call returns before the next begins, so these are three pages with a sign-on attempt
  // each, not texts joining one page.
  for (int i = 0; i < 3; ++i) r.pager.SendPage(kLine + QStringLiteral("#5 page %1").arg(i));

  QCOMPARE(r.errorLines,
           QStringList(
               3, QStringLiteral("03/03/01 E-mail Logon error -2 occurred, No mail server is set "
                                 "(MAIL_SMTP)")));
  QCOMPARE(r.dialogs.remaining(), 0);
  QCOMPARE(r.dialogs.asked().size(), 1);
  QVERIFY(r.dialogs.asked().first().text.contains(QLatin1String("MAIL_SMTP")));
  QVERIFY(r.mailer.sent().isEmpty());
  QVERIFY(r.pauses.isEmpty());
  QVERIFY(r.pager.PendingPageText().isEmpty());
  QVERIFY(!r.pager.MailSignedOn());
}

void TestPager::pageAskedDuringAWaitJoinsThePageInProgress() {
  Rig r;
  // The nested calls only add their text and return; the outer SendPage does the sending. "#5
  // first" is still pending here although ops@x already has it, because noc@y has yet to get it.
  r.duringFirstPause = [&r] {
    QVERIFY(r.pager.pageInProgress());
    QVERIFY(r.pager.MailSignedOn());
    r.pager.SendPage(kLine + QLatin1String("#6 second"));
    r.pager.SendPage(kLine + QLatin1String("#7 third"));
    QCOMPARE(r.pager.PendingPageText(), kLine + QLatin1String("#7 third\r\n") + kLine +
                                            QLatin1String("#6 second\r\n") + kLine +
                                            QLatin1String("#5 first\r\n"));
  };

  r.pager.SendPage(kLine + QLatin1String("#5 first"));

  // No second sign-on, no message box. The texts that joined while the first
  // recipient was waited for go to the second with the first text, then to
  // the first recipient: each recipient gets every text once.
  QCOMPARE(r.kinds(),
           (QList<Kind>{Kind::SignOn, Kind::Send, Kind::Send, Kind::Send, Kind::SignOff}));
  QCOMPARE(r.recipients(), (QStringList{QStringLiteral("ops@x"), QStringLiteral("noc@y"),
                                        QStringLiteral("ops@x")}));
  const QString first = kLine + QLatin1String("#5 first\r\n");
  const QString joined =
      kLine + QLatin1String("#7 third\r\n") + kLine + QLatin1String("#6 second\r\n");
  // ops@x gets 5, noc@y gets 7, 6 and 5 in one body, then ops@x gets the missing 7 and 6. noc@y is
  // left out of the second round because nothing is new for it.
  QCOMPARE(r.bodies(), (QStringList{first, joined + first, joined}));
  QCOMPARE(r.dialogs.asked().size(), 0);
  // One debug line for each text that joined; the text that opened the page writes none.
  QCOMPARE(r.debug.size(), 2);
  QVERIFY(r.pager.PendingPageText().isEmpty());
  QVERIFY(!r.pager.pageInProgress());
}

void TestPager::eachRecipientGetsEveryTextOnce_data() {
  // Three recipients; "#6 second" is asked for as the wait after send n
  // begins (-1: never), "#7 third" likewise.
  QTest::addColumn<int>("secondAt");
  QTest::addColumn<int>("thirdAt");
  QTest::addColumn<QString>("sends");  // recipient:numbers in its body, newest first

  QTest::newRow("alone") << -1 << -1 << "a:5 b:5 c:5";
  // Send 0 went to a with 5 alone. b and c are still to come and get 6 and 5 together, so only a
  // needs another message.
  QTest::newRow("while the first is waited for") << 0 << -1 << "a:5 b:65 c:65 a:6";
  QTest::newRow("while the second is waited for") << 1 << -1 << "a:5 b:5 c:65 a:6 b:6";
  QTest::newRow("while the last is waited for") << 2 << -1 << "a:5 b:5 c:5 a:6 b:6 c:6";
  // Send 3 is a's second message. "#7 third" arrives in its wait, when b and c lack only 7, and a,
  // just served with 6, gets 7 last: seven sends and 77 pauses.
  QTest::newRow("one more while the page goes round again")
      << 0 << 3 << "a:5 b:65 c:65 a:6 b:7 c:7 a:7";
  QTest::newRow("two joining at one wait") << 1 << 1 << "a:5 b:5 c:765 a:76 b:76";
}

void TestPager::eachRecipientGetsEveryTextOnce() {
  QFETCH(int, secondAt);
  QFETCH(int, thirdAt);
  QFETCH(QString, sends);
  Rig r;
  r.settings.MailPagees = QStringLiteral("a;b;c");
  // Waits are numbered from 0, so -1 never matches. With both numbers equal, 6 is added before 7
  // and therefore stands below it.
  r.duringWait = [&](int n) {
    if (n == secondAt) r.pager.SendPage(kLine + QLatin1String("#6 second"));
    if (n == thirdAt) r.pager.SendPage(kLine + QLatin1String("#7 third"));
  };
  r.pager.SendPage(kLine + QLatin1String("#5 first"));

  QStringList got;
  for (const auto &m : r.mailer.sent()) {
    QString numbers;
    // Takes one character after the '#', so the texts of this test must keep to single-digit
    // numbers.
    for (const QString &line : m.body.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
      numbers += line.at(line.indexOf(QLatin1Char('#')) + 1);
    got << m.recipient + QLatin1Char(':') + numbers;
  }
  QCOMPARE(got.join(QLatin1Char(' ')), sends);
  QCOMPARE(r.kinds().count(Kind::SignOn), 1);
  QCOMPARE(r.pauses.size(), Pager::kPauses * got.size());
  QVERIFY(r.pager.PendingPageText().isEmpty());
  QVERIFY(!r.pager.pageInProgress());
}

void TestPager::pageAskedDuringTheSignOnGoesAboveTheText() {
  Rig r;
  r.settings.MailPagees = QStringLiteral("ops@x");
  // The call comes from within the mailer's sign-on. The pager must already count the page as in
  // progress by then, or the nested call would start a sign-on of its own.
  r.mailer.duringSignOn = [&r] { r.pager.SendPage(kLine + QLatin1String("#6 newer")); };
  r.pager.SendPage(kLine + QLatin1String("#5 older"));
  QCOMPARE(r.bodies(), QStringList{kLine + QLatin1String("#6 newer\r\n") + kLine +
                                   QLatin1String("#5 older\r\n")});
}

void TestPager::maskedTextAskedDuringAWaitAddsNothing() {
  Rig r;
  r.settings.MailMask = QStringLiteral("*9*");
  r.duringFirstPause = [&r] { r.pager.SendPage(kLine + QLatin1String("#9 masked")); };
  r.pager.SendPage(kLine + QLatin1String("#5 first"));
  // One message for each default recipient; a masked text that counted as new would have caused a
  // further round.
  QCOMPARE(r.mailer.sent().size(), 2);
  QVERIFY(r.debug.isEmpty());
}

void TestPager::fiveHundredRecipients() {
  Rig r;
  QStringList list;
  // The blanks around each address must be trimmed, or the last recipient below would not compare
  // equal.
  for (int i = 0; i < 500; ++i) list << QStringLiteral(" p%1@x ").arg(i);
  r.settings.MailPagees = list.join(QLatin1Char(';'));
  r.pager.SendPage(kLine + QLatin1String("#5 x"));
  QCOMPARE(r.mailer.sent().size(), 500);
  QCOMPARE(r.recipients().last(), QStringLiteral("p499@x"));
  // 500 recipients at 11 pauses each. Real pauses of 200 ms would take 1100 seconds.
  QCOMPARE(r.pauses.size(), 5500);
}

QTEST_APPLESS_MAIN(TestPager)
#include "tst_pager.moc"
