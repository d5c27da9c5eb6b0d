// The whole monitor's message handling: the input is a relay stream ("|"
// after every message) framed into the ring and taken by the real
// dispatcher, whose handlers act on the real main window, channel table,
// alarm list, pager, summaries, call details and broadcast window (all
// offscreen). Tones and mail go to recording doubles; dialogs get neutral
// answers. The first byte chooses the window's options, so the handlers'
// branches for DS0 groups, sounds and paging are reached.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <cstdlib>
#include <memory>

#include "FuzzInput.h"
#include "alarms/AlarmSubsystem.h"
#include "alarms/Pager.h"
#include "app/Settings.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/RecordingMailer.h"
#include "platform/RecordingTone.h"
#include "platform/ScriptedDialogs.h"
#include "relay/Dispatcher.h"
#include "relay/MessageRing.h"
#include "relay/TcpFramer.h"

namespace {
// Enough for any sequence a fuzzer input makes; a hang shows as a timeout.
constexpr int kMaxTicks = 100000;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Never destroyed: a static application would be torn down by exit
  // handlers after parts of Qt it needs are gone.
  new QApplication(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t options = in.byte();

  Settings settings;
  settings.DemoMode = true;  // no relay; the missing log is reported once
  settings.LogFilePath = QStringLiteral("/nonexistent/lookout-fuzz/Monitor.Log");
  settings.WindowTitle = QStringLiteral("Site");
  settings.ComputerName = QStringLiteral("DESK");
  settings.MailPagees = QStringLiteral("ops@example.net;noc@example.net");
  settings.MailMask = QStringLiteral("*4*14*");
  settings.MailStrMask = QStringLiteral("Fan;temperature");
  settings.MailStrAllow = QStringLiteral("Power");
  ScriptedDialogs dialogs;
  dialogs.setFailureHandler([](const QString &) {});
  RecordingTone tone;
  RecordingMailer mailer;
  {
    StandaloneMonitor w(settings, dialogs);
    w.EndProgram = [](int) {};
    MonitorSession &s = w.session();
    s.alarms().setTone(tone);
    s.alarms().setMailer(mailer);
    s.alarms().pager().setPause([](int) {});
    w.Load({});
    w.AllowSounds->setChecked(options & 1);
    w.EnablePager->setChecked(options & 2);
    if (options & 4) w.Ds0Groups->trigger();

    TcpFramer framer;
    framer.receive(in.rest(), s.ring());
    for (int ticks = 0; s.ring().pendingCount() > 0; ++ticks) {
      FUZZ_CHECK(ticks < kMaxTicks);
      s.dispatcher().tick();
    }
    QCoreApplication::processEvents();
    s.Unload();
  }
  // Windows closed with deleteLater go now, not in a later input's run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
