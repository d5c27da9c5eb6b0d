#include "service/ServiceLog.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRegularExpression>
#include <cerrno>

#include "alarms/WatchdogReport.h"

namespace servicelog {

LogEvent alarmLine(const QString &line) { return {LogPriority::Warning, line}; }

LogEvent watchdogReport(const QString &report, bool outage) {
  return {outage ? LogPriority::Error : LogPriority::Info, report};
}

LogEvent alarmLogLine(const QString &line, const WatchdogReport *watchdog) {
  return watchdog ? watchdogReport(line, watchdog->outage()) : alarmLine(line);
}

LogEvent pageSent(const QString &recipient, const QString &subject) {
  return {LogPriority::Info, QStringLiteral("page sent to %1: %2").arg(recipient, subject)};
}

LogEvent pageFailed(const QString &recipient, int number, const QString &description) {
  return {LogPriority::Error, QStringLiteral("page to %1 failed (%2): %3")
                                  .arg(recipient, QString::number(number), description)};
}

LogEvent notice(const QString &text, LogPriority priority) { return {priority, text}; }

}  // namespace servicelog

namespace {

const QString kBlanked = QStringLiteral("***");

// scheme://userinfo@ : the user info goes, whatever it holds up to the "@"
// that ends it (no "/" and no blank inside).
const QRegularExpression &userInfo() {
  static const QRegularExpression re(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s]*@"));
  return re;
}

// Control characters as \xHH, everything else as it is.
QString oneLine(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)) {
      out += QStringLiteral("\\x%1").arg(static_cast<uint>(u), 2, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  return out;
}

const char *wordFor(LogPriority p) {
  switch (p) {
    case LogPriority::Error:
      return "error: ";
    case LogPriority::Warning:
      return "warning: ";
    case LogPriority::Info:
      break;
  }
  return "";
}

}  // namespace

ServiceLog::Style ServiceLog::StyleFor(int fd, const QByteArray &journalStream) {
  const qsizetype colon = journalStream.indexOf(':');
  if (colon <= 0) return Style::Plain;
  bool devOk = false;
  bool inoOk = false;
  const qulonglong dev = journalStream.left(colon).toULongLong(&devOk, 10);
  const qulonglong ino = journalStream.mid(colon + 1).toULongLong(&inoOk, 10);
  if (!devOk || !inoOk) return Style::Plain;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Style::Plain;
  return static_cast<qulonglong>(st.st_dev) == dev && static_cast<qulonglong>(st.st_ino) == ino
             ? Style::Journal
             : Style::Plain;
}

ServiceLog::ServiceLog(int fd) : ServiceLog(fd, StyleFor(fd, qgetenv("JOURNAL_STREAM"))) {}

ServiceLog::ServiceLog(int fd, Style style) : fd_(fd), style_(style) {}

void ServiceLog::addSecret(const QByteArray &secret) {
  if (secret.isEmpty() || secrets_.contains(secret)) return;
  secrets_ << secret;
}

QString ServiceLog::withoutSecrets(QString text) const {
  text.replace(userInfo(), QStringLiteral("\\1") + kBlanked + QLatin1Char('@'));
  for (const QByteArray &s : secrets_) {
    text.replace(QString::fromUtf8(s), kBlanked);
    text.replace(QString::fromLatin1(s.toBase64()), kBlanked);
  }
  return text;
}

QByteArray ServiceLog::format(const LogEvent &event) const {
  QByteArray line;
  if (style_ == Style::Journal) {
    line = '<' + QByteArray::number(static_cast<int>(event.priority)) + '>';
  } else {
    line = wordFor(event.priority);
  }
  // Blanked before the control characters are written out: a secret that
  // holds one is still found whole.
  line += oneLine(withoutSecrets(event.text)).toUtf8();
  line += '\n';
  return line;
}

bool ServiceLog::write(const LogEvent &event) const {
  const QByteArray line = format(event);
  qsizetype done = 0;
  bool socket = true;
  while (done < line.size()) {
    const char *from = line.constData() + done;
    const auto left = static_cast<size_t>(line.size() - done);
    // The journal's stream is a socket: MSG_NOSIGNAL keeps a closed one
    // from raising SIGPIPE.
    ssize_t n = socket ? ::send(fd_, from, left, MSG_NOSIGNAL) : ::write(fd_, from, left);
    if (n < 0 && socket && errno == ENOTSOCK) {
      socket = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}
