// The text of a mail: header values that no line break can escape from,
// addresses refused when they could, and a quoted-printable body whose lines
// an SMTP server accepts whatever the page text holds.

#include <QTest>

#include "platform/MailText.h"

namespace {

// Decodes quoted-printable (soft breaks and =XX).
QByteArray decodeQp(const QByteArray &qp) {
  // A soft break vanishes and =C3 becomes one byte. In both cases i moves on by two and the loop
  // adds the third character. Malformed hex digits would yield a zero byte, which then shows up in
  // the comparison.
  QByteArray out;
  for (qsizetype i = 0; i < qp.size(); ++i) {
    if (qp[i] != '=') {
      out += qp[i];
    } else if (qp.mid(i + 1, 2) == "\r\n") {
      i += 2;
    } else {
      out += static_cast<char>(qp.mid(i + 1, 2).toInt(nullptr, 16));
      i += 2;
    }
  }
  return out;
}

}  // namespace

class TestMailText : public QObject {
  Q_OBJECT

 private slots:
  void address_data();
  void address();
  void subject_data();
  void subject();
  void body_data();
  void body();
  void composeHasHeadersThenBody();
};

void TestMailText::address_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("expected");  // empty: refused
  QTest::newRow("plain") << "ops@example.net" << QByteArray("ops@example.net");
  QTest::newRow("trimmed") << "  ops@example.net \t" << QByteArray("ops@example.net");
  QTest::newRow("empty") << "" << QByteArray();
  QTest::newRow("blanks only") << "   " << QByteArray();
  // A line break inside an address would start a header of its own, here a Bcc, so the address is
  // refused rather than repaired.
  QTest::newRow("CR LF") << "a@x\r\nBcc: b@y" << QByteArray();
  QTest::newRow("inner blank") << "a@x b@y" << QByteArray();
  QTest::newRow("angle bracket") << "a@x>" << QByteArray();
  QTest::newRow("comma") << "a@x,b@y" << QByteArray();
}

void TestMailText::address() {
  QFETCH(QString, text);
  QFETCH(QByteArray, expected);
  const auto a = mailtext::address(text);
  // A refusal is turned into an empty array to match the empty expected column.
  QCOMPARE(a.value_or(QByteArray()), expected);
}

void TestMailText::subject_data() {
  QTest::addColumn<QString>("subject");
  QTest::addColumn<QString>("decoded");
  QTest::newRow("plain") << "North Site" << "North Site";
  QTest::newRow("empty") << "" << "";
  // CR and LF are each replaced by a blank, which is why two blanks stand before Bcc.
  QTest::newRow("CR LF become blanks") << "North\r\nBcc: x@y" << "North  Bcc: x@y";
  QTest::newRow("accented") << QStringLiteral("S\u00e9te \u2013 Nord") << QStringLiteral("S\u00e9te \u2013 Nord");
  // These 120 characters take 240 bytes in UTF-8 and 320 in Base64, more than one encoded word of
  // at most 75 characters can hold, so the header has to be folded.
  QTest::newRow("long non-ASCII") << QString(120, QChar(0x00e9)) << QString(120, QChar(0x00e9));
}

void TestMailText::subject() {
  QFETCH(QString, subject);
  QFETCH(QString, decoded);
  // Only our own folding (CR LF and a blank) may break the header.
  QByteArray unfolded = mailtext::subjectHeader(subject);
  // Once the folds are removed no CR or LF may remain, not even at the end: the line end after the
  // subject is not part of this result.
  unfolded.replace("\r\n ", "");
  QVERIFY(!unfolded.contains('\r') && !unfolded.contains('\n'));
  QByteArray text;
  const QList<QByteArray> words = mailtext::subjectHeader(subject).split('\n');
  for (QByteArray w : words) {
    w = w.trimmed();
    // The prefix =?UTF-8?B? is 10 characters long and the closing ?= another 2, hence 10 and 12.
    // Decoded bytes are collected first and read as UTF-8 only after the last word.
    if (w.startsWith("=?UTF-8?B?")) text += QByteArray::fromBase64(w.mid(10, w.size() - 12));
    else text += w;
  }
  QCOMPARE(QString::fromUtf8(text), decoded);
}

void TestMailText::body_data() {
  QTest::addColumn<QString>("body");
  QTest::addColumn<QString>("expected");  // after decoding, line breaks as CR LF
  QTest::newRow("two texts") << "#4 a\r\n#5 b\r\n" << "#4 a\r\n#5 b\r\n";
  QTest::newRow("bare LF and CR") << "a\nb\rc" << "a\r\nb\r\nc";
  QTest::newRow("leading dot") << ".\r\n.x" << ".\r\n.x";
  QTest::newRow("equals and trailing blank") << "a=b \r\n" << "a=b \r\n";
  QTest::newRow("markup") << "<b>x</b> & y" << "<b>x</b> & y";
  QTest::newRow("non-ASCII") << QStringLiteral("\u00e9t\u00e9") << QStringLiteral("\u00e9t\u00e9");
  // SMTP limits the length of a line, so this text has to be cut by soft breaks that disappear
  // again on decoding.
  QTest::newRow("100 KB line") << QString(100000, QLatin1Char('x')) << QString(100000, QLatin1Char('x'));
}

void TestMailText::body() {
  QFETCH(QString, body);
  QFETCH(QString, expected);
  QByteArray qp = mailtext::quotedPrintable(body);
  for (const QByteArray &line : qp.split('\n')) {
    QVERIFY2(line.size() <= 77, line.left(80).constData());  // 76 and the CR
    // A line holding a single dot ends the message in SMTP, so no encoded line may begin with one.
    QVERIFY(!line.startsWith('.'));
  }
  // The replace changes qp in place, so the next check encodes the body afresh instead of decoding
  // qp.
  QVERIFY(!qp.replace("\r\n", "").contains('\r'));
  QCOMPARE(QString::fromUtf8(decodeQp(mailtext::quotedPrintable(body))), expected);
}

void TestMailText::composeHasHeadersThenBody() {
  const QDateTime date(QDate(2001, 3, 3), QTime(14, 5, 17), Qt::UTC);
  const QByteArray m = mailtext::compose("lookout@x", "ops@y", QStringLiteral("North"),
                                         QStringLiteral("#4 a\r\n"), date);
  // The fixed UTC date makes the header text exact, weekday and offset included. The comparison
  // also fixes the order of these four headers, while further ones may follow the subject.
  QVERIFY(m.startsWith("Date: Sat, 3 Mar 2001 14:05:17 +0000\r\nFrom: <lookout@x>\r\n"
                       "To: <ops@y>\r\nSubject: North\r\n"));
  // The empty line separates the headers from the body.
  QVERIFY(m.contains("\r\n\r\n#4 a\r\n"));
  QVERIFY(m.endsWith("\r\n"));
}

QTEST_APPLESS_MAIN(TestMailText)
#include "tst_mailtext.moc"
