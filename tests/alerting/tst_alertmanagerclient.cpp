// The Alertmanager client against scripted peers on loopback: the request
// it makes, an Alertmanager that is down (backoff, said once, said when
// back, alerts sent again), one that refuses the alerts, the bound on what
// waits for it; and the command line option that names the Alertmanagers.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "alerting/AlertmanagerClient.h"
#include "alerting/AlertmanagerOption.h"
#include "alerting/ScriptedAlertmanager.h"

using namespace Qt::StringLiterals;

namespace {

// Two alerts built for the same alarm carry equal labels, so for the client they are two states of
// one alert; endSecs sets the distance from start to end and lets a test tell which state was
// sent. The start is the real time of the call, so a test can compare the distance but not a fixed
// time.
Alert alertNamed(const QString &alarm, int endSecs = 900) {
  Alert a;
  a.labels = {{QStringLiteral("alertname"), QStringLiteral("LookoutAlarm")},
              {QStringLiteral("alarm"), alarm}};
  a.annotations = {{QStringLiteral("summary"), QStringLiteral("#") + alarm}};
  a.startsAt = QDateTime::currentDateTime();
  a.endsAt = a.startsAt.addSecs(endSecs);
  return a;
}

// The "alarm" labels a request carried, in order.
QStringList alarmsIn(const QByteArray &body) {
  QStringList out;
  // A body that is not a JSON array gives an empty list, and an alert without the label gives an
  // empty string, so positions in the result still match positions in the request.
  for (const QJsonValue &v : QJsonDocument::fromJson(body).array())
    out << v.toObject()
               .value(QStringLiteral("labels"))
               .toObject()
               .value(QStringLiteral("alarm"))
               .toString();
  return out;
}

// A loopback port that nothing listens on.
quint16 closedPort() {
  // Port 0 has the system pick a free port. Its number is read before the server is destroyed on
  // return, which closes the port again and leaves a number that refuses connections.
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

}  // namespace

// The tests that post work through the event loop: post() starts a request or adds to the queue,
// and a QTRY_ macro then runs the loop until the request has arrived or is done. The queue, the
// retry timer and the notices are checked after such a wait, since no answer can come in while the
// loop stands still.
class TestAlertmanagerClient : public QObject {
  Q_OBJECT

 private slots:
  void backoff_data();
  void backoff();
  void alertsUrl_data();
  void alertsUrl();
  void option_data();
  void option();
  void postsTheAlerts();
  void downIsSaidOnceAndTheAlertsGoAgainWhenBack_data();
  void downIsSaidOnceAndTheAlertsGoAgainWhenBack();
  void refusedAlertsAreDroppedAndSaidOnce();
  void whatWaitsIsBounded();
};

void TestAlertmanagerClient::backoff_data() {
  QTest::addColumn<int>("failures");
  QTest::addColumn<int>("ms");
  QTest::newRow("none") << 0 << 0;
  // Each further failure doubles the wait, starting at 1000 ms: the sixth gives 1000 * 32 = 32000,
  // the seventh would give 64000 and is cut to 60000.
  QTest::newRow("first") << 1 << 1000;
  QTest::newRow("second") << 2 << 2000;
  QTest::newRow("sixth") << 6 << 32000;
  QTest::newRow("seventh: capped") << 7 << 60000;
  // Doubling 1000 another 63 times does not fit a 64-bit integer, so the cap has to hold without
  // the full product being computed.
  QTest::newRow("far on: still capped") << 64 << 60000;
}

void TestAlertmanagerClient::backoff() {
  QFETCH(int, failures);
  QFETCH(int, ms);
  QCOMPARE(AlertmanagerClient::backoffMs(failures), ms);
}

void TestAlertmanagerClient::alertsUrl_data() {
  QTest::addColumn<QString>("base");
  QTest::addColumn<QString>("url");
  QTest::newRow("host and port") << "http://127.0.0.1:9093"
                                 << "http://127.0.0.1:9093/api/v2/alerts";
  QTest::newRow("trailing slash") << "http://am:9093/"
                                  << "http://am:9093/api/v2/alerts";
  // The API path goes after a prefix the base already has, with one slash between them, instead of
  // replacing it.
  QTest::newRow("path prefix") << "https://am.example/alertmanager/"
                               << "https://am.example/alertmanager/api/v2/alerts";
  QTest::newRow("query dropped") << "http://am:9093/?x=1"
                                 << "http://am:9093/api/v2/alerts";
}

void TestAlertmanagerClient::alertsUrl() {
  QFETCH(QString, base);
  QFETCH(QString, url);
  QCOMPARE(AlertmanagerClient::alertsUrl(QUrl(base)).toString(), url);
}

void TestAlertmanagerClient::option_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QStringList>("left");
  QTest::addColumn<QStringList>("urls");
  QTest::addColumn<int>("errors");
  const QString p = QStringLiteral("lookout");
  QTest::newRow("none") << QStringList{p, u"north.ini"_s} << QStringList{p, u"north.ini"_s}
                        << QStringList{} << 0;
  QTest::newRow("two, both forms, anywhere")
      << QStringList{p, u"--alertmanager"_s, u"http://a:9093"_s, u"north.ini"_s,
                     u"--alertmanager=http://b:9093"_s}
      << QStringList{p, u"north.ini"_s} << QStringList{u"http://a:9093"_s, u"http://b:9093"_s} << 0;
  // A repeated address is taken once, otherwise the same Alertmanager would be sent each alert
  // twice; both pairs of words still leave the argument list.
  QTest::newRow("the same one twice") << QStringList{p, u"--alertmanager"_s, u"http://a:9093"_s,
                                                     u"--alertmanager"_s, u"http://a:9093"_s}
                                      << QStringList{p} << QStringList{u"http://a:9093"_s} << 0;
  // As the last word the option has no value to take. It counts as one error and is still removed,
  // so the rest of the program does not take it for a file name.
  QTest::newRow("value missing at the end") << QStringList{p, u"north.ini"_s, u"--alertmanager"_s}
                                            << QStringList{p, u"north.ini"_s} << QStringList{} << 1;
  // Each bad value adds one error and no URL, and reading goes on: ftp, a missing host and an
  // empty value make three, and the fourth option still gives its URL.
  QTest::newRow("not http, no host, empty; the good one kept")
      << QStringList{p,
                     u"--alertmanager=ftp://a"_s,
                     u"--alertmanager=http://"_s,
                     u"--alertmanager="_s,
                     u"--alertmanager"_s,
                     u"https://c/am"_s}
      << QStringList{p} << QStringList{u"https://c/am"_s} << 3;
  // The option matches as a whole word or up to an equals sign. A longer word stays in the list
  // together with the word after it, and is no error here.
  QTest::newRow("a word that only begins like it")
      << QStringList{p, u"--alertmanagers"_s, u"x"_s}
      << QStringList{p, u"--alertmanagers"_s, u"x"_s} << QStringList{} << 0;
}

void TestAlertmanagerClient::option() {
  QFETCH(QStringList, arguments);
  QFETCH(QStringList, left);
  QFETCH(QStringList, urls);
  QFETCH(int, errors);
  const AlertmanagerCommandLine line = TakeAlertmanagerOption(arguments);
  QCOMPARE(line.arguments, left);
  QStringList got;
  for (const QUrl &u : line.alertmanagers) got << u.toString();
  QCOMPARE(got, urls);
  QCOMPARE(line.errors.size(), errors);
}

void TestAlertmanagerClient::postsTheAlerts() {
  ScriptedAlertmanager am;
  QVERIFY(am.start());
  // Declared before the client, whose callback refers to it, so it is destroyed after the client.
  QStringList notices;
  AlertmanagerClient client(QUrl(QString::fromLatin1(am.base())),
                            [&](const QString &n) { notices << n; });
  client.post({alertNamed(u"1"_s), alertNamed(u"2"_s)});
  // Handed over while the first request is on the way: they wait, a newer
  // state of an alert replacing the older, and go together next.
  client.post({alertNamed(u"3"_s), alertNamed(u"4"_s, 1)});
  client.post({alertNamed(u"4"_s, 2)});
  // Three calls of post() make two requests: the first takes alerts 1 and 2 at once, the other two
  // calls are gathered in the queue and leave together.
  QTRY_COMPARE(am.requests.size(), 2);
  QCOMPARE(am.requests[0].method, QByteArray("POST"));
  QCOMPARE(am.requests[0].path, QByteArray("/api/v2/alerts"));
  QCOMPARE(alarmsIn(am.requests[0].body), (QStringList{u"1"_s, u"2"_s}));
  QCOMPARE(alarmsIn(am.requests[1].body), (QStringList{u"3"_s, u"4"_s}));
  const QJsonObject last = QJsonDocument::fromJson(am.requests[1].body).array()[1].toObject();
  const auto at = [&last](const char *key) {
    return QDateTime::fromString(last.value(QLatin1String(key)).toString(), Qt::ISODateWithMs);
  };
  // Alert 4 was posted with an end 1 s after its start and then with 2 s, so 2000 ms shows that
  // the second state took the place of the first in the queue.
  QCOMPARE(at("startsAt").msecsTo(at("endsAt")), 2000);  // the newer state went
  // The peer counts a request when it arrives, which can be before the client has handled the
  // answer, so the end of the request is waited for separately.
  QTRY_VERIFY(!client.requestOnTheWay());
  QCOMPARE(client.queued(), 0);
  QVERIFY(notices.isEmpty());
}

void TestAlertmanagerClient::downIsSaidOnceAndTheAlertsGoAgainWhenBack_data() {
  QTest::addColumn<QList<int>>("failures");
  QTest::newRow("HTTP 503") << QList<int>{503, 503, 503};
  // 429 is in the 400 range but means "later", so it is expected to be retried like a 5xx, unlike
  // the 400 in refusedAlertsAreDroppedAndSaidOnce().
  QTest::newRow("HTTP 429") << QList<int>{429, 429};
  QTest::newRow("HTTP 500, then 502") << QList<int>{500, 502};
}

void TestAlertmanagerClient::downIsSaidOnceAndTheAlertsGoAgainWhenBack() {
  QFETCH(QList<int>, failures);
  ScriptedAlertmanager am;
  QVERIFY(am.start());
  // One status is used up per request; the request after the last entry is expected to succeed.
  // With three failures the fourth request gets through.
  am.script = failures;
  QStringList notices;
  AlertmanagerClient client(QUrl(QString::fromLatin1(am.base())),
                            [&](const QString &n) { notices << n; });
  QSignalSpy done(&client, &AlertmanagerClient::requestDone);

  client.post({alertNamed(u"1"_s)});
  for (qsizetype n = 1; n <= failures.size(); ++n) {
    QTRY_COMPARE(done.size(), n);
    QVERIFY(client.down());
    QVERIFY(client.retryTimer().isActive());
    // The wait follows the number of failures in a row: 1000 ms after the first, 2000 after the
    // second, 4000 after the third.
    QCOMPARE(client.retryTimer().interval(), AlertmanagerClient::backoffMs(int(n)));
    QCOMPARE(notices.size(), 1);
    // What comes while the retry waits waits with it.
    client.post({alertNamed(QString::number(n + 1))});
    QVERIFY(!client.requestOnTheWay());
    // The alerts of the failed request are still queued and the new one joins them: after the
    // first failure alert 1 is back and alert 2 is added, which makes two.
    QCOMPARE(client.queued(), n + 1);
    // Sends without waiting for the timer, which would otherwise add 1 + 2 + 4 seconds to the
    // longest row.
    client.retryNow();
  }
  QTRY_COMPARE(done.size(), failures.size() + 1);
  QVERIFY(!client.down());
  QCOMPARE(client.failures(), 0);
  QCOMPARE(notices.size(), 2);
  QVERIFY2(notices[1].contains(QStringLiteral("answers again")), qPrintable(notices[1]));
  QStringList all;
  for (qsizetype n = 1; n <= failures.size() + 1; ++n) all << QString::number(n);
  // One request carries everything that piled up, in the order it was first posted: 1, 2, 3, 4 for
  // three failures.
  QCOMPARE(alarmsIn(am.requests.last().body), all);
}

void TestAlertmanagerClient::refusedAlertsAreDroppedAndSaidOnce() {
  ScriptedAlertmanager am;
  QVERIFY(am.start());
  // The first 400 is reported, the second is silent, the 200 ends that silence and the last 400 is
  // reported again, which makes the two notices checked below.
  am.script = {400, 400, 200, 400};
  QStringList notices;
  AlertmanagerClient client(QUrl(QString::fromLatin1(am.base())),
                            [&](const QString &n) { notices << n; });
  QSignalSpy done(&client, &AlertmanagerClient::requestDone);
  for (int n = 1; n <= 4; ++n) {
    client.post({alertNamed(QString::number(n))});
    // Waiting for each request before the next post keeps every alert in a request of its own, so
    // the script entries line up with the alert numbers.
    QTRY_COMPARE(done.size(), n);
    QVERIFY(!client.down());
    QVERIFY(!client.retryTimer().isActive());
    QCOMPARE(client.queued(), 0);
  }
  QCOMPARE(am.requests.size(), 4);
  QCOMPARE(alarmsIn(am.requests[1].body), QStringList{u"2"_s});  // the first is not sent again
  QCOMPARE(notices.size(), 2);  // once, and once more after a request was taken
  QVERIFY2(notices[0].contains(QStringLiteral("HTTP 400")), qPrintable(notices[0]));
}

void TestAlertmanagerClient::whatWaitsIsBounded() {
  QStringList notices;
  AlertmanagerClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())),
                            [&](const QString &n) { notices << n; });
  QSignalSpy done(&client, &AlertmanagerClient::requestDone);
  // This one has to fail first: once the client is down, the posts that follow only go into the
  // queue and do not start requests.
  client.post({alertNamed(u"0"_s)});
  QTRY_COMPARE(done.size(), 1);
  QVERIFY(client.down());
  const qsizetype flood = 3 * AlertmanagerClient::kMaxQueued;
  for (qsizetype n = 1; n <= flood; ++n) client.post({alertNamed(QString::number(n))});
  QCOMPARE(client.queued(), AlertmanagerClient::kMaxQueued);
  // Alerts 0 to flood are flood + 1 different ones, and whatever does not fit the queue is counted
  // as dropped. With a bound of 100 that would be 301 posted and 201 dropped.
  QCOMPARE(client.dropped(), flood + 1 - AlertmanagerClient::kMaxQueued);
  // The same alerts again do not take more room.
  for (qsizetype n = flood - 10; n <= flood; ++n) client.post({alertNamed(QString::number(n))});
  QCOMPARE(client.queued(), AlertmanagerClient::kMaxQueued);
  // Still down after more failures, said once, the backoff capped.
  for (int n = 2; n <= 9; ++n) {
    client.retryNow();
    QTRY_COMPARE(done.size(), n);
  }
  // Nine failures by now. Doubling alone would give 256000 ms, and the cap is reached from the
  // seventh on.
  QCOMPARE(client.retryTimer().interval(), AlertmanagerClient::kMaxBackoffMs);
  QCOMPARE(client.queued(), AlertmanagerClient::kMaxQueued);
  QCOMPARE(notices.size(), 1);
}

// The test class is declared in this .cpp file, so the moc output has to be included after it;
// without that line its meta-object code is not compiled in and linking fails.
QTEST_GUILESS_MAIN(TestAlertmanagerClient)
#include "tst_alertmanagerclient.moc"
