// The switches of one relay under QCoreApplication: each switch keeps its
// own value, signals a change once with the new value, and a set to the
// value it has is no change.

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "app/SessionSwitches.h"

namespace {

// One switch reached by its setter, getter and change signal; values are
// carried as int so that flags and limits share one table.
struct Switch {
  std::function<void(SessionSwitches &, int)> set;
  std::function<int(const SessionSwitches &)> get;
  std::function<QSignalSpy *(SessionSwitches &)> spy;
};

template <typename T>
Switch switchOf(void (SessionSwitches::*set)(T), T (SessionSwitches::*get)() const,
                void (SessionSwitches::*changed)(T)) {
  return {[set](SessionSwitches &s, int v) { (s.*set)(static_cast<T>(v)); },
          [get](const SessionSwitches &s) { return static_cast<int>((s.*get)()); },
          [changed](SessionSwitches &s) { return new QSignalSpy(&s, changed); }};
}

const QList<std::pair<const char *, Switch>> &allSwitches() {
  using S = SessionSwitches;
  static const QList<std::pair<const char *, Switch>> all = {
      {"soundsAllowed",
       switchOf(&S::setSoundsAllowed, &S::soundsAllowed, &S::soundsAllowedChanged)},
      {"pagerOn", switchOf(&S::setPagerOn, &S::pagerOn, &S::pagerOnChanged)},
      {"recording", switchOf(&S::setRecording, &S::recording, &S::recordingChanged)},
      {"playing", switchOf(&S::setPlaying, &S::playing, &S::playingChanged)},
      {"privileged", switchOf(&S::setPrivileged, &S::privileged, &S::privilegedChanged)},
      {"debugTracing", switchOf(&S::setDebugTracing, &S::debugTracing, &S::debugTracingChanged)},
      {"listMaximum", switchOf(&S::setListMaximum, &S::listMaximum, &S::listMaximumChanged)},
      {"watchdogIntervalMs",
       switchOf(&S::setWatchdogIntervalMs, &S::watchdogIntervalMs, &S::watchdogIntervalMsChanged)},
      {"ds0Groups", switchOf(&S::setDs0Groups, &S::ds0Groups, &S::ds0GroupsChanged)},
      {"noRoute", switchOf(&S::setNoRoute, &S::noRoute, &S::noRouteChanged)},
  };
  return all;
}

}  // namespace

class TestSessionSwitches : public QObject {
  Q_OBJECT

 private slots:
  void changes_data();
  void changes();
};

void TestSessionSwitches::changes_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<int>("initial");
  QTest::addColumn<int>("other");

  // As the window starts: everything off, 200 lines, a 1.5 s watchdog.
  const QList<std::pair<int, int>> values = {{0, 1}, {0, 1},    {0, 1},      {0, 1}, {0, 1},
                                             {0, 1}, {200, 50}, {1500, 150}, {0, 1}, {0, 2}};
  for (int i = 0; i < allSwitches().size(); ++i)
    QTest::newRow(allSwitches()[i].first) << i << values[i].first << values[i].second;
}

void TestSessionSwitches::changes() {
  QFETCH(int, index);
  QFETCH(int, initial);
  QFETCH(int, other);
  SessionSwitches s;
  const Switch &sw = allSwitches()[index].second;
  QCOMPARE(sw.get(s), initial);

  // Every other switch is watched too: a set touches only its own.
  QList<QSignalSpy *> spies;
  QList<int> before;
  for (const auto &[name, each] : allSwitches()) {
    spies << each.spy(s);
    before << each.get(s);
  }

  sw.set(s, initial);  // the value it has: no change
  sw.set(s, other);
  sw.set(s, other);
  sw.set(s, initial);
  for (int i = 0; i < allSwitches().size(); ++i) {
    if (i == index) {
      QCOMPARE(spies[i]->size(), 2);
      QCOMPARE(spies[i]->at(0).at(0).toInt(), other);
      QCOMPARE(spies[i]->at(1).at(0).toInt(), initial);
    } else {
      QCOMPARE(spies[i]->size(), 0);
      QCOMPARE(allSwitches()[i].second.get(s), before[i]);
    }
  }
  qDeleteAll(spies);
}

QTEST_GUILESS_MAIN(TestSessionSwitches)
#include "tst_sessionswitches.moc"
