#pragma once
// The service's log: one line per event on standard error. Started by
// systemd (JOURNAL_STREAM names the device and inode of standard error),
// each line begins with the priority prefix the journal reads: "<3>" error,
// "<4>" warning, "<6>" info. In a terminal, or on any other stream, it is
// plain text: warnings and errors say so in a word, the journal's prefix is
// left out.
//
// Nothing secret reaches the log: the user and password part of any address
// (scheme://user:password@host) is blanked, and so is every secret the
// service names (the mail password), whether as it is or in base64, the
// form an SMTP sign-on gives it. Text from outside stays one line: control
// characters are written as \xHH, so a relay message cannot start a line of
// its own with a priority of its choice.

#include <QByteArray>
#include <QList>
#include <QString>

enum class LogPriority { Error = 3, Warning = 4, Info = 6 };

struct LogEvent {
  LogPriority priority = LogPriority::Info;
  QString text;
  bool operator==(const LogEvent &) const = default;
};

struct WatchdogReport;

// The kinds of lines the service writes.
namespace servicelog {
// An alarm line as the alarm list shows it.
LogEvent alarmLine(const QString &line);
// A watchdog report: an outage ("#14 Gateway relay not responding") or a
// return ("#14 Gateway Relay is Back").
LogEvent watchdogReport(const QString &report, bool outage);
// A line of the alarm log: with the watchdog's report when the watchdog
// listed it (an outage an error, its other reports information), any other
// line as alarmLine.
LogEvent alarmLogLine(const QString &line, const WatchdogReport *watchdog);
LogEvent pageSent(const QString &recipient, const QString &subject);
// The mailer's failure: its number and description.
LogEvent pageFailed(const QString &recipient, int number, const QString &description);
// What the window would show in a message box.
LogEvent notice(const QString &text, LogPriority priority = LogPriority::Warning);
}  // namespace servicelog

class ServiceLog {
 public:
  enum class Style { Plain, Journal };

  // Journal when journalStream ("DEVICE:INODE", the value of JOURNAL_STREAM)
  // names the file open as fd; Plain otherwise.
  static Style StyleFor(int fd, const QByteArray &journalStream);

  // Writes to fd (standard error), in the style its JOURNAL_STREAM gives.
  explicit ServiceLog(int fd = 2);
  ServiceLog(int fd, Style style);

  Style style() const { return style_; }

  // A text that never appears in the log (empty ones are ignored).
  void addSecret(const QByteArray &secret);

  // The line for event, newline included, as write() sends it.
  QByteArray format(const LogEvent &event) const;
  // Writes the line whole; false when the stream would not take it (a
  // journal stream that closed ends no process: the line is lost, the
  // service goes on).
  bool write(const LogEvent &event) const;

 private:
  QString withoutSecrets(QString text) const;

  int fd_;
  Style style_;
  QList<QByteArray> secrets_;
};
