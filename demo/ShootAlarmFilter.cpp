// Shows the main window's alarm list with data export on and its filter in
// use, for the screenshot in docs/shots/alarm-filter.png: 3,400 gateway
// alarms of a busy night are fed through the dispatcher as the relay would
// send them, the Alarms tab is brought up and the filter narrows the list
// to one span's alarms.
//
//   lookout-shoot-alarm-filter [FILTER]      (default "span 7")

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include "app/Settings.h"
#include "export/ExportChoices.h"
#include "main_window/ExportWiring.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "preferences/Preferences.h"
#include "relay/Dispatcher.h"

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  const QString filter = args.value(1, QStringLiteral("span 7"));

  Settings settings;
  settings.RelayProtocol = 0;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = 1;  // nothing listens: the list is fed below
  settings.WindowTitle = QStringLiteral("Lookout demo - North exchange");
  ScriptedDialogs dialogs;
  dialogs.setFailureHandler([](const QString &) {});
  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [](int) {};
  w.MaxListCount->setText(QStringLiteral("5000"));

  const QList<QByteArray> night = {"#31 Span 13 frame slip",
                                   "#21 Span 3 remote alarm indication",
                                   "#32 Span 11 CRC error",
                                   "#31 Span 2 frame slip",
                                   "#21 Span 14 remote alarm indication",
                                   "#32 Span 5 CRC error",
                                   "Event 7: gateway configuration saved",
                                   "#31 Span 9 frame slip"};
  MonitorSession &s = w.session();
  int spanSeven = 0;
  for (int i = 0; i < 3400; ++i) {
    QByteArray text = night[i % night.size()];
    if (i % 283 == 100)
      text = (spanSeven++ % 2 == 0) ? "#12 Span 7 loss of signal" : "#13 Span 7 signal restored";
    s.ring().store("A" + text);
  }
  while (s.ring().pendingCount() > 0) s.dispatcher().tick();

  w.preferences().setValue(export_choices::kOn, true);
  w.SSTab1->setCurrentIndex(MonitorMain::kAlarmsTab);
  w.show();
  s.exportWiring().filterBox()->setText(filter);
  s.exportWiring().filterBox()->setFocus();
  return app.exec();
}
