// --alertmanager through the program's start: the option leaves the
// configuration file argument as it was; with it, what the window is asked
// to page (relay alarms through the page filter, the watchdog's outage and
// return) reaches the Alertmanager with the site's labels; a value that
// cannot be used is said once and the others are still paged; without it
// nothing is sent.

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "alarms/AlarmList.h"
#include "alarms/AlarmSubsystem.h"
#include "alarms/Watchdog.h"
#include "alerting/ScriptedAlertmanager.h"
#include "app/Settings.h"
#include "common/ShortRelayWaits.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorStartUp.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "relay/RelayLink.h"
#include "session/AlertingWiring.h"
#include "tools/DebugInfo.h"

namespace {

// ctx is built from settings, dialogs and the folder's path, and members are initialised in the
// order they are declared, so it has to stay last.
struct Run {
  QTemporaryDir folder;
  Settings settings;
  ScriptedDialogs dialogs;
  StartUpContext ctx{settings,
                     dialogs,
                     folder.path(),
                     QStringLiteral("WS-17"),
                     [](int) {},
                     shortRelayWaits,
                     nullptr,
                     {},
                     {},
                     {},
                     {},
                     {},
                     {}};
};

// Every alert the Alertmanager was sent, oldest first.
QList<QJsonObject> alertsSent(const ScriptedAlertmanager &am) {
  // One request body is an array that may hold several alerts; they are flattened in the order
  // received.
  QList<QJsonObject> out;
  for (const auto &r : am.requests)
    for (const QJsonValue &v : QJsonDocument::fromJson(r.body).array()) out << v.toObject();
  return out;
}

// A missing label, or an alert without labels, gives an empty string, so a comparison fails
// instead of the lookup.
QString label(const QJsonObject &alert, const char *name) {
  return alert.value(QStringLiteral("labels")).toObject().value(QLatin1String(name)).toString();
}

// Reads all requests afresh on each call, so that QTRY_VERIFY can poll it while they come in.
bool anyNamed(const ScriptedAlertmanager &am, const QString &alertname) {
  const QList<QJsonObject> sent = alertsSent(am);
  return std::any_of(sent.cbegin(), sent.cend(),
                     [&](const QJsonObject &a) { return label(a, "alertname") == alertname; });
}

}  // namespace

class TestAlertingStartUp : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(96); }
  void option_data();
  void option();
};

void TestAlertingStartUp::option_data() {
  QTest::addColumn<QStringList>("options");  // "AM": the scripted Alertmanager's URL
  QTest::addColumn<bool>("paged");
  QTest::addColumn<QString>("said");  // in the debug window once; empty: nothing said
  QTest::newRow("none") << QStringList{} << false << "";
  // The server's port is known only once it listens, so the row holds a placeholder that option()
  // fills in.
  QTest::newRow("one") << QStringList{QStringLiteral("--alertmanager"), QStringLiteral("AM")}
                       << true << "";
  // Covers both spellings of the option, with = and with a separate argument, and puts the bad
  // value first to show that it does not stop the good one.
  QTest::newRow("one unusable, one good")
      << QStringList{QStringLiteral("--alertmanager=ftp://x"), QStringLiteral("--alertmanager"),
                     QStringLiteral("AM")}
      << true << "is not an http or https URL";
}

void TestAlertingStartUp::option() {
  QFETCH(QStringList, options);
  QFETCH(bool, paged);
  QFETCH(QString, said);
  // Declared before run, so it is destroyed after it and still listens while the program's side is
  // taken down.
  ScriptedAlertmanager am;
  QVERIFY(am.start());
  // The match is case-sensitive, so "AM" becomes the server's URL while the "am" inside
  // "--alertmanager" stays as it is.
  options.replaceInStrings(QStringLiteral("AM"), QString::fromLatin1(am.base()));

  Run run;
  run.dialogs.expectMessage();  // no mail server: said once in the run
  QFile file(run.folder.filePath(QStringLiteral("north site.ini")));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(
      "TITLE, \"North\"\r\nRELAY_IP, \"127.0.0.1\"\r\nRELAY_TCP_PORT, 5001\r\n"
      "MAIL_MASK, \"*7*\"\r\n");
  file.close();

  // The file name "north site.ini" is given as two arguments with the options between them.
  // IniPath comes out right only if the options are taken out and the remaining words joined with
  // a space.
  const QStringList arguments = QStringList{QStringLiteral("lookout"), QStringLiteral("north")} +
                                options + QStringList{QStringLiteral("site.ini")};
  // The result has to be empty before going on, since run.ctx.main is dereferenced just below.
  QVERIFY(!StartUp(arguments, run.ctx).has_value());
  QCOMPARE(run.settings.IniPath, run.folder.filePath(QStringLiteral("north site.ini")));
  MonitorMain &w = *run.ctx.main;
  MonitorSession &s = w.session();
  QCOMPARE(s.findChild<AlertingWiring *>() != nullptr, paged);

  w.EnablePager->setChecked(true);
  // MAIL_MASK is *7*, so of the two alarms #7 has to be held back and #12 paged.
  s.alarms().list().AlarmMessage("#7 Fan failure");
  s.alarms().list().AlarmMessage("#12 Span 4 LOS");
  s.alarms().SendPage(Watchdog::notRespondingText(true));

  if (!paged) {
    // Give a stray request the time to arrive.
    QTest::qWait(200);
    QCOMPARE(am.requests.size(), 0);
  } else {
    // The two alerts may come in separate requests and in either order, so each gets its own wait;
    // the list is copied only after both are in.
    QTRY_VERIFY(anyNamed(am, QStringLiteral("LookoutRelayDown")));
    QTRY_VERIFY(anyNamed(am, QStringLiteral("LookoutAlarm")));
    const QList<QJsonObject> sent = alertsSent(am);
    for (const QJsonObject &a : sent) {
      QCOMPARE(label(a, "gateway"), QStringLiteral("North"));
      QCOMPARE(label(a, "relay"), QStringLiteral("127.0.0.1:5001"));
      QVERIFY2(label(a, "alarm") != QLatin1String("7"), "the masked alarm was sent");
    }
    // The wait above has shown that a LookoutAlarm is there, so the iterator is used without a
    // check against cend().
    const auto alarm = std::find_if(sent.cbegin(), sent.cend(), [](const QJsonObject &a) {
      return label(a, "alertname") == QLatin1String("LookoutAlarm");
    });
    // Both labels come out of the alarm's text: "#12 Span 4 LOS" gives alarm 12 and span 4.
    QCOMPARE(label(*alarm, "alarm"), QStringLiteral("12"));
    QCOMPARE(label(*alarm, "span"), QStringLiteral("4"));
    QVERIFY(alarm->value(QStringLiteral("annotations"))
                .toObject()
                .value(QStringLiteral("summary"))
                .toString()
                .endsWith(QLatin1String("---#12 Span 4 LOS")));

    // The return resolves the outage: sent again, ending no later than now.
    const qsizetype before = am.requests.size();
    // The request count is taken before this page, so that the wait ends on a request sent after
    // it and last() is not an earlier one.
    s.alarms().SendPage(Watchdog::backText(Watchdog::notRespondingText(true)));
    QTRY_VERIFY(am.requests.size() > before);
    const QJsonObject resolved =
        QJsonDocument::fromJson(am.requests.last().body).array().first().toObject();
    QCOMPARE(label(resolved, "alertname"), QStringLiteral("LookoutRelayDown"));
    QVERIFY(QDateTime::fromString(resolved.value(QStringLiteral("endsAt")).toString(),
                                  Qt::ISODateWithMs) <= QDateTime::currentDateTimeUtc());
  }

  // There may be no debug window when nothing was said; that counts as empty text, which passes
  // the rows that expect silence and fails the one that expects a message.
  DebugInfo *debug = s.view().debugWindow();
  const QString text = debug ? debug->collectedText() : QString();
  if (said.isEmpty()) {
    QVERIFY2(!text.contains(QLatin1String("Alertmanager")), qPrintable(text));
  } else {
    // Exactly one: a message that is missing and one that is repeated both fail.
    QCOMPARE(text.count(said), 1);
  }
  w.close();
}

// The test opens the main window, so it needs the full application object and not the guiless one.
QTEST_MAIN(TestAlertingStartUp)
#include "tst_alertingstartup.moc"
