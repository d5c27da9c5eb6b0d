// The whole monitor for a long run (scripts/soak): the program's own start
// with a configuration file, then every window it has opened and kept open,
// while the relay (relay-sim) sends its traffic, alarms and link load, and
// pages go to an SMTP server. Each interval one CSV row goes to stdout:
//
//   seconds,rss_kb,open_files,x_resources,x_pixmap_kb,max_stall_ms
//
// rss_kb is VmRSS, open_files the entries of /proc/self/fd, x_resources the
// X server's count of resources this client holds (X-Resource extension),
// x_pixmap_kb the bytes of its pixmaps, max_stall_ms how late a 100 ms probe
// timer fired at worst during the interval (how long the window did not
// answer).
//
// Usage: soak_monitor FOLDER INIFILE [SAMPLE_SECONDS]
// FOLDER plays the program's folder; INIFILE is taken relative to it, as the
// program's argument is. The run ends when the process is told to (SIGTERM).

#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/Settings.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorStartUp.h"
#include "platform/HostInfo.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "summary/SummaryRequest.h"
#include "summary/SummaryWindows.h"

namespace {

qint64 RssKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  return -1;
}

qint64 OpenFiles() {
  return QDir(QStringLiteral("/proc/self/fd"))
      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
      .size();
}

struct XUse {
  qint64 resources = -1;
  qint64 pixmapKb = -1;
};

// What the X server holds for this client, asked on the program's own
// connection: its resource base names the client.
XUse XResources() {
  XUse use;
  auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return use;
  xcb_connection_t *c = x11->connection();
  const quint32 base = xcb_get_setup(c)->resource_id_base;
  if (auto *r = xcb_res_query_client_resources_reply(c, xcb_res_query_client_resources(c, base),
                                                     nullptr)) {
    use.resources = 0;
    for (auto it = xcb_res_query_client_resources_types_iterator(r); it.rem > 0;
         xcb_res_type_next(&it))
      use.resources += it.data->count;
    free(r);
  }
  if (auto *r = xcb_res_query_client_pixmap_bytes_reply(
          c, xcb_res_query_client_pixmap_bytes(c, base), nullptr)) {
    use.pixmapKb = (static_cast<qint64>(r->bytes_overflow) << 32 | r->bytes) / 1024;
    free(r);
  }
  return use;
}

}  // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lookout"));
  const QStringList args = QApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: soak_monitor FOLDER INIFILE [SAMPLE_SECONDS]\n");
    return 2;
  }
  const int sampleSeconds = args.size() > 3 ? qMax(1, args.at(3).toInt()) : 60;
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    Twips::setDpi(screen->logicalDotsPerInch());

  // A question nobody answers during a soak is reported and answered No.
  ScriptedDialogs dialogs;
  dialogs.setFailureHandler([](const QString &what) {
    std::fprintf(stderr, "soak: unanswered dialog: %s\n", qPrintable(what));
  });
  Settings settings;
  StartUpContext ctx{settings,
                     dialogs,
                     args.at(1),
                     HostInfo::ComputerName(),
                     [](int status) { std::_Exit(status); },
                     {},
                     nullptr,
                     {},
                     {},
                     {},
                     {},
                     {},
                     {}};
  if (const auto status = StartUp({args.at(0), args.at(2)}, ctx)) return *status;
  MonitorMain &w = *ctx.main;
  MonitorSession &s = w.session();

  // Every window: the debug window, two call detail windows, the broadcast
  // window, the time registry strips and a live summary, asked for again
  // every few minutes so that all five summary windows fill in turn.
  w.ShowDebug->trigger();  // checked, and the window shown
  w.CallDet->trigger();
  w.CallDet->trigger();
  w.MegBst->trigger();
  QTest::mouseDClick(w.centralWidget(), Qt::LeftButton, {}, QPoint(1, 1));
  SummaryWindows &summaries = s.summaries();
  summaries.runRequest = [](SummaryRequest &dialog) {
    if (dialog.DetectedPeers->count() > 0)
      dialog.DetectedPeers->setCurrentIndex(0);
    else
      dialog.DetectedPeers->setEditText(QStringLiteral("1"));
    dialog.OK_Button->click();
  };
  QTimer summaryTimer;
  QObject::connect(&summaryTimer, &QTimer::timeout, &w, [&w] { w.Summary24->trigger(); });
  QTimer::singleShot(5000, &w, [&w, &summaryTimer] {
    w.Summary24->trigger();
    summaryTimer.start(180'000);
  });

  // The probe: how late a 100 ms timer fires.
  QElapsedTimer sinceProbe;
  sinceProbe.start();
  qint64 maxStallMs = 0;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout,
                   [&] { maxStallMs = qMax(maxStallMs, sinceProbe.restart() - 100); });
  probe.start(100);

  QElapsedTimer run;
  run.start();
  std::printf("seconds,rss_kb,open_files,x_resources,x_pixmap_kb,max_stall_ms\n");
  std::fflush(stdout);
  const auto sample = [&] {
    const XUse x = XResources();
    std::printf("%lld,%lld,%lld,%lld,%lld,%lld\n", run.elapsed() / 1000, RssKb(), OpenFiles(),
                x.resources, x.pixmapKb, maxStallMs);
    std::fflush(stdout);
    maxStallMs = 0;
  };
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, sample);
  sampler.start(sampleSeconds * 1000);
  QTimer::singleShot(10'000, sample);  // a first row once the windows are up

  return QApplication::exec();
}
