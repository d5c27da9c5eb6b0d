#pragma once
// The SMTP sink (smtp_sink.py, aiosmtpd) as the peer of a test: started on a
// free loopback port, asked what arrived, and stopped when the test ends
// (its stdin closed, killed when it does not go).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

#include "platform/Yield.h"

class SmtpSinkProcess {
 public:
  struct Mail {
    QString from;
    QStringList rcpt;
    QString subject;
    QString body;
    QString raw;
  };

  quint16 port = 0;

  SmtpSinkProcess() = default;
  SmtpSinkProcess(const SmtpSinkProcess &) = delete;
  SmtpSinkProcess &operator=(const SmtpSinkProcess &) = delete;

  bool start() {
    process_.setProgram(QStringLiteral("/usr/bin/python3"));
    process_.setArguments({QStringLiteral(LOOKOUT_FIXTURES "/../common/smtp_sink.py")});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(5000)) return false;
    while (process_.waitForReadyRead(10000) || process_.canReadLine()) {
      while (process_.canReadLine()) {
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith("listening ")) {
          port = static_cast<quint16>(line.mid(10).toUInt());
          return port != 0;
        }
      }
    }
    return false;
  }

  QString url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(port); }

  // The mails received so far.
  QList<Mail> mails() {
    while (process_.canReadLine()) {
      const QJsonObject o = QJsonDocument::fromJson(process_.readLine()).object();
      Mail m;
      m.from = o.value(QStringLiteral("from")).toString();
      for (const auto &r : o.value(QStringLiteral("rcpt")).toArray()) m.rcpt << r.toString();
      m.subject = o.value(QStringLiteral("subject")).toString();
      m.body = o.value(QStringLiteral("body")).toString();
      m.raw = o.value(QStringLiteral("raw")).toString();
      mails_ << m;
    }
    return mails_;
  }

  // Waits (events running) until count mails have arrived, at most ms.
  bool waitForMails(int count, int ms = 10000) {
    for (int waited = 0; waited < ms; waited += 20) {
      if (mails().size() >= count) return true;
      process_.waitForReadyRead(0);
      Yield(20);
    }
    return mails().size() >= count;
  }

  ~SmtpSinkProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }

 private:
  QProcess process_;
  QList<Mail> mails_;
};
