// The metrics page of the running monitor: a known sequence of relay
// messages goes through the real dispatcher into the real window, the page
// is fetched over HTTP from a free loopback port and read by a small
// scraper (types, help lines, values); acknowledgement tracking adds the
// unacknowledged alarms; a port already in use is said once and the
// monitor runs on without metrics.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "alarm_handling/AlarmHandling.h"
#include "alarms/AlarmSubsystem.h"
#include "alarms/Pager.h"
#include "alarms/Watchdog.h"
#include "app/RunState.h"
#include "app/Settings.h"
#include "main_window/MainWindowView.h"
#include "main_window/MetricsWiring.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "metrics/MetricsRegistry.h"
#include "metrics/MetricsServer.h"
#include "metrics/RawHttpClient.h"
#include "metrics/Scraper.h"
#include "platform/Clock.h"
#include "platform/RecordingMailer.h"
#include "platform/ScriptedDialogs.h"
#include "preferences/Preferences.h"
#include "relay/Dispatcher.h"
#include "relay/RelayLink.h"
#include "tools/DebugInfo.h"

using namespace Qt::StringLiterals;

namespace {
const QHostAddress kLoopback(QHostAddress::LocalHost);

struct HttpAnswer {
  int status = 0;
  QByteArray contentType;
  QByteArray body;
};

// GET over loopback, no proxy, with a bounded wait.
HttpAnswer httpGet(quint16 port, const QString &path) {
  QNetworkAccessManager nam;
  nam.setProxy(QNetworkProxy::NoProxy);
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
  request.setTransferTimeout(5000);
  std::unique_ptr<QNetworkReply> reply(nam.get(request));
  QSignalSpy finished(reply.get(), &QNetworkReply::finished);
  if (!reply->isFinished()) finished.wait(10000);
  HttpAnswer a;
  a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  a.body = reply->readAll();
  return a;
}
}  // namespace

class TestMetricsPage : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void pageAfterKnownMessages_data();
  void pageAfterKnownMessages();
  void familiesAndHelp();
  void relayUp_data();
  void relayUp();
  void heartbeatAgeAndQueueDepth();
  void unacknowledgedWhileTracked();
  void otherPathsAreNotFound();
  void scrapeIsThePageByteForByte();
  void portInUseIsSaidOnce();
  void dashboardAsksForServedMetrics();

 private:
  void feed(const QByteArrayList &messages);
  Scrape scrape();

  Settings settings_;
  ScriptedDialogs dialogs_;
  ManualClock clock_;
  RecordingMailer mailer_;
  MonitorMain *w_ = nullptr;
  MetricsWiring *metrics_ = nullptr;
};

void TestMetricsPage::init() {
  settings_ = Settings{};
  settings_.DemoMode = true;
  settings_.MailPagees = QStringLiteral("ops@example.net; noc@example.net");
  mailer_ = RecordingMailer{};
  w_ = new StandaloneMonitor(settings_, dialogs_);
  w_->EndProgram = [](int) {};
  MonitorSession &s = w_->session();
  s.alarms().setMailer(mailer_);
  s.alarms().pager().setPause([](int) {});
  metrics_ = &s.enableMetrics(&clock_);
  dialogs_.expectMessage();  // "No Log File": there is no log to play
  w_->Load({});
  w_->EnablePager->setChecked(true);
}

void TestMetricsPage::cleanup() {
  delete w_;  // stops the server with the session
  w_ = nullptr;
  metrics_ = nullptr;
}

void TestMetricsPage::feed(const QByteArrayList &messages) {
  MonitorSession &s = w_->session();
  for (const QByteArray &m : messages) s.ring().store(m);
  while (s.ring().pendingCount() > 0) s.dispatcher().tick();
}

Scrape TestMetricsPage::scrape() {
  if (metrics_->server().port() == 0) [&] { QVERIFY(metrics_->listen({kLoopback, 0})); }();
  const HttpAnswer a = httpGet(metrics_->server().port(), QStringLiteral("/metrics"));
  [&] {
    QCOMPARE(a.status, 200);
    QCOMPARE(a.contentType, QByteArray(MetricsServer::kContentType));
  }();
  Scrape s = ScrapeText(a.body);
  [&] { QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QLatin1Char('\n')))); }();
  return s;
}

// The sequence: two spans, four DS0s (two calls, one idle, one set-up), a
// heartbeat, an alarm paged to two recipients (the second refuses), a
// debug text, and two letters of no type the dispatcher knows, one of them
// a double quote.
void TestMetricsPage::pageAfterKnownMessages_data() {
  QTest::addColumn<QString>("sample");
  QTest::addColumn<double>("value");  // -1: absent
  QTest::newRow("spans") << "lookout_spans" << 2.0;
  QTest::newRow("span 1 talking") << R"(lookout_ds0s{span="1",state="in_use",colour="green"})"
                                  << 2.0;
  QTest::newRow("span 1 idle") << R"(lookout_ds0s{span="1",state="idle",colour="black"})" << 1.0;
  QTest::newRow("span 2 setting up")
      << R"(lookout_ds0s{span="2",state="in_use",colour="yellow"})" << 1.0;
  QTest::newRow("no idle DS0 on span 2")
      << R"(lookout_ds0s{span="2",state="idle",colour="black"})" << -1.0;
  QTest::newRow("call in from peer 12")
      << R"(lookout_active_calls{peer="12",direction="in"})" << 1.0;
  QTest::newRow("call out to peer 4") << R"(lookout_active_calls{peer="4",direction="out"})" << 1.0;
  QTest::newRow("a set-up is no call")
      << R"(lookout_active_calls{peer="7",direction="out"})" << -1.0;
  QTest::newRow("alarms") << "lookout_alarms_received_total" << 1.0;
  QTest::newRow("untracked: no unacknowledged count") << "lookout_alarms_unacknowledged" << -1.0;
  QTest::newRow("pages sent") << "lookout_pages_sent_total" << 1.0;
  QTest::newRow("pages failed") << "lookout_pages_failed_total" << 1.0;
  QTest::newRow("statuses") << R"(lookout_messages_dispatched_total{type="t"})" << 4.0;
  QTest::newRow("heartbeats") << R"(lookout_messages_dispatched_total{type="W"})" << 1.0;
  QTest::newRow("alarm messages") << R"(lookout_messages_dispatched_total{type="A"})" << 1.0;
  QTest::newRow("debug text") << R"(lookout_messages_dispatched_total{type="I"})" << 1.0;
  QTest::newRow("unknown letter") << R"(lookout_messages_dispatched_total{type="?"})" << 1.0;
  QTest::newRow("double quote, escaped") << R"(lookout_messages_dispatched_total{type="""})" << 1.0;
  QTest::newRow("a type never seen") << R"(lookout_messages_dispatched_total{type="G"})" << -1.0;
  QTest::newRow("queue empty") << "lookout_dispatcher_queue_depth" << 0.0;
  QTest::newRow("heartbeat just now") << "lookout_gateway_heartbeat_age_seconds" << 0.0;
}

void TestMetricsPage::pageAfterKnownMessages() {
  QFETCH(QString, sample);
  QFETCH(double, value);
  mailer_.queueSendStatus({0, {}});
  mailer_.queueSendStatus({550, QStringLiteral("mailbox unavailable")});
  feed({"t101,12,10,0,0", "t102,4,2,0,0", "t103,4,0,0,0", "t201,7,3,0,0", "W",
        "A#5 fault on span 2", "Ihello", "?x", "\"q"});
  QCOMPARE(mailer_.sent().size(), 2);
  const Scrape s = scrape();
  if (value < 0) {
    QVERIFY2(!s.has(sample), qPrintable(sample));
  } else {
    QVERIFY2(s.has(sample), qPrintable(QStringList(s.samples.keys()).join(QLatin1Char('\n'))));
    QCOMPARE(s.value(sample), value);
  }
}

// Every family has its help and type, counters and gauges as they should
// be, even before any message.
void TestMetricsPage::familiesAndHelp() {
  const Scrape s = scrape();
  QMap<QString, QString> families;
  for (const auto &[name, type] : std::initializer_list<std::pair<const char *, const char *>>{
           {"lookout_relay_up", "gauge"},
           {"lookout_gateway_heartbeat_age_seconds", "gauge"},
           {"lookout_spans", "gauge"},
           {"lookout_ds0s", "gauge"},
           {"lookout_active_calls", "gauge"},
           {"lookout_alarms_received_total", "counter"},
           {"lookout_pages_sent_total", "counter"},
           {"lookout_pages_failed_total", "counter"},
           {"lookout_messages_dispatched_total", "counter"},
           {"lookout_dispatcher_queue_depth", "gauge"},
       })
    families.insert(QString::fromLatin1(name), QString::fromLatin1(type));
  QCOMPARE(s.type, families);
  for (const QString &name : families.keys())
    QVERIFY2(!s.help.value(name).isEmpty(), qPrintable(name));
  // Counters start at 0; nothing is known of the heartbeat yet.
  QCOMPARE(s.value(QStringLiteral("lookout_alarms_received_total")), 0.0);
  QCOMPARE(s.value(QStringLiteral("lookout_pages_sent_total")), 0.0);
  QVERIFY(!s.has(QStringLiteral("lookout_gateway_heartbeat_age_seconds")));
  QCOMPARE(s.value(QStringLiteral("lookout_spans")), 0.0);
}

// The relay as the watchdog sees it, as the tray shows it: up once it
// acknowledged a keep-alive on a link that is connected (or, here, a bound
// UDP socket), down while it misses its acknowledgements or the link is
// closed. A bound socket alone says nothing of the relay.
void TestMetricsPage::relayUp_data() {
  QTest::addColumn<QStringList>("changes");
  QTest::addColumn<double>("up");
  QTest::newRow("UDP socket bound, the relay not heard yet") << QStringList{} << 0.0;
  QTest::newRow("keep-alive acknowledged") << QStringList{u"+W"_s} << 1.0;
  QTest::newRow("relay missed its acknowledgement") << QStringList{u"+W"_s, u"RelayDown"_s} << 0.0;
  QTest::newRow("its deadline passed") << QStringList{u"+W"_s, u"deadline"_s} << 0.0;
  QTest::newRow("answering again") << QStringList{u"+W"_s, u"deadline"_s, u"+W"_s} << 1.0;
  QTest::newRow("link closed") << QStringList{u"+W"_s, u"CloseRelay"_s} << 0.0;
}

void TestMetricsPage::relayUp() {
  QFETCH(QStringList, changes);
  QFETCH(double, up);
  MonitorSession &s = w_->session();
  QCOMPARE(s.link().state(), LinkState::Open);
  for (const QString &change : changes) {
    if (change == QLatin1String("+W")) feed({"+W"});
    if (change == QLatin1String("RelayDown")) s.state().RelayDown = true;
    if (change == QLatin1String("CloseRelay")) s.link().CloseRelay();
    if (change == QLatin1String("deadline")) {
      // The keep-alive phase: a "W" goes out with a deadline already past
      // (a Timer3 interval below zero), and the next tick finds it
      // unacknowledged.
      s.state().StartupDone = true;
      s.watchdog().host().refreshInfo = [] {};
      s.watchdog().host().timer3IntervalMs = [] { return -30000; };
      s.watchdog().host().setTimer2IntervalMs = [](int) {};
      s.watchdog().onTimer2();
      s.watchdog().onTimer2();
    }
  }
  QCOMPARE(ScrapeText(metrics_->page()).value(QStringLiteral("lookout_relay_up")), up);
  // The tray is told by the watchdog and the link; a flag set by hand
  // reaches only what reads it.
  if (!changes.contains(u"RelayDown"_s))
    QCOMPARE(s.alarmHandling().trayState(),
             up > 0 ? alarm_handling::TrayState::Quiet : alarm_handling::TrayState::RelayDown);
}

// The age grows with the clock and starts again at each heartbeat; the
// queue depth counts what the dispatcher has not taken yet.
void TestMetricsPage::heartbeatAgeAndQueueDepth() {
  feed({"W"});
  clock_.advance(2500);
  Scrape s = ScrapeText(metrics_->page());
  QCOMPARE(s.value(QStringLiteral("lookout_gateway_heartbeat_age_seconds")), 2.5);
  feed({"W"});
  clock_.advance(40);
  s = ScrapeText(metrics_->page());
  QCOMPARE(s.value(QStringLiteral("lookout_gateway_heartbeat_age_seconds")), 0.04);

  for (const char *m : {"t101,1,2,0,0", "t102,1,2,0,0", "t103,1,2,0,0"})
    w_->session().ring().store(m);
  s = ScrapeText(metrics_->page());
  QCOMPARE(s.value(QStringLiteral("lookout_dispatcher_queue_depth")), 3.0);
  QVERIFY(s.errors.isEmpty());
}

void TestMetricsPage::unacknowledgedWhileTracked() {
  w_->preferences().setValue(AlarmHandlingChoices::kAcknowledge, true);
  feed({"A#1 first", "A#2 second"});
  Scrape s = scrape();
  QCOMPARE(s.type.value(QStringLiteral("lookout_alarms_unacknowledged")), QStringLiteral("gauge"));
  QCOMPARE(s.value(QStringLiteral("lookout_alarms_unacknowledged")), 2.0);
  w_->session().alarmHandling().acknowledgeAll();
  s = scrape();
  QCOMPARE(s.value(QStringLiteral("lookout_alarms_unacknowledged")), 0.0);
  QCOMPARE(s.value(QStringLiteral("lookout_alarms_received_total")), 2.0);
}

void TestMetricsPage::otherPathsAreNotFound() {
  QVERIFY(metrics_->listen({kLoopback, 0}));
  QCOMPARE(httpGet(metrics_->server().port(), QStringLiteral("/")).status, 404);
  QCOMPARE(httpGet(metrics_->server().port(), QStringLiteral("/metrics/x")).status, 404);
}

// What a scrape reads is the page the window builds, byte for byte, each
// time afresh.
void TestMetricsPage::scrapeIsThePageByteForByte() {
  QVERIFY(metrics_->listen({kLoopback, 0}));
  feed({"t101,12,10,0,0", "t102,4,2,0,0", "W", "A#5 fault on span 2", "\"q"});
  RawHttpClient client(metrics_->server().port());
  client.send(scrapeRequest());
  std::optional<HttpResponse> r = client.response();
  QVERIFY(r.has_value());
  QCOMPARE(r->status, 200);
  QCOMPARE(r->header("Content-Type"), QByteArray(MetricsServer::kContentType));
  QCOMPARE(r->body, metrics_->page());
  QVERIFY(ScrapeText(r->body).errors.isEmpty());

  feed({"t103,4,0,0,0", "Ihello"});
  client.send(scrapeRequest());
  r = client.response();
  QVERIFY(r.has_value());
  QCOMPARE(r->body, metrics_->page());
}

// A port another program holds: said once in the debug window, no server,
// and the monitor goes on taking messages (and counting them).
void TestMetricsPage::portInUseIsSaidOnce() {
  QTcpServer holder;
  QVERIFY(holder.listen(kLoopback, 0));
  const MetricsAddress taken{kLoopback, holder.serverPort()};
  QVERIFY(!metrics_->listen(taken));
  QCOMPARE(metrics_->server().port(), quint16(0));
  DebugInfo *debug = w_->session().view().debugWindow();
  QVERIFY(debug != nullptr);
  const QString text = debug->collectedText();
  QCOMPARE(text.count(QStringLiteral("cannot serve metrics")), 1);
  QVERIFY2(text.contains(taken.text()), qPrintable(text));

  feed({"t101,12,10,0,0"});
  QCOMPARE(metrics_->registry().dispatched('t'), quint64(1));
  QCOMPARE(w_->session().table().cells().size(), std::size_t(1));
}

// The sample Grafana dashboard names only metrics the page serves (with
// acknowledgement tracking on, so that every family is there).
void TestMetricsPage::dashboardAsksForServedMetrics() {
  QFile file(QStringLiteral(LOOKOUT_FIXTURES "/../../data/grafana-lookout.json"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
  QVERIFY(doc.isObject());
  w_->preferences().setValue(AlarmHandlingChoices::kAcknowledge, true);
  const Scrape page = ScrapeText(metrics_->page());
  const QRegularExpression name(QStringLiteral("lookout_[a-z0-9_]+"));
  int asked = 0;
  for (const QJsonValue panel : doc.object().value(QLatin1String("panels")).toArray()) {
    for (const QJsonValue target : panel.toObject().value(QLatin1String("targets")).toArray()) {
      const QString expr = target.toObject().value(QLatin1String("expr")).toString();
      auto it = name.globalMatch(expr);
      QVERIFY2(it.hasNext(), qPrintable(expr));
      while (it.hasNext()) {
        const QString metric = it.next().captured();
        QVERIFY2(page.type.contains(metric), qPrintable(metric));
        ++asked;
      }
    }
  }
  QVERIFY(asked >= page.type.size());
}

QTEST_MAIN(TestMetricsPage)
#include "tst_metricspage.moc"
