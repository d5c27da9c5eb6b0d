// fleet-preview: the fleet wall and the alarm console over fake gateways,
// for looking at them (screenshots), not a test.
//   fleet-preview [--gateways N] [--console] [--lines N] [--size WxH]
//                 [--full-screen] [--worst-first] [--track]

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "FakeFleet.h"
#include "fleet/AlarmConsole.h"
#include "fleet/AlarmConsoleModel.h"
#include "fleet/FleetWall.h"
#include "fleet/FleetWallModel.h"
#include "platform/Clock.h"
#include "preferences/Preferences.h"

// Fills one wall model and one console model with the same made-up gateways and alarm lines, then
// shows either the wall or the console over them. Both windows are built, but --console decides
// which one appears, so --full-screen has no effect beside it. Once the event loop runs, one timer
// hands the wall renewed snapshots and a second feeds the console new lines. Both timers work on
// main's own variables by reference, which live until exec() returns.
int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QCommandLineParser cl;
  cl.addOption({QStringLiteral("gateways"), QStringLiteral("How many."), QStringLiteral("n"),
                QStringLiteral("24")});
  cl.addOption({QStringLiteral("console"), QStringLiteral("Show the alarm console.")});
  cl.addOption({QStringLiteral("lines"), QStringLiteral("Alarm lines."), QStringLiteral("n"),
                QStringLiteral("200")});
  cl.addOption({QStringLiteral("size"), QStringLiteral("Window size."), QStringLiteral("WxH"),
                QStringLiteral("1600x1000")});
  cl.addOption({QStringLiteral("full-screen"), QStringLiteral("The wall full screen.")});
  cl.addOption({QStringLiteral("worst-first"), QStringLiteral("Sorted worst first.")});
  cl.addOption({QStringLiteral("track"), QStringLiteral("Track acknowledgements.")});
  cl.process(app);

  SystemClock clock;
  FleetWallModel wallModel(clock);
  AlarmConsoleModel consoleModel;
  Preferences preferences;
  // Set before the console is constructed with these preferences.
  if (cl.isSet(QStringLiteral("track")))
    preferences.setValue(QStringLiteral("alarms/acknowledge"), true);

  // Text that is no number converts to 0 and is raised to 1, so the "% n" below never divides by
  // zero.
  const int n = std::clamp(cl.value(QStringLiteral("gateways")).toInt(), 1, 1000);
  const qint64 now = clock.now().toMSecsSinceEpoch();
  for (int i = 0; i < n; ++i) {
    const GatewaySnapshot s = fakefleet::gateway(i, now);
    wallModel.take(s);
    consoleModel.setTitle(i, s.title);
  }
  const QStringList texts = {QStringLiteral("Span %1 red alarm (loss of signal)"),
                             QStringLiteral("Span %1 cleared"), QStringLiteral("Fan %1 failure"),
                             QStringLiteral("Power supply %1 restored")};
  const int lines = std::clamp(cl.value(QStringLiteral("lines")).toInt(), 0, 100000);
  for (int l = 0; l < lines; ++l) {
    GatewayAlarmLine a;
    a.gateway = (l * 7) % n;
    a.lineId = static_cast<quint64>(l + 1);
    // Oldest first, a second apart: of 200 lines the first arrived 200 s ago and the last 1 s ago.
    a.arrivedMs = now - (lines - l) * 1000;
    const int sec = l % 60;
    a.text = QStringLiteral("02:%1:%2 ")
                 .arg(10 + l / 60, 2, 10, QLatin1Char('0'))
                 .arg(sec, 2, 10, QLatin1Char('0')) +
             texts[l % texts.size()].arg(l % 16 + 1);
    a.acknowledged = l % 3 == 0;
    consoleModel.take(a);
  }
  // Comes before rowCount() is read for the half below.
  consoleModel.flush();
  // The older half seen.
  consoleModel.markSeen(0, consoleModel.rowCount() / 2);

  // Anything but two parts around an "x" leaves the window its own size.
  const QStringList size = cl.value(QStringLiteral("size")).split(QLatin1Char('x'));
  FleetWall wall(wallModel);
  AlarmConsole console(consoleModel, preferences);
  if (cl.isSet(QStringLiteral("worst-first"))) wall.sortAction().setChecked(true);
  if (cl.isSet(QStringLiteral("console"))) {
    if (size.size() == 2) console.resize(size[0].toInt(), size[1].toInt());
    console.show();
  } else {
    if (size.size() == 2) wall.resize(size[0].toInt(), size[1].toInt());
    if (cl.isSet(QStringLiteral("full-screen")))
      wall.fullScreenAction().setChecked(true);
    else
      wall.show();
  }
  // Keep the live ones live: a fresh snapshot every second.
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] {
    const qint64 t = clock.now().toMSecsSinceEpoch();
    for (int i = 0; i < n; ++i) {
      // Built from the start time, not t, so a silent gateway's silence grows: 42 s at first, 52 s
      // ten seconds later.
      GatewaySnapshot s = fakefleet::gateway(i, now);
      // Left out, their takenMs stays put and their news keeps ageing.
      if (i % 16 == 11 || s.link == GatewayLink::Unreadable) continue;  // the stuck ones
      s.takenMs = t;
      if (s.link != GatewayLink::Silent) s.lastMessageMs = t;
      wallModel.take(s);
    }
  });
  beat.start(1000);
  // And, for the console, new lines now and then.
  QTimer more;
  // The first lines took ids 1 to lines, so new ones carry on without repeating any.
  quint64 nextId = static_cast<quint64>(lines) + 1;
  QObject::connect(&more, &QTimer::timeout, [&] {
    for (int k = 0; k < 3; ++k, ++nextId) {
      GatewayAlarmLine a;
      // With 24 gateways, id 201 goes to 1005 % 24 = 21.
      a.gateway = static_cast<int>(nextId * 5 % static_cast<quint64>(n));
      a.lineId = nextId;
      a.arrivedMs = clock.now().toMSecsSinceEpoch();
      a.text = clock.now().toString(QStringLiteral("hh:mm:ss ")) +
               texts[static_cast<int>(nextId % 4)].arg(nextId % 16 + 1);
      consoleModel.take(a);
    }
  });
  if (cl.isSet(QStringLiteral("console"))) more.start(700);
  return app.exec();
}
