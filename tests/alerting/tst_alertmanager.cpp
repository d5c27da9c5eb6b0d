// The pager against Debian's prometheus-alertmanager started on loopback:
// what the page filter lets through arrives with its labels and what it
// masks does not; a relay outage fires and its return resolves it; two
// Alertmanagers both get every alert; and one that is stopped and started
// again gets the alerts still firing once it is back.

#include <QJsonObject>
#include <QTest>
#include <memory>

#include "alarms/PageFilter.h"
#include "alarms/Watchdog.h"
#include "alerting/AlertPager.h"
#include "alerting/AlertmanagerProcess.h"
#include "platform/Clock.h"

namespace {

// Comes back on the alerts as the gateway and relay labels that the tests compare.
const AlertIdentity kIdentity{QStringLiteral("North"), QStringLiteral("127.0.0.1:5001")};

// The alerts it holds with that alertname, as their labels.
QList<QJsonObject> labelsNamed(AlertmanagerProcess &am, const QString &alertname) {
  // An Alertmanager that does not answer looks the same as one that holds nothing. A caller
  // waiting for an alert simply polls again; one waiting for an empty list needs the process to be
  // running.
  QList<QJsonObject> out;
  for (const QJsonObject &a : am.alerts().value_or(QList<QJsonObject>{})) {
    const QJsonObject labels = a.value(QStringLiteral("labels")).toObject();
    if (labels.value(QStringLiteral("alertname")).toString() == alertname) out << labels;
  }
  return out;
}

// Sorted as text, not as numbers, so "12" comes before "3" and "9"; expected lists have to be
// written in that order.
QStringList alarmNumbers(AlertmanagerProcess &am) {
  QStringList out;
  for (const QJsonObject &l : labelsNamed(am, QStringLiteral("LookoutAlarm")))
    out << l.value(QStringLiteral("alarm")).toString();
  out.sort();
  return out;
}

// Pages the watchdog's report of kind, with its text, as the session does.
void pageWatchdog(AlertPager &p, WatchdogReport::Kind kind, const QString &text,
                  const PageMasks &masks) {
  // The report lives on this stack frame and is passed by pointer, so it is valid only during the
  // call.
  const WatchdogReport report{kind, text, true};
  p.pageAsked(text, masks, &report);
}

}  // namespace

// Each test starts its own processes and pager; only the clock and the list of notices are shared
// between them.
class TestAlertmanager : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void unmaskedAlarmsArriveWithTheirLabels();
  void relayOutageFiresUntilItsReturn();
  void everyAlertmanagerOfTheClusterGetsEveryAlert();
  void restartedAlertmanagerGetsWhatStillFires();

 private:
  SystemClock clock_;
  QStringList notices_;
  std::unique_ptr<AlertPager> pager(const QList<QUrl> &urls) {
    // What the pager has to say lands in notices_, so the tests can count how often it spoke.
    return std::make_unique<AlertPager>(clock_, kIdentity, AlertTiming{}, urls,
                                        [this](const QString &n) { notices_ << n; });
  }
};

// Qt Test runs this before each test function, so a skip here skips that test, and notices left by
// the previous one do not count in the next.
void TestAlertmanager::init() {
  if (!AlertmanagerProcess::installed())
    QSKIP("prometheus-alertmanager is not installed (scripts/setup installs it)");
  notices_.clear();
}

void TestAlertmanager::unmaskedAlarmsArriveWithTheirLabels() {
  AlertmanagerProcess am;
  QVERIFY2(am.start(), qPrintable(am.output()));
  auto p = pager({am.url()});
  PageMasks masks;
  // Matches the 7 of the second page and neither 12 nor 9. As #9 is asked for after #7, its
  // arrival shows that #7 was held back and not merely late.
  masks.MailMask = QStringLiteral("*7*");
  p->pageAsked(QStringLiteral("03/03/01 02:05 PM ---#12 Span 4 LOS"), masks);
  p->pageAsked(QStringLiteral("03/03/01 02:05 PM ---#7 Fan failure"), masks);
  p->pageAsked(QStringLiteral("03/03/01 02:06 PM ---#9 Clock slip"), masks);

  QTRY_COMPARE(alarmNumbers(am), (QStringList{QStringLiteral("12"), QStringLiteral("9")}));
  const QList<QJsonObject> alarms = labelsNamed(am, QStringLiteral("LookoutAlarm"));
  // The order in which the Alertmanager lists the two alerts is not relied on.
  const QJsonObject twelve =
      alarms[0].value(QStringLiteral("alarm")) == QStringLiteral("12") ? alarms[0] : alarms[1];
  QCOMPARE(twelve.value(QStringLiteral("gateway")).toString(), QStringLiteral("North"));
  QCOMPARE(twelve.value(QStringLiteral("relay")).toString(), QStringLiteral("127.0.0.1:5001"));
  QCOMPARE(twelve.value(QStringLiteral("span")).toString(), QStringLiteral("4"));
  QVERIFY(notices_.isEmpty());
  am.stop();
}

void TestAlertmanager::relayOutageFiresUntilItsReturn() {
  AlertmanagerProcess am;
  QVERIFY2(am.start(), qPrintable(am.output()));
  auto p = pager({am.url()});
  const PageMasks none;
  // The outage has to be seen firing first; otherwise the empty list awaited after the return
  // would prove nothing.
  pageWatchdog(*p, WatchdogReport::Kind::RelaySilent, Watchdog::notRespondingText(true), none);
  QTRY_COMPARE(labelsNamed(am, QStringLiteral("LookoutRelayDown")).size(), 1);
  QCOMPARE(labelsNamed(am, QStringLiteral("LookoutRelayDown"))
               .first()
               .value(QStringLiteral("alarm"))
               .toString(),
           QStringLiteral("14"));
  // Sends the outage once more while it still fires, so the return has to end an alert that was
  // repeated.
  p->resend();
  pageWatchdog(*p, WatchdogReport::Kind::RelayBack,
               Watchdog::backText(Watchdog::notRespondingText(true)), none);
  QTRY_VERIFY(labelsNamed(am, QStringLiteral("LookoutRelayDown")).isEmpty());
  // Resolved stays resolved: the re-send no longer carries it.
  p->resend();
  // Waits until no request is under way, so that the check below sees the state after the re-send
  // and not before it.
  QTRY_VERIFY(!p->clients().front()->requestOnTheWay());
  QVERIFY(labelsNamed(am, QStringLiteral("LookoutRelayDown")).isEmpty());
  am.stop();
}

void TestAlertmanager::everyAlertmanagerOfTheClusterGetsEveryAlert() {
  AlertmanagerProcess a;
  AlertmanagerProcess b;
  QVERIFY2(a.start(), qPrintable(a.output()));
  QVERIFY2(b.start(), qPrintable(b.output()));
  auto p = pager({a.url(), b.url()});
  const PageMasks none;
  p->pageAsked(QStringLiteral("03/03/01 02:05 PM ---#12 Span 4 LOS"), none);
  // With false the text is the gateway's outage and with true the relay's; the kind passed has to
  // agree with it.
  pageWatchdog(*p, WatchdogReport::Kind::GatewaySilent, Watchdog::notRespondingText(false), none);
  p->pageAsked(QStringLiteral("03/03/01 02:05 PM ---#3 Span 2 red alarm"), none);
  // Each process is polled on its own, because alerts may reach one before the other.
  for (AlertmanagerProcess *am : {&a, &b}) {
    QTRY_COMPARE(alarmNumbers(*am), (QStringList{QStringLiteral("12"), QStringLiteral("3")}));
    QTRY_COMPARE(labelsNamed(*am, QStringLiteral("LookoutGatewayDown")).size(), 1);
  }
  a.stop();
  b.stop();
}

void TestAlertmanager::restartedAlertmanagerGetsWhatStillFires() {
  AlertmanagerProcess am;
  QVERIFY2(am.start(), qPrintable(am.output()));
  auto p = pager({am.url()});
  // Refers to a client held by the pager, so it must not be used after p is gone.
  AlertmanagerClient &client = *p->clients().front();
  const PageMasks none;
  pageWatchdog(*p, WatchdogReport::Kind::RelaySilent, Watchdog::notRespondingText(true), none);
  p->pageAsked(QStringLiteral("03/03/01 02:05 PM ---#12 Span 4 LOS"), none);
  // Alarm 12 has to be in before the stop, so that finding it again later shows it was sent anew.
  QTRY_COMPARE(alarmNumbers(am), QStringList{QStringLiteral("12")});

  // Down: what comes meanwhile waits, and it is said once.
  am.stop();
  p->pageAsked(QStringLiteral("03/03/01 02:07 PM ---#9 Clock slip"), none);
  // The client learns of the stop only when a request fails, which takes the event loop some time.
  QTRY_VERIFY(client.down());
  // Neither the re-send nor the forced retry may add a second notice while the Alertmanager stays
  // down.
  p->resend();
  client.retryNow();
  QTRY_VERIFY(client.retryTimer().isActive());
  QCOMPARE(notices_.size(), 1);

  // Back, having forgotten them: the retry and the re-send bring them again.
  QVERIFY2(am.start(), qPrintable(am.output()));
  // The restart keeps the port, so the client's URL still holds; retrying now saves waiting for
  // its timer.
  client.retryNow();
  QTRY_VERIFY(!client.down());
  // Sent only after the client has left the down state. Alarm 9, asked for during the stop, has to
  // arrive along with the two that were delivered before it.
  p->resend();
  QTRY_COMPARE(alarmNumbers(am), (QStringList{QStringLiteral("12"), QStringLiteral("9")}));
  QTRY_COMPARE(labelsNamed(am, QStringLiteral("LookoutRelayDown")).size(), 1);
  // One notice for going down and one more by the time it is back.
  QCOMPARE(notices_.size(), 2);
  am.stop();
}

// No window is opened here, so a core application with its event loop is enough, and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestAlertmanager)
#include "tst_alertmanager.moc"
