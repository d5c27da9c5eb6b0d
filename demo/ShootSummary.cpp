// Shows an activity summary window with a day's "g" rows as the relay sends
// them, for the screenshot in docs/shots/summary-graphs.png: the curves rise
// and fall, two half hours have no data (a break and a lone point), and the
// newest half hour is row 30.
//
//   lookout-shoot-summary

#include <QApplication>
#include <cmath>

#include "platform/ScriptedDialogs.h"
#include "summary/ActivitySummary.h"

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  ScriptedDialogs dialogs;
  dialogs.setFailureHandler([](const QString &) {});
  ActivitySummary w(nullptr, dialogs);
  w.SetCaption(QStringLiteral("Activity Summary for Peer 10.1.2.3"));

  // Row 0 starts the summary; the rows after the newest half hour (30) come
  // with negative numbers, and the 48th row shows the window and draws it.
  auto row = [](int r) {
    const double t = r / 48.0 * 2 * M_PI;
    const bool missing = r == 12 || r == 14 || r == 40;
    auto v = [&](double base, double swing) {
      return missing ? QByteArray("-1")
                     : QByteArray::number(std::lround(base + swing * std::sin(t)));
    };
    return v(85, 10) + ',' + v(120, 40) + ',' + v(2200, 300) + ',' + v(25, 15) + ',' + v(24, 20);
  };
  for (int r = 0; r < 48; ++r) w.PrepData(QByteArray::number(r <= 30 ? r : -r) + ',' + row(r));
  return app.exec();
}
