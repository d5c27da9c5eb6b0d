// The alert pager between the pager's entry and the Alertmanagers: which
// texts it was asked to page become which alerts under the page masks, a
// return that resolves whatever the masks, and the re-send that carries
// what still fires (the heartbeat from the start).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "alarms/PageFilter.h"
#include "alarms/Watchdog.h"
#include "alerting/AlertPager.h"
#include "alerting/ScriptedAlertmanager.h"
#include "platform/Clock.h"

namespace {

const AlertIdentity kIdentity{QStringLiteral("North"), QStringLiteral("127.0.0.1:5001")};

struct Sent {
  QString alertname;
  QDateTime endsAt;
};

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

class TestAlertPager : public QObject {
  Q_OBJECT

 private slots:
  void pageAsked_data();
  void pageAsked();
  void returnResolvesWhateverTheMasks();
  void resendCarriesWhatStillFires();
};

void TestAlertPager::pageAsked_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("numberMask");
  QTest::addColumn<QString>("stringMask");
  QTest::addColumn<QString>("stringAllow");
  QTest::addColumn<QString>("alertname");  // empty: nothing sent

  const QString relayDown = Watchdog::notRespondingText(true);
  const QString gatewayDown = Watchdog::notRespondingText(false);
  const QString fan = QStringLiteral("03/03/01 02:05 PM ---#7 Fan failure");
  QTest::newRow("relay outage") << relayDown << ""
                                << ""
                                << ""
                                << "LookoutRelayDown";
  QTest::newRow("gateway outage") << gatewayDown << ""
                                  << ""
                                  << ""
                                  << "LookoutGatewayDown";
  QTest::newRow("outage masked by number") << relayDown << "*14*"
                                           << ""
                                           << ""
                                           << "";
  QTest::newRow("alarm") << fan << ""
                         << ""
                         << ""
                         << "LookoutAlarm";
  QTest::newRow("alarm masked by number") << fan << "*7*"
                                          << ""
                                          << ""
                                          << "";
  QTest::newRow("alarm masked by string") << fan << ""
                                          << "Fan"
                                          << ""
                                          << "";
  QTest::newRow("number masked, string allowed") << fan << "*7*"
                                                 << ""
                                                 << "Fan"
                                                 << "LookoutAlarm";
  QTest::newRow("alarm the filter cannot judge")
      << QStringLiteral("03/03/01 02:05 PM ---#99999 odd") << ""
      << ""
      << ""
      << "";
  QTest::newRow("a return with nothing firing") << Watchdog::backText(relayDown) << ""
                                                << ""
                                                << ""
                                                << "";
}

void TestAlertPager::pageAsked() {
  QFETCH(QString, text);
  QFETCH(QString, numberMask);
  QFETCH(QString, stringMask);
  QFETCH(QString, stringAllow);
  QFETCH(QString, alertname);
  ScriptedAlertmanager am;
  QVERIFY(am.start());
  ManualClock clock(QDateTime::currentDateTime());
  AlertPager pager(clock, kIdentity, AlertTiming{}, {QUrl(QString::fromLatin1(am.base()))}, {});
  pager.pageAsked(text, PageMasks{numberMask, stringMask, stringAllow});
  // A marker after it: everything sent before it has arrived once it has.
  pager.pageAsked(QStringLiteral("#1 marker"), PageMasks{});
  QTRY_VERIFY(
      !sentIn(am).isEmpty() && sentIn(am).last().alertname == QLatin1String("LookoutAlarm") &&
      !pager.clients().front()->requestOnTheWay() && pager.clients().front()->queued() == 0);
  QList<Sent> sent = sentIn(am);
  sent.removeLast();
  QCOMPARE(sent.size(), alertname.isEmpty() ? 0 : 1);
  if (!alertname.isEmpty()) QCOMPARE(sent.first().alertname, alertname);
}

void TestAlertPager::returnResolvesWhateverTheMasks() {
  ScriptedAlertmanager am;
  QVERIFY(am.start());
  ManualClock clock(QDateTime::currentDateTime());
  AlertPager pager(clock, kIdentity, AlertTiming{}, {QUrl(QString::fromLatin1(am.base()))}, {});
  pager.pageAsked(Watchdog::notRespondingText(true), PageMasks{});
  QTRY_COMPARE(sentIn(am).size(), 1);
  clock.advance(60'000);
  // The masks changed meanwhile: the return text is masked now.
  const PageMasks masked{QStringLiteral("*14*"), {}, {}};
  pager.pageAsked(Watchdog::backText(Watchdog::notRespondingText(true)), masked);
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
  QCOMPARE(pager.resendTimer().interval(), 30'000);
  QTRY_COMPARE(sentIn(am).size(), 1);  // the heartbeat, at once
  QCOMPARE(sentIn(am).first().alertname, QStringLiteral("LookoutHeartbeat"));

  pager.pageAsked(Watchdog::notRespondingText(false), PageMasks{});
  QTRY_COMPARE(sentIn(am).size(), 2);
  clock.advance(30'000);
  pager.resend();
  QTRY_COMPARE(am.requests.size(), 3);
  QStringList names;
  for (const Sent &s : sentIn(am).mid(2)) names << s.alertname;
  names.sort();
  QCOMPARE(names,
           (QStringList{QStringLiteral("LookoutGatewayDown"), QStringLiteral("LookoutHeartbeat")}));
  QCOMPARE(sentIn(am).last().endsAt, clock.now().addSecs(90).toUTC());
}

QTEST_GUILESS_MAIN(TestAlertPager)
#include "tst_alertpager.moc"
