// Where the mail password comes from: the systemd credential first
// ($CREDENTIALS_DIRECTORY/mail-password), the environment variable next,
// nothing (~/.netrc, read by libcurl) last; an empty, missing, oversized or
// unreadable credential passes to the next source and says why without the
// password; the mailer asks its password source rather than the variable.

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "platform/MailPassword.h"
#include "platform/SmtpMailer.h"

class TestMailPassword : public QObject {
  Q_OBJECT

 private slots:
  void sources_data();
  void sources();
  void mailerAsksItsSource();
};

void TestMailPassword::sources_data() {
  // credential: the file's bytes; "<none>" no file, "<dir>" a folder of
  // that name, "<big>" one byte beyond the limit, "<nodir>" no
  // CREDENTIALS_DIRECTORY at all.
  QTest::addColumn<QByteArray>("credential");
  QTest::addColumn<QByteArray>("variable");
  QTest::addColumn<QByteArray>("password");
  QTest::addColumn<int>("source");
  QTest::addColumn<QString>("problem");  // why the credential was passed over
  const int cred = int(MailPassword::Source::Credential);
  const int env = int(MailPassword::Source::Environment);
  const int none = int(MailPassword::Source::None);
  QTest::newRow("credential before the variable")
      << QByteArray("from-cred") << QByteArray("from-env") << QByteArray("from-cred") << cred << "";
  QTest::newRow("echo's line break is not the password")
      << QByteArray("pw\n") << QByteArray() << QByteArray("pw") << cred << "";
  QTest::newRow("nor an editor's CR LF")
      << QByteArray("pw\r\n") << QByteArray() << QByteArray("pw") << cred << "";
  QTest::newRow("only one line break goes")
      << QByteArray("pw\n\n") << QByteArray() << QByteArray("pw\n") << cred << "";
  QTest::newRow("blanks are kept")
      << QByteArray(" pw ") << QByteArray() << QByteArray(" pw ") << cred << "";
  QTest::newRow("empty credential: the variable")
      << QByteArray("") << QByteArray("from-env") << QByteArray("from-env") << env << "";
  QTest::newRow("a line break alone is empty")
      << QByteArray("\n") << QByteArray("from-env") << QByteArray("from-env") << env << "";
  QTest::newRow("no credential file")
      << QByteArray("<none>") << QByteArray("from-env") << QByteArray("from-env") << env << "";
  QTest::newRow("not started with credentials")
      << QByteArray("<nodir>") << QByteArray("from-env") << QByteArray("from-env") << env << "";
  QTest::newRow("nothing anywhere: ~/.netrc")
      << QByteArray("<nodir>") << QByteArray() << QByteArray() << none << "";
  QTest::newRow("a folder, not a file") << QByteArray("<dir>") << QByteArray("from-env")
                                        << QByteArray("from-env") << env << "not a regular file";
  QTest::newRow("too large to be a password")
      << QByteArray("<big>") << QByteArray() << QByteArray() << none << "larger than 4096 bytes";
  QTest::newRow("as large as it may be")
      << QByteArray(4096, 'p') << QByteArray() << QByteArray(4096, 'p') << cred << "";
}

void TestMailPassword::sources() {
  QFETCH(QByteArray, credential);
  QFETCH(QByteArray, variable);
  QFETCH(QByteArray, password);
  QFETCH(int, source);
  QFETCH(QString, problem);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QLatin1String(MailPassword::kCredentialName));
  QProcessEnvironment env;
  if (credential != "<nodir>") env.insert(QStringLiteral("CREDENTIALS_DIRECTORY"), dir.path());
  if (!variable.isEmpty())
    env.insert(QLatin1String(MailPassword::kVariable), QString::fromLocal8Bit(variable));
  if (credential == "<dir>") {
    QVERIFY(QDir(dir.path()).mkdir(QLatin1String(MailPassword::kCredentialName)));
  } else if (!credential.startsWith('<')) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(credential), credential.size());
  } else if (credential == "<big>") {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(QByteArray(MailPassword::kMaxBytes + 1, 'p')), MailPassword::kMaxBytes + 1);
  }
  const MailPassword reader(env);
  MailPassword::Source from = MailPassword::Source::Credential;
  QCOMPARE(reader(&from), password);
  QCOMPARE(int(from), source);
  const QString why = reader.credentialProblem();
  if (problem.isEmpty()) {
    QCOMPARE(why, QString());
  } else {
    QCOMPARE(why, path + QStringLiteral(": ") + problem);
  }
  if (!password.isEmpty()) QVERIFY(!why.contains(QString::fromLatin1(password)));
}

void TestMailPassword::mailerAsksItsSource() {
  // A sign-on with a user takes the password from the source at every
  // sign-on, not from the variable; one without a user never asks.
  qputenv(SmtpMailer::kPasswordVariable, "from-env");
  QTcpServer probe;
  QVERIFY(probe.listen(QHostAddress::LocalHost));
  const QString url = QStringLiteral("smtp://127.0.0.1:%1").arg(probe.serverPort());
  probe.close();
  QString user = QStringLiteral("lookout");
  int asked = 0;
  SmtpMailer mailer(
      [&] {
        return SmtpConfig{url, QStringLiteral("l@site"), user, 1000};
      },
      [&asked] {
        ++asked;
        return QByteArray("from-source");
      });
  QVERIFY(!mailer.signOn().ok());
  QVERIFY(!mailer.signOn().ok());
  QCOMPARE(asked, 2);
  user.clear();
  QVERIFY(!mailer.signOn().ok());
  QCOMPARE(asked, 2);
  qunsetenv(SmtpMailer::kPasswordVariable);
}

QTEST_GUILESS_MAIN(TestMailPassword)
#include "tst_mailpassword.moc"
