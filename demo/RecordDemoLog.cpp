// Records a demonstration log: the monitor's window connects to a relay over
// TCP, "&Record Log File" is switched on before the first message and off
// after the given time, exactly as an operator would record one; once the
// start-up is done the failed-call reports are switched on ("NoRoute"), so
// the log carries them too. The log is
// then read back and checked: every message must be one a log reader takes
// back whole (no CR, LF or double quote inside it).
//
//   lookout-record-demo PORT SECONDS LOGFILE

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <cstdio>

#include "app/Settings.h"
#include "main_window/MonitorMain.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "tools/MessageLog.h"

namespace {

// Start-up is done within the watchdog's first few seconds.
constexpr int kReportsAfterMs = 8000;

int fail(const char *what) {
  std::fprintf(stderr, "lookout-record-demo: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  bool portOk = false;
  bool secondsOk = false;
  const int port = args.value(1).toInt(&portOk);
  const int seconds = args.value(2).toInt(&secondsOk);
  if (args.size() != 4 || !portOk || port < 1 || port > 32767 || !secondsOk || seconds < 1) {
    return fail("usage: lookout-record-demo PORT SECONDS LOGFILE (PORT below 32768)");
  }
  const QString logPath = args[3];

  Settings settings;
  settings.RelayProtocol = 0;  // TCP
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(port);
  settings.WindowTitle = QStringLiteral("Lookout demo - North exchange");
  settings.ComputerName = QStringLiteral("DEMO-DESK");
  settings.LogFilePath = logPath;
  ScriptedDialogs dialogs;
  // Nothing but the erase question is expected; anything else is answered
  // No and reported.
  dialogs.setFailureHandler([](const QString &why) {
    std::fprintf(stderr, "lookout-record-demo: %s\n", qPrintable(why));
  });
  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [](int) {};

  dialogs.answerYesNo(true);  // "This will erase ... Proceed?"
  w.LogMsgs->trigger();
  w.Load({});
  QTimer::singleShot(kReportsAfterMs, &app, [&] { w.NoRoute->click(); });
  QTimer::singleShot(seconds * 1000, &app, [&] {
    w.LogMsgs->trigger();  // stops recording; the file is complete
    QApplication::quit();
  });
  app.exec();
  w.close();

  messagelog::Reader reader;
  if (!reader.open(logPath)) return fail("the log cannot be read back");
  int records = 0;
  while (const auto record = reader.next()) {
    const QByteArray &m = record->message;
    if (m.contains('\r') || m.contains('\n') || m.contains('"')) {
      std::fprintf(stderr, "lookout-record-demo: record %d holds a line end or a quote\n",
                   records + 1);
      return 1;
    }
    ++records;
  }
  if (reader.skipped() > 0 || records == 0) return fail("the log holds lines that are no record");
  std::printf("%d records in %s\n", records, qPrintable(logPath));
  return 0;
}
