#include "main_window/MonitorLoad.h"

#include <QDateTime>
#include <QLabel>
#include <cmath>

#include "alarms/AlarmSubsystem.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "platform/HostInfo.h"
#include "platform/VbText.h"
#include "session/RelaySession.h"

namespace {
// The time-registry strips at their full height, blank.
void layOutTimeRegistry(MonitorMain &w) {
  const int rowStep = static_cast<int>(std::lround(MonitorMain::kTimeRegHeight / 50.0));
  for (size_t d = 0; d < w.TimeReg.size(); ++d) {
    TimeRegBox *box = w.TimeReg[d];
    QRect g = box->geometryTwips();
    g.setHeight(MonitorMain::kTimeRegHeight);
    box->setGeometryTwips(g);
    box->setRowStep(rowStep);
    box->setLineColour(w.Avg_Tot[d]->colour());
    for (int i = 0; i < TimeRegBox::kLines; ++i) box->setElement(i, 0);
  }
}

void showVersion(MonitorMain &w) {
  w.lblVersion->setText(HostInfo::VersionText());
  w.lblVersion->adjustSize();
}
}  // namespace

void LoadMonitor(MonitorMain &w, const std::function<void()> &unloadSplash) {
  // 1. State as the window is created (the session's state and channel
  // table start with their load values); Timer2 and Timer3 run from here
  // on, through the waits of the relay link below.
  w.gblCallDetCnt = 0;
  w.relay().beginLoad();

  // 2. Program version.
  showVersion(w);

  // 3. First line of the alarm list.
  w.session().alarms().log().append(QStringLiteral("Alarm list started on ") +
                                    vb::generalDate(QDateTime::currentDateTime()));

  // 4. The span panel's start values (span label 1, the cell origin) were
  // set when the session's channel table was made with the window.

  // 5. Relay link, or log playback in demonstration mode. This waits for the
  // relay's replies while messages are already dispatched.
  w.session().StartRelayOrPlayback();

  // 6. The splash has done its work.
  if (unloadSplash) unloadSplash();

  // 7. Time-registry strips.
  layOutTimeRegistry(w);

  // 8. Keep-alive and start-up completion: Timer2 runs (it is not started
  // again), and Timer2's next tick may finish start-up.
  w.relay().endLoad();
}

void ShowRunningSession(MonitorMain &w) {
  showVersion(w);
  layOutTimeRegistry(w);
}
