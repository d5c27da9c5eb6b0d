// The alert pager between the pager's entry and the Alertmanagers: which
// texts it was asked to page become which alerts under the page masks, a
// return that resolves whatever the masks, and the re-send that carries
// what still fires (the heartbeat from the start).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <optional>

#include "alarms/PageFilter.h"
#include "alarms/Watchdog.h"
#include "alerting/AlertPager.h"
#include "alerting/ScriptedAlertmanager.h"
#include "platform/Clock.h"

namespace {

const AlertIdentity kIdentity{QStringLiteral("North"), QStringLiteral("127.0.0.1:5001")};

// The two things the tests look at in an alert: its name tells what became of the page, its end
// whether it was sent as firing or as resolved.
struct Sent {
  QString alertname;
  QDateTime endsAt;
};

// Flattens the alerts of all requests since the start, in order of arrival. Counts taken from it
// only grow, and an alert that is sent again is counted again. The bodies are parsed anew on each
// call, so it can be polled inside QTRY_ macros.
QList<Sent> sentIn(const ScriptedAlertmanager &am) {
  QList<Sent> out;
  for (const auto &r : am.requests) {
    for (const QJsonValue &v : QJsonDocument::fromJson(r.body).array()) {
      const QJsonObject o = v.toObject();
      out.append(
          {o.value(QStringLiteral("labels"))
               .toObject()
               .value(QStringLiteral("alertname"))
               .toString(),
           QDateTime::fromString(o.value(QStringLiteral("endsAt")).toString(), Qt::ISODateWithMs)});
    }
  }
  return out;
}

}  // namespace

// A page goes through the masks into the pager's alert model, and what the model returns is posted
// by a real client to the scripted peer. The tests therefore judge what arrived there. The alert
// times come from the manual clock, but the posting itself runs on the event loop and has to be
// waited for.
class TestAlertPager : public QObject {
  Q_OBJECT

 private slots:
  void pageAsked_data();
  void pageAsked();
  void returnResolvesWhateverTheMasks();
  void resendCarriesWhatStillFires();
};

// watchdog: the kind of the watchdog's report the page comes with; none for
// a relay alarm line. The kind decides, not the text.
void TestAlertPager::pageAsked_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<std::optional<WatchdogReport::Kind>>("watchdog");
  QTest::addColumn<QString>("numberMask");
  QTest::addColumn<QString>("stringMask");
  QTest::addColumn<QString>("stringAllow");
  QTest::addColumn<QString>("alertname");  // empty: nothing sent

  using Kind = WatchdogReport::Kind;
  // Left without a value, which marks a line that came from the relay and not from the watchdog.
  const std::optional<Kind> relayLine;
  const QString relayDown = Watchdog::notRespondingText(true);
  const QString gatewayDown = Watchdog::notRespondingText(false);
  const QString fan = QStringLiteral("03/03/01 02:05 PM ---#7 Fan failure");
  const QString none;
  QTest::newRow("relay outage") << relayDown << std::optional(Kind::RelaySilent) << none << none
                                << none << QStringLiteral("LookoutRelayDown");
  QTest::newRow("gateway outage") << gatewayDown << std::optional(Kind::GatewaySilent) << none
                                  << none << none << QStringLiteral("LookoutGatewayDown");
  // The relay outage's text carries the number 14, so this mask hits it, and an outage is held
  // back like an alarm.
  QTest::newRow("outage masked by number") << relayDown << std::optional(Kind::RelaySilent)
                                           << QStringLiteral("*14*") << none << none << none;
  QTest::newRow("alarm") << fan << relayLine << none << none << none
                         << QStringLiteral("LookoutAlarm");
  QTest::newRow("alarm masked by number")
      << fan << relayLine << QStringLiteral("*7*") << none << none << none;
  QTest::newRow("alarm masked by string")
      << fan << relayLine << none << QStringLiteral("Fan") << none << none;
  // The allowed string wins over the number mask: 7 is masked, but "Fan" lets the line through.
  QTest::newRow("number masked, string allowed")
      << fan << relayLine << QStringLiteral("*7*") << none << QStringLiteral("Fan")
      << QStringLiteral("LookoutAlarm");
  // Nothing may be sent when the number is out of range. The alert model alone would accept such a
  // line and only leave out the "alarm" label, so it is the filter in front that stops it.
  QTest::newRow("alarm the filter cannot judge")
      << QStringLiteral("03/03/01 02:05 PM ---#99999 odd") << relayLine << none << none << none
      << none;
  QTest::newRow("a return with nothing firing")
      << Watchdog::backText(relayDown) << std::optional(Kind::RelayBack) << none << none << none
      << none;
  // The text is the same as in the first row, but without a report there is no outage to track, so
  // it becomes an ordinary alarm that ends by itself.
  QTest::newRow("a relay line with the outage's text is an alarm")
      << relayDown << relayLine << none << none << none << QStringLiteral("LookoutAlarm");
  QTest::newRow("a relay line with the return's text is an alarm")
      << Watchdog::backText(relayDown) << relayLine << none << none << none
      << QStringLiteral("LookoutAlarm");
  QTest::newRow("the kind names the outage, whatever the text")
      << QStringLiteral("#14 silent") << std::optional(Kind::GatewaySilent) << none << none << none
      << QStringLiteral("LookoutGatewayDown");
  // This kind is neither an outage nor a return, so it takes the path of an alarm line.
  QTest::newRow("a termination report is paged as an alarm")
      << QStringLiteral("#3 PortFerry terminated") << std::optional(Kind::RelayTerminated) << none
      << none << none << QStringLiteral("LookoutAlarm");
}

void TestAlertPager::pageAsked() {
  QFETCH(QString, text);
  QFETCH(std::optional<WatchdogReport::Kind>, watchdog);
  QFETCH(QString, numberMask);
  QFETCH(QString, stringMask);
  QFETCH(QString, stringAllow);
  QFETCH(QString, alertname);
  ScriptedAlertmanager am;
  QVERIFY(am.start());
  ManualClock clock(QDateTime::currentDateTime());
  AlertPager pager(clock, kIdentity, AlertTiming{}, {QUrl(QString::fromLatin1(am.base()))}, {});
  // A report needs some kind even in rows without one. The fallback never reaches the pager,
  // because the pointer passed below is null in those rows.
  const WatchdogReport report{watchdog.value_or(WatchdogReport::Kind::GatewaySilent), text, true};
  pager.pageAsked(text, PageMasks{numberMask, stringMask, stringAllow},
                  watchdog ? &report : nullptr);
  // A marker after it: everything sent before it has arrived once it has.
  pager.pageAsked(QStringLiteral("#1 marker"), PageMasks{});
  // The name alone is not enough, as the row's own alert may be a LookoutAlarm too. While that one
  // is on the way the marker is still queued, so an empty queue with no request running shows that
  // the marker has gone as well.
  QTRY_VERIFY(
      !sentIn(am).isEmpty() && sentIn(am).last().alertname == QLatin1String("LookoutAlarm") &&
      !pager.clients().front()->requestOnTheWay() && pager.clients().front()->queued() == 0);
  QList<Sent> sent = sentIn(am);
  // Takes the marker off again; what is left is the row's own alert or nothing.
  sent.removeLast();
  QCOMPARE(sent.size(), alertname.isEmpty() ? 0 : 1);
  if (!alertname.isEmpty()) QCOMPARE(sent.first().alertname, alertname);
}

void TestAlertPager::returnResolvesWhateverTheMasks() {
  ScriptedAlertmanager am;
  QVERIFY(am.start());
  ManualClock clock(QDateTime::currentDateTime());
  AlertPager pager(clock, kIdentity, AlertTiming{}, {QUrl(QString::fromLatin1(am.base()))}, {});
  const WatchdogReport out{WatchdogReport::Kind::RelaySilent, Watchdog::notRespondingText(true),
                           true};
  pager.pageAsked(out.text, PageMasks{}, &out);
  QTRY_COMPARE(sentIn(am).size(), 1);
  // The outage was sent with an end 90 s ahead. After 60 s a resolution must end at the present
  // time, which neither the first end nor a re-send's would match.
  clock.advance(60'000);
  // The masks changed meanwhile: the return text is masked now.
  const PageMasks masked{QStringLiteral("*14*"), {}, {}};
  const WatchdogReport back{WatchdogReport::Kind::RelayBack, Watchdog::backText(out.text), true};
  // If the mask held this back, the outage would stay in the model and go out with every re-send
  // although the relay has returned.
  pager.pageAsked(back.text, masked, &back);
  QTRY_COMPARE(sentIn(am).size(), 2);
  QCOMPARE(sentIn(am).last().alertname, QStringLiteral("LookoutRelayDown"));
  QCOMPARE(sentIn(am).last().endsAt, clock.now().toUTC());
  QCOMPARE(pager.model().firingCount(), 0);
}

void TestAlertPager::resendCarriesWhatStillFires() {
  ScriptedAlertmanager am;
  QVERIFY(am.start());
  ManualClock clock(QDateTime::currentDateTime());
  AlertTiming timing;
  timing.heartbeat = true;
  AlertPager pager(clock, kIdentity, timing, {QUrl(QString::fromLatin1(am.base()))}, {});
  QVERIFY(pager.resendTimer().isActive());
  // Must stay well below the 90 s an alert is given, so that one can be sent again several times
  // before it would end.
  QCOMPARE(pager.resendTimer().interval(), 30'000);
  QTRY_COMPARE(sentIn(am).size(), 1);  // the heartbeat, at once
  QCOMPARE(sentIn(am).first().alertname, QStringLiteral("LookoutHeartbeat"));

  const WatchdogReport out{WatchdogReport::Kind::GatewaySilent, Watchdog::notRespondingText(false),
                           true};
  pager.pageAsked(out.text, PageMasks{}, &out);
  QTRY_COMPARE(sentIn(am).size(), 2);
  clock.advance(30'000);
  // Called directly because the manual clock does not drive the QTimer, which would take 30 real
  // seconds.
  pager.resend();
  // Requests are counted here, not alerts: the third one carries both the outage and the
  // heartbeat.
  QTRY_COMPARE(am.requests.size(), 3);
  QStringList names;
  // Skips the two alerts already sent, the first heartbeat and the outage, and keeps those of the
  // re-send; sorting them makes the check independent of their order.
  for (const Sent &s : sentIn(am).mid(2)) names << s.alertname;
  names.sort();
  QCOMPARE(names,
           (QStringList{QStringLiteral("LookoutGatewayDown"), QStringLiteral("LookoutHeartbeat")}));
  QCOMPARE(sentIn(am).last().endsAt, clock.now().addSecs(90).toUTC());
}

QTEST_GUILESS_MAIN(TestAlertPager)
#include "tst_alertpager.moc"
