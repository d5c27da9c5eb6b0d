#pragma once
// The whole monitor for fault tests: the main window with its session,
// talking TCP to a relay on a loopback port, with a short watchdog (Timer3
// every 20 ms, the relay's acknowledgement due within a second), shortened
// waits, scripted dialogs, and the message log recording into a temporary
// folder from the start. The log is the witness of what was dispatched: the
// dispatcher writes one record for every message it takes, before handling
// it.

#include <QAction>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/RunState.h"
#include "app/Settings.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "relay/RelayLink.h"
#include "session/RelaySession.h"
#include "tools/DebugInfo.h"
#include "tools/MessageLog.h"
#include "tools/MessageLogRecorder.h"

class RecordingMonitor {
 public:
  static constexpr int kWaitMs = 20000;  // generous: the machine may be busy

  QTemporaryDir dir;
  Settings settings;
  ScriptedDialogs dialogs;
  std::unique_ptr<MonitorMain> window;

  explicit RecordingMonitor(quint16 relayPort) {
    settings.RelayProtocol = 0;  // TCP
    settings.RelayIp = QStringLiteral("127.0.0.1");
    settings.RelayTcpPort = static_cast<qint16>(relayPort);
    settings.ComputerName = QStringLiteral("DESK-9");
    settings.WatchdogTo = 2;
    settings.LogFilePath = dir.filePath(QStringLiteral("Monitor.Log"));
  }

  MonitorMain &w() { return *window; }
  // The settings the running monitor reads: its relay session's own copy
  // once the window is made.
  Settings &live() { return window ? window->relay().settings() : settings; }
  MonitorSession &s() { return window->session(); }

  // Makes the window, starts recording (unless told not to) and loads it
  // (the relay link opens).
  void start(bool record = true) {
    window = std::make_unique<StandaloneMonitor>(settings, dialogs);
    window->EndProgram = [](int) {};
    RelayLink::Timing timing;
    timing.replyPassMs = 20;
    s().link().setTiming(timing);
    window->Timer3.setInterval(settings.WatchdogTo * 10);
    window->Timer2.setInterval(1000);
    if (record) {
      dialogs.answerYesNo(true);  // "This will erase ..."
      window->LogMsgs->trigger();
    }
    window->Load({});
    window->show();
  }

  // The debug window, opened (it is made on first use).
  DebugInfo &debug() {
    if (!s().view().debugWindow()) window->ShowDebug->trigger();
    return *s().view().debugWindow();
  }

  // The messages recorded so far, in the file's order.
  QList<QByteArray> logged() {
    s().messageLog().flush();
    messagelog::Reader reader;
    QList<QByteArray> messages;
    if (!reader.open(live().LogFilePath)) return messages;
    while (const auto r = reader.next()) messages << r->message;
    return messages;
  }

  // The window answers: an event posted to it now runs soon.
  bool answers() {
    auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        window.get(), [ran] { *ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([ran] { return *ran; }, kWaitMs);
  }

  // Waits until every message of `expected` has been recorded.
  bool waitLogged(const QList<QByteArray> &expected) {
    return QTest::qWaitFor(
        [&] {
          const QList<QByteArray> log = logged();
          for (const QByteArray &m : expected)
            if (!log.contains(m)) return false;
          return true;
        },
        kWaitMs);
  }

  ~RecordingMonitor() {
    if (window) window->close();
  }
};

// `count` messages a relay sends: prefix + 0, prefix + 1, ...
inline QList<QByteArray> Numbered(const QByteArray &prefix, int count) {
  QList<QByteArray> out;
  for (int i = 0; i < count; ++i) out << prefix + QByteArray::number(i);
  return out;
}

// The messages of `log` that start with `prefix`, in order.
inline QList<QByteArray> WithPrefix(const QList<QByteArray> &log, const QByteArray &prefix) {
  QList<QByteArray> out;
  for (const QByteArray &m : log)
    if (m.startsWith(prefix)) out << m;
  return out;
}

// The messages of `log` other than `answer`: the relay's "+W" to the
// keep-alives, which come whenever the watchdog asks.
inline QList<QByteArray> Without(const QList<QByteArray> &log, const QByteArray &answer = "+W") {
  QList<QByteArray> out;
  for (const QByteArray &m : log)
    if (m != answer) out << m;
  return out;
}
