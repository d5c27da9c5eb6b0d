// The alert model with a manual clock: the labels an alarm line gets, the
// end an outage is sent with at each re-send and its resolution, the time
// a relay alarm fires for, the heartbeat, the bound on alarms firing, and
// the JSON Alertmanager is sent.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>
#include <algorithm>
#include <optional>

#include "alerting/AlertModel.h"
#include "platform/Clock.h"

using Labels = QMap<QString, QString>;

namespace {

// The first string is expected back as the "gateway" label and the second as "relay" on the alerts
// the model makes.
const AlertIdentity kIdentity{QStringLiteral("North"), QStringLiteral("10.0.0.7:5001")};

// A copy: the list handed over is often a temporary.
std::optional<Alert> named(const QList<Alert> &alerts, const QString &alertname) {
  // Gives the first match only. That is enough for outages and the heartbeat, but relay alarms
  // share the name LookoutAlarm, so a particular alarm has to be found by its whole label set.
  for (const Alert &a : alerts)
    if (a.labels.value(QStringLiteral("alertname")) == alertname) return a;
  return std::nullopt;
}

}  // namespace

// Time stands still unless a test moves the ManualClock, so starts and ends can be compared
// exactly. The calls that report something return the alerts to send now, while resend() returns
// all that still fire with their ends brought up to date; the tests check both views against each
// other.
class TestAlertModel : public QObject {
  Q_OBJECT

 private slots:
  void alarmLabels_data();
  void alarmLabels();
  void outageFiresUntilItsReturn_data();
  void outageFiresUntilItsReturn();
  void alarmFiresForItsTimeFromTheLastOccurrence_data();
  void alarmFiresForItsTimeFromTheLastOccurrence();
  void heartbeatAlwaysFires();
  void alarmsFiringAreBounded();
  void json();
};

void TestAlertModel::alarmLabels_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("alarm");  // empty: no such label
  QTest::addColumn<QString>("span");

  QTest::newRow("number and span") << QStringLiteral("03/03/01 02:05 PM ---#12 Span 4 LOS") << "12"
                                   << "4";
  QTest::newRow("number, no span") << QStringLiteral("03/03/01 02:05 PM ---#7 Fan failure") << "7"
                                   << "";
  QTest::newRow("no number") << QStringLiteral("03/03/01 02:05 PM ---Power restored") << ""
                             << "";
  // The span is taken as a number, whatever the case of the word, so "04" and "4" give one label
  // value and therefore one alert.
  QTest::newRow("span in lower case, leading zero")
      << QStringLiteral("03/03/01 02:05 PM ---#3 red alarm on span 04") << "3"
      << "4";
  // "span" has to stand as a word of its own. Matching its first letters only would turn "spanning
  // tree 2" into span 2.
  QTest::newRow("a word that only begins with span")
      << QStringLiteral("03/03/01 02:05 PM ---#3 spanning tree 2 changed") << "3"
      << "";
  // 99999 is above 65535. The line still becomes an alert, only without the "alarm" label.
  QTest::newRow("number beyond 16 bits") << QStringLiteral("03/03/01 02:05 PM ---#99999 odd") << ""
                                         << "";
}

void TestAlertModel::alarmLabels() {
  QFETCH(QString, line);
  QFETCH(QString, alarm);
  QFETCH(QString, span);
  ManualClock clock;
  AlertModel model(clock, kIdentity);
  const QList<Alert> sent = model.alarm(line);
  QCOMPARE(sent.size(), 1);
  Labels want{{QStringLiteral("alertname"), QStringLiteral("LookoutAlarm")},
              {QStringLiteral("gateway"), QStringLiteral("North")},
              {QStringLiteral("relay"), QStringLiteral("10.0.0.7:5001")}};
  // The whole label map is compared, so a label that should be missing must not be there even with
  // an empty value.
  if (!alarm.isEmpty()) want.insert(QStringLiteral("alarm"), alarm);
  if (!span.isEmpty()) want.insert(QStringLiteral("span"), span);
  QCOMPARE(sent.first().labels, want);
  QCOMPARE(sent.first().annotations.value(QStringLiteral("summary")), line);
}

void TestAlertModel::outageFiresUntilItsReturn_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("alertname");
  QTest::addColumn<QString>("line");
  QTest::newRow("relay") << int(Outage::Relay) << "LookoutRelayDown"
                         << QStringLiteral("03/03/01 02:05 PM ---#14 Gateway relay not responding");
  QTest::newRow("gateway") << int(Outage::Gateway) << "LookoutGatewayDown"
                           << QStringLiteral("03/03/01 02:05 PM ---#4 Gateway not responding");
}

void TestAlertModel::outageFiresUntilItsReturn() {
  QFETCH(int, kind);
  QFETCH(QString, alertname);
  QFETCH(QString, line);
  ManualClock clock;
  const QDateTime t0 = clock.now();
  AlertModel model(clock, kIdentity);

  // The table holds the kind as an int, and it is cast back to the enum here and in the repeated
  // report below.
  const QList<Alert> fired = model.outage(Outage(kind), line);
  QCOMPARE(fired.size(), 1);
  QCOMPARE(fired.first().labels.value(QStringLiteral("alertname")), alertname);
  QCOMPARE(fired.first().startsAt, t0);
  QCOMPARE(fired.first().endsAt, t0.addSecs(90));  // three re-sends ahead

  // Re-sent long past its first end: the end keeps moving on, the start stays.
  for (int n = 1; n <= 10; ++n) {
    // Ten steps of 30 s reach t0 + 300 s. Already at the fourth step, t0 + 120 s, the first end at
    // t0 + 90 s has passed, and the alert is kept alive only by its new end at t0 + 210 s.
    clock.advance(30'000);
    const std::optional<Alert> a = named(model.resend(), alertname);
    QVERIFY2(a, qPrintable(QStringLiteral("re-send %1").arg(n)));
    QCOMPARE(a->startsAt, t0);
    QCOMPARE(a->endsAt, clock.now().addSecs(90));
  }
  // The watchdog says it again: still the one alert, same start.
  QCOMPARE(model.outage(Outage(kind), line).first().startsAt, t0);
  QCOMPARE(model.firingCount(), 1);

  // Moves the clock off the last re-send, so the end of the resolved alert, t0 + 305 s, can only
  // come from the time of the return.
  clock.advance(5'000);
  const QList<Alert> resolved = model.back();
  QCOMPARE(resolved.size(), 1);
  // Alertmanager tells alerts apart by their labels. If the resolution differed in one of them, it
  // would open another alert and leave the outage firing until its end.
  QCOMPARE(resolved.first().labels, fired.first().labels);  // the same alert
  QCOMPARE(resolved.first().endsAt, clock.now());
  QVERIFY(!named(model.resend(), alertname));
  // The first return took the outage out of the model, so a second one has nothing to resolve and
  // gives nothing to send.
  QVERIFY(model.back().isEmpty());
}

void TestAlertModel::alarmFiresForItsTimeFromTheLastOccurrence_data() {
  QTest::addColumn<int>("eventSecs");
  // 0 stands for "leave the timing as it is", which puts the built-in default under test as well.
  QTest::newRow("default 15 minutes") << 0;
  QTest::newRow("2 minutes") << 120;
}

void TestAlertModel::alarmFiresForItsTimeFromTheLastOccurrence() {
  QFETCH(int, eventSecs);
  AlertTiming timing;
  if (eventSecs > 0) timing.eventSecs = eventSecs;
  const qint64 life = timing.eventSecs * 1000LL;
  QCOMPARE(AlertTiming{}.eventSecs, 15 * 60);

  ManualClock clock;
  const QDateTime t0 = clock.now();
  AlertModel model(clock, kIdentity, timing);
  // The two lines differ only in their time of day, which is not part of the labels, so the second
  // is a repeat of the same alarm and not a new one.
  const QString first = QStringLiteral("03/03/01 02:05 PM ---#12 Span 4 LOS");
  const QString again = QStringLiteral("03/03/01 02:06 PM ---#12 Span 4 LOS");
  QCOMPARE(model.alarm(first).first().endsAt, t0.addMSecs(life));

  clock.advance(life / 2);
  const QDateTime repeat = clock.now();
  // With the default of 900 s the repeat comes at t0 + 450 s. The start stays at t0, the end moves
  // from t0 + 900 s to t0 + 1350 s, and the summary takes the newer line.
  const Alert moved = model.alarm(again).first();
  QCOMPARE(moved.startsAt, t0);
  QCOMPARE(moved.endsAt, repeat.addMSecs(life));
  QCOMPARE(moved.annotations.value(QStringLiteral("summary")), again);

  // Past the first occurrence's end it still fires, until the last one's.
  clock.setNow(t0.addMSecs(life + 1000));
  QCOMPARE(model.resend().size(), 1);
  // The end itself no longer counts as firing: one millisecond before it the alarm is still sent,
  // exactly on it the list is empty and the model holds nothing.
  clock.setNow(repeat.addMSecs(life - 1));
  QCOMPARE(model.resend().size(), 1);
  clock.setNow(repeat.addMSecs(life));
  QVERIFY(model.resend().isEmpty());
  QCOMPARE(model.firingCount(), 0);

  // An outage is not an event: it does not end by itself.
  model.outage(Outage::Relay, QStringLiteral("#14 Gateway relay not responding"));
  clock.advance(life * 4);
  QCOMPARE(model.resend().size(), 1);
}

void TestAlertModel::heartbeatAlwaysFires() {
  ManualClock clock;
  const QDateTime t0 = clock.now();
  // Without the heartbeat switched on, a model to which nothing was reported has nothing to
  // re-send.
  AlertModel quiet(clock, kIdentity);
  QVERIFY(quiet.resend().isEmpty());

  AlertTiming timing;
  timing.heartbeat = true;
  AlertModel model(clock, kIdentity, timing);
  for (int n = 0; n < 5; ++n) {
    const std::optional<Alert> h = named(model.resend(), QStringLiteral("LookoutHeartbeat"));
    QVERIFY(h);
    // The start is the time the model was made and stays there, while the end is 90 s ahead of
    // each re-send: t0 + 90 s at first, t0 + 210 s at the fifth.
    QCOMPARE(h->startsAt, t0);
    QCOMPARE(h->endsAt, clock.now().addSecs(90));
    QCOMPARE(h->labels.value(QStringLiteral("gateway")), QStringLiteral("North"));
    clock.advance(30'000);
  }
  // A return resolves outages, never the heartbeat.
  model.outage(Outage::Gateway, QStringLiteral("#4 Gateway not responding"));
  QCOMPARE(model.back().size(), 1);
  QVERIFY(named(model.resend(), QStringLiteral("LookoutHeartbeat")));
}

void TestAlertModel::alarmsFiringAreBounded() {
  ManualClock clock;
  AlertModel model(clock, kIdentity);
  model.outage(Outage::Relay, QStringLiteral("#14 Gateway relay not responding"));
  const QString oldest = QStringLiteral("#1 first of the flood");
  model.alarm(oldest);
  // One millisecond between alarms gives each its own time, so it is clear which of them is the
  // oldest.
  clock.advance(1);
  // Together with the first this makes 2 * kMaxAlarms - 1 different alarms, so kMaxAlarms - 1 of
  // them have to give way, the very first among them.
  for (int n = 2; n < 2 * AlertModel::kMaxAlarms; ++n) {
    model.alarm(QStringLiteral("#%1 flood").arg(n));
    clock.advance(1);
  }
  // The one on top is the relay outage: it does not count against the bound and is not pushed out
  // by a flood of alarms.
  QCOMPARE(model.firingCount(), AlertModel::kMaxAlarms + 1);
  const QList<Alert> firing = model.resend();
  QVERIFY(named(firing, QStringLiteral("LookoutRelayDown")));
  const Labels oldestLabels = model.alarmLabels(oldest);
  // Compared by labels, since every alarm of the flood has the same alertname.
  QVERIFY(std::none_of(firing.cbegin(), firing.cend(),
                       [&](const Alert &a) { return a.labels == oldestLabels; }));
}

void TestAlertModel::json() {
  Alert a;
  // The gateway label is empty on purpose: it is expected to be left out of the JSON, so two keys
  // remain below.
  a.labels = {{QStringLiteral("alertname"), QStringLiteral("LookoutAlarm")},
              {QStringLiteral("gateway"), QString()},
              {QStringLiteral("alarm"), QStringLiteral("12")}};
  a.annotations = {{QStringLiteral("summary"), QStringLiteral("#12 \"Span\" 4 \u00e9")}};
  // Local time two hours east of UTC.
  a.startsAt = QDateTime(QDate(2001, 3, 3), QTime(14, 5, 17, 250), QTimeZone(7200));
  a.endsAt = a.startsAt.addSecs(90);

  const QJsonDocument doc = QJsonDocument::fromJson(AlertsJson({a}));
  QVERIFY(doc.isArray());
  QCOMPARE(doc.array().size(), 1);
  const QJsonObject o = doc.array().first().toObject();
  const QJsonObject labels = o.value(QStringLiteral("labels")).toObject();
  // QJsonObject returns its keys sorted, so the order here does not depend on the order in which
  // the labels were written.
  QCOMPARE(labels.keys(), (QStringList{QStringLiteral("alarm"), QStringLiteral("alertname")}));
  QCOMPARE(o.value(QStringLiteral("annotations")).toObject().value(QStringLiteral("summary")),
           QStringLiteral("#12 \"Span\" 4 \u00e9"));
  // Times go out in UTC with milliseconds: 14:05:17.250 at two hours east becomes 12:05:17.250Z,
  // and the end 90 s later 12:06:47.250Z.
  QCOMPARE(o.value(QStringLiteral("startsAt")).toString(),
           QStringLiteral("2001-03-03T12:05:17.250Z"));
  QCOMPARE(o.value(QStringLiteral("endsAt")).toString(),
           QStringLiteral("2001-03-03T12:06:47.250Z"));
  QVERIFY(!o.contains(QStringLiteral("generatorURL")));
  // No alerts still make a valid JSON array, not an empty body.
  QCOMPARE(AlertsJson({}), QByteArray("[]"));
}

QTEST_GUILESS_MAIN(TestAlertModel)
#include "tst_alertmodel.moc"
