// Typed text on its way into a command: what the link can carry as typed,
// and the reason given to the operator when it cannot.

#include <QTest>

#include "relay/TypedText.h"

class TestTypedText : public QObject {
  Q_OBJECT

 private slots:
  void problem_data();
  void problem();
};

void TestTypedText::problem_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("overTcp");
  QTest::addColumn<QString>("reason");  // start of the reason; empty when it can be sent
  const QString bar = QStringLiteral("The password was not sent: it contains the character \"|\"");
  const QString wide =
      QStringLiteral("The password was not sent: it contains characters the relay");
  QTest::newRow("plain") << QStringLiteral("secret") << true << QString();
  QTest::newRow("empty") << QString() << true << QString();
  QTest::newRow("bar over TCP") << QStringLiteral("se|cret") << true << bar;
  QTest::newRow("bar in a datagram") << QStringLiteral("se|cret") << false << QString();
  QTest::newRow("Latin-1 letters") << QStringLiteral("s\u00E9cr\u00EAt\u00FF") << true << QString();
  QTest::newRow("beyond Latin-1") << QStringLiteral("secr\u0113t") << true << wide;
  QTest::newRow("beyond Latin-1 in a datagram") << QStringLiteral("\u20AC") << false << wide;
}

void TestTypedText::problem() {
  QFETCH(QString, text);
  QFETCH(bool, overTcp);
  QFETCH(QString, reason);
  const QString got = typed_text::problem(QStringLiteral("password"), text, overTcp);
  if (reason.isEmpty()) {
    QCOMPARE(got, QString());
  } else {
    QVERIFY2(got.startsWith(reason), qPrintable(got));
    if (!text.isEmpty()) QVERIFY(!got.contains(text));  // the text itself is never repeated
  }
}

QTEST_APPLESS_MAIN(TestTypedText)
#include "tst_typedtext.moc"
