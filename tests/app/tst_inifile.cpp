// Configuration file reader and writer.

#include <sys/stat.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "app/IniFile.h"

// Lets QTest keep these types in a data table, as writerLines_data() does. The macro has to stand
// outside any namespace, so it cannot move into the one below.
Q_DECLARE_METATYPE(Settings)
Q_DECLARE_METATYPE(IniWindowState)

namespace {

// Every setting the reader can fill, as "Name=value" lines in a fixed
// order, so that one comparison shows both what changed and what must not.
QStringList describe(const Settings &s) {
  QStringList d;
  auto add = [&](const char *name, const QString &value) {
    d << QLatin1String(name) + QLatin1Char('=') + value;
  };
  auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
  add("RelayProtocol", QString::number(s.RelayProtocol));
  add("RelayIp", s.RelayIp);
  add("RelayTcpPort", QString::number(s.RelayTcpPort));
  add("RelayUdpPort", QString::number(s.RelayUdpPort));
  add("WindowTitle", s.WindowTitle);
  add("LogoPath", s.LogoPath);
  add("LogFilePath", s.LogFilePath);
  add("DemoMode", flag(s.DemoMode));
  add("WdProgress", flag(s.WdProgress));
  add("ChkUdpTitle", s.ChkUdpTitle);
  add("MailPagees", s.MailPagees);
  add("MailMask", s.MailMask);
  add("MailStrMask", s.MailStrMask);
  add("MailStrAllow", s.MailStrAllow);
  add("PagerAtStart", flag(s.PagerAtStart));
  add("GroupColor", QString::number(s.GroupColor));
  // Only slots with a time or a text are listed, each with its index, so a command that lands in
  // the wrong slot shows up as a difference.
  for (size_t i = 0; i < s.SchedCmdText.size(); ++i) {
    if (!s.SchedCmdTime[i].isEmpty() || !s.SchedCmdText[i].isEmpty())
      add("SchedCmd", QStringLiteral("%1|%2|%3").arg(i).arg(s.SchedCmdTime[i], s.SchedCmdText[i]));
  }
  // The count is listed apart from the slots because it can be larger than the number of commands
  // they hold.
  add("SchedCmdCount", QString::number(s.SchedCmdCount));
  add("MailSmtp", s.MailSmtp);
  add("MailFrom", s.MailFrom);
  add("MailUser", s.MailUser);
  add("ManualUrl", s.ManualUrl);
  add("TextEditor", s.TextEditor);
  add("PlaySound", flag(s.PlaySound));
  add("WatchdogTo", QString::number(s.WatchdogTo));
  add("MaxAlarms", s.MaxAlarms);
  return d;
}

// The description of the default settings with the given lines replaced;
// scheduled command entries are added before the count.
QStringList defaultsWith(const QStringList &changes) {
  QStringList d = describe(Settings{});
  // Gives the index of the first line that starts with the text, or -1 if there is none.
  auto lineOf = [&](const QString &name) {
    for (qsizetype i = 0; i < d.size(); ++i) {
      if (d[i].startsWith(name)) return i;
    }
    return qsizetype{-1};
  };
  for (const QString &change : changes) {
    // The equals sign belongs to the search text; without it "SchedCmd" would also match the
    // "SchedCmdCount=" line. Only the part before the first equals sign is the name, so a value
    // may contain more of them.
    const QString name = change.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
    // Scheduled commands are never looked up, since several may be listed and a later one would
    // overwrite an earlier one.
    const qsizetype at = name == QStringLiteral("SchedCmd=") ? -1 : lineOf(name);
    if (at >= 0) {
      d[at] = change;
    } else {
      // Each new line pushes the count down by one, so several commands stay in the order given. A
      // misspelt name also ends up here as an extra line and makes the comparison fail.
      d.insert(lineOf(QStringLiteral("SchedCmdCount=")), change);
    }
  }
  return d;
}

// The settings of the writer fixture tests/fixtures/ini/written.ini.
Settings fixtureSettings() {
  // These values and the fixture file belong together: a change to one needs the same change in
  // the other, or writerMatchesFixture() fails.
  Settings s;
  s.IniPath = QStringLiteral("/opt/lookout/overseer.ini");
  s.RelayProtocol = 0;
  s.RelayTcpPort = 5000;
  s.RelayUdpPort = 6001;
  s.RelayIp = QStringLiteral("10.20.30.40");
  s.WindowTitle = QStringLiteral("North, Site 2");
  s.LogoPath = QStringLiteral("/opt/lookout/logo.png");
  s.GroupColor = 1;
  s.WdProgress = true;
  s.LogFilePath = QStringLiteral("/var/log/lookout/Monitor.Log");
  s.DemoMode = true;
  s.ChkUdpTitle = QStringLiteral("relay-udp");
  s.SchedCmdTime[0] = QStringLiteral("15,12,26 14:05:17");
  s.SchedCmdText[0] = QStringLiteral("reboot span 2");
  s.SchedCmdText[1] = QStringLiteral("ping 10.0.0.9");
  // Has to agree with the slots filled above. The reader counts the commands it meets, so another
  // number would not survive writtenFileReadsBack().
  s.SchedCmdCount = 2;
  s.PlaySound = true;
  s.MailPagees = QStringLiteral("ops@example.net;noc@example.net");
  s.PagerAtStart = true;
  s.MailMask = QStringLiteral("12,14");
  s.MailStrMask = QStringLiteral("LOS");
  s.MailStrAllow = QStringLiteral("span 3");
  s.MailSmtp = QStringLiteral("smtp://mail.example.net:587");
  s.MailFrom = QStringLiteral("lookout@example.net");
  s.MailUser = QStringLiteral("lookout");
  s.TextEditor = QStringLiteral("/usr/bin/mousepad");
  s.WatchdogTo = 300;
  s.MaxAlarms = QStringLiteral("500");
  return s;
}

QStringList sl(std::initializer_list<const char *> items) {
  QStringList list;
  for (const char *item : items) list << QString::fromUtf8(item);
  return list;
}

// Splits at CR LF only, so a lone CR or LF stays visible inside a line. The empty piece after the
// last line end is removed, but further empty lines are kept. Latin-1 turns each byte into one
// character.
QStringList linesOf(const QByteArray &text) {
  QStringList lines = QString::fromLatin1(text).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Starts from fresh defaults, so a key that is missing or refused shows its default value.
Settings read(const QByteArray &text) {
  Settings s;
  ReadIniText(text, s);
  return s;
}

}  // namespace

// Reader and writer are tested on text in memory first, then against each other and on real files.
// Saving needs both the settings and a window state, and IniWindowStateFrom() derives the second
// from the first wherever a test has no special window to try.
class TstIniFile : public QObject {
  Q_OBJECT

 private slots:
  void reader_data();
  void reader();
  void twelveScheduledCommands();
  void writerMatchesFixture();
  void writerLines_data();
  void writerLines();
  void writtenFileReadsBack();
  void writeKeepsBackup();
  void writeThroughLink();
  void unreadablePaths_data();
  void unreadablePaths();
  void garbageNeverCrashes_data();
  void garbageNeverCrashes();
  void largeFiles_data();
  void largeFiles();
};

void TstIniFile::reader_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QStringList>("changes");

  QTest::newRow("empty file") << QByteArray() << QStringList();
  // Keys are trimmed and matched without regard to case. For this one the key alone counts: the
  // value 0, or none at all, gives the same result in the next two rows.
  QTest::newRow("tcp in small letters with blanks")
      << QByteArray("  tcp  , 1\r\n") << sl({"RelayProtocol=0"});
  QTest::newRow("tcp value ignored") << QByteArray("TCP, 0\r\n") << sl({"RelayProtocol=0"});
  QTest::newRow("tcp alone at the end") << QByteArray("TCP") << sl({"RelayProtocol=0"});
  // 40000 does not fit a signed 16-bit port. The good value comes first so that "kept" can be told
  // from "reset to the default 0"; the next two rows work the same way.
  QTest::newRow("port above 32767 keeps the earlier value")
      << QByteArray("RELAY_TCP_PORT, 5000\r\nRELAY_TCP_PORT, 40000\r\n")
      << sl({"RelayTcpPort=5000"});
  QTest::newRow("port not numeric")
      << QByteArray("RELAY_UDP_PORT, 6000\r\nRELAY_UDP_PORT, 60x\r\n") << sl({"RelayUdpPort=6000"});
  QTest::newRow("port empty") << QByteArray("RELAY_UDP_PORT, 6000\r\nRELAY_UDP_PORT,\r\n")
                              << sl({"RelayUdpPort=6000"});
  // Both halves go to the even neighbour: 4999.5 up to 5000 and 5000.5 down to 5000. Ordinary
  // rounding would make the second 5001.
  QTest::newRow("port rounds half to even")
      << QByteArray("RELAY_TCP_PORT, 4999.5\r\nRELAY_UDP_PORT, 5000.5\r\n")
      << sl({"RelayTcpPort=5000", "RelayUdpPort=5000"});
  QTest::newRow("quoted port") << QByteArray("RELAY_TCP_PORT, \"5000\"\r\n")
                               << sl({"RelayTcpPort=5000"});
  QTest::newRow("negative port") << QByteArray("RELAY_TCP_PORT,-1\r\n") << sl({"RelayTcpPort=-1"});
  QTest::newRow("quoted title with a comma")
      << QByteArray("TITLE, \"North, Site 2\"\r\nRELAY_TCP_PORT, 5000\r\n")
      << sl({"WindowTitle=North, Site 2", "RelayTcpPort=5000"});
  // Items are taken in pairs across line ends, not line by line. After TITLE and North the pairs
  // are "Site 2" with RELAY_TCP_PORT, then 5000 with RELAY_IP, and the address is left over, so
  // only the title is set.
  QTest::newRow("unquoted title shifts the pairs")
      << QByteArray("TITLE, North, Site 2\r\nRELAY_TCP_PORT, 5000\r\nRELAY_IP, \"10.0.0.1\"\r\n")
      << sl({"WindowTitle=North"});
  // The extra 6000 pairs with TITLE and North with RELAY_IP, so both keys are taken for values and
  // neither setting changes.
  QTest::newRow("three-item line shifts the pairs")
      << QByteArray("RELAY_TCP_PORT, 5000, 6000\r\nTITLE, North\r\nRELAY_IP, x\r\n")
      << sl({"RelayTcpPort=5000"});
  QTest::newRow("one-item line pairs with the next line")
      << QByteArray("TITLE\r\nNorth\r\nRELAY_TCP_PORT, 5000\r\n")
      << sl({"WindowTitle=North", "RelayTcpPort=5000"});
  // After a closing quote everything up to the next comma or line end is dropped. That keeps the
  // pairs in step, so the port on the same line is still found.
  QTest::newRow("text after the closing quote skipped")
      << QByteArray("TITLE, \"North\" Site\r\nRELAY_IP, \"10.0.0.1\"tail, RELAY_TCP_PORT, 5\r\n")
      << sl({"WindowTitle=North", "RelayIp=10.0.0.1", "RelayTcpPort=5"});
  QTest::newRow("doubled quote inside a quoted text")
      << QByteArray("TITLE, \"North \"\"B\"\" hall\"\r\n") << sl({"WindowTitle=North \"B\" hall"});
  // An empty quoted text counts as an item. If it were skipped, DEMO would become the title and
  // the flag would stay off.
  QTest::newRow("empty quoted text")
      << QByteArray("TITLE, \"\"\r\nDEMO, 1\r\n") << sl({"DemoMode=true"});
  // The line end closes the text, so a missing quote costs only its own line and the port after it
  // is still read.
  QTest::newRow("unterminated quote ends with its line")
      << QByteArray("TITLE, \"North\r\nRELAY_TCP_PORT, 5000\r\n")
      << sl({"WindowTitle=North", "RelayTcpPort=5000"});
  // Lines with nothing but blanks add no item, and CR LF, LF and CR alone all end a line.
  QTest::newRow("blank lines and LF line ends")
      << QByteArray("TCP, 1\n\n   \nRELAY_TCP_PORT, 5000\rDEMO, 1")
      << sl({"RelayProtocol=0", "RelayTcpPort=5000", "DemoMode=true"});
  QTest::newRow("number item read as text gives its decimal form")
      << QByteArray("TITLE, 007\r\nLOGO_PATH, \"007\"\r\nRELAY_IP, 10.0.0.1\r\n")
      << sl({"WindowTitle=7", "LogoPath=007", "RelayIp=10.0.0.1"});
  QTest::newRow("single-byte text") << QByteArray("TITLE, \"Z\xfcrich\"\r\n")
                                    << QStringList{QStringLiteral("WindowTitle=Z\u00fcrich")};
  QTest::newRow("last key wins") << QByteArray("TITLE, \"A\"\r\ntitle, \"B\"\r\n")
                                 << sl({"WindowTitle=B"});
  // A leading semicolon makes the key an unknown one, which is how the writer parks the paging
  // lines while paging is off.
  QTest::newRow("parked and unknown keys ignored")
      << QByteArray(";MAIL_PAGEES, \"a@x\"\r\n;MAIL_MASK, \"1\"\r\nFOO, 3\r\nMAIL_PASSWORD, x\r\n")
      << QStringList();
  // The key being there is what counts, even with an empty value, so the writer must not write
  // MAIL_PAGEES unparked while paging is off.
  QTest::newRow("pagees present turns paging on")
      << QByteArray(
             "MAIL_PAGEES, \"\"\r\nMAIL_MASK, \"12,14\"\r\nMAIL_STR_MASK, LOS\r\n"
             "MAIL_STR_ALLOW, \"span 3\"\r\n")
      << sl({"PagerAtStart=true", "MailMask=12,14", "MailStrMask=LOS", "MailStrAllow=span 3"});
  // WD_PROGRESS goes by its value, any number but zero being true. DEMO and PLAY_SOUND go by the
  // key alone, so a 0 switches them on as well.
  QTest::newRow("flags") << QByteArray("WD_PROGRESS, -1\r\nDEMO, 0\r\nPLAY_SOUND, 0\r\n")
                         << sl({"WdProgress=true", "DemoMode=true", "PlaySound=true"});
  QTest::newRow("flag not numeric keeps the earlier value")
      << QByteArray("WD_PROGRESS, 1\r\nWD_PROGRESS, yes\r\n") << sl({"WdProgress=true"});
  QTest::newRow("flag cleared by zero")
      << QByteArray("WD_PROGRESS, 1\r\nWD_PROGRESS, \"0\"\r\n") << QStringList();
  QTest::newRow("group colour") << QByteArray("GROUP_COLOR, 1\r\n") << sl({"GroupColor=1"});
  QTest::newRow("group colour fraction")
      << QByteArray("GROUP_COLOR, 2.5\r\n") << sl({"GroupColor=2.5"});
  QTest::newRow("group colour not numeric") << QByteArray("GROUP_COLOR, red\r\n") << QStringList();
  // 1e999 is too large for a double and is refused like a word, which leaves the default colour.
  QTest::newRow("group colour beyond a double")
      << QByteArray("GROUP_COLOR, 1e999\r\n") << QStringList();
  QTest::newRow("watchdog timeout")
      << QByteArray("WATCHDOG_TO, 3300\r\nWATCHDOG_TO, 40000\r\n") << sl({"WatchdogTo=3300"});
  QTest::newRow("max alarms zero") << QByteArray("MAX_ALARMS, 0\r\n") << sl({"MaxAlarms=0"});
  // The limit is kept as text, not turned into a number here, so its leading zero and the word
  // after it survive.
  QTest::newRow("max alarms keeps the item")
      << QByteArray("MAX_ALARMS, \"0250 lines\"\r\n") << sl({"MaxAlarms=0250 lines"});
  QTest::newRow("log file and chk udp")
      << QByteArray("LOG_FILE, \"/var/log/a b.log\"\r\nCHK_UDP, \"relay-udp\"\r\n")
      << sl({"LogFilePath=/var/log/a b.log", "ChkUdpTitle=relay-udp"});
  QTest::newRow("helper keys")
      << QByteArray(
             "MAIL_SMTP, \"smtps://mail:465\"\r\nMAIL_FROM, \"lk@x\"\r\nMAIL_USER, lk\r\n"
             "MANUAL_URL, \"https://intra/manual\"\r\nTEXT_EDITOR, \"/usr/bin/ed\"\r\n")
      << sl({"MailSmtp=smtps://mail:465", "MailFrom=lk@x", "MailUser=lk",
             "ManualUrl=https://intra/manual", "TextEditor=/usr/bin/ed"});
  // The parts are split at " - ". A single part is the command, a time may stand before it, and a
  // further " - " belongs to the command, as in "reboot - span 2". The slot numbers 7 and 3 in the
  // last two lines are passed over: commands fill slots in the order they are read, here 2 and 3.
  QTest::newRow("sched cmd forms")
      << QByteArray(
             "SCHED_CMD, \"  08:00 - reboot - span 2 \"\r\n"
             "SCHED_CMD, \"status\"\r\n"
             "SCHED_CMD,\" 7 - 15,12,26 14:05:17 - busy 417\"\r\n"
             "SCHED_CMD,\" 3 -  - ping\"\r\n")
      << sl({"SchedCmd=0|08:00|reboot - span 2", "SchedCmd=1||status",
             "SchedCmd=2|15,12,26 14:05:17|busy 417", "SchedCmd=3||ping", "SchedCmdCount=4"});
}

void TstIniFile::reader() {
  QFETCH(QByteArray, text);
  QFETCH(QStringList, changes);
  QCOMPARE(describe(read(text)), defaultsWith(changes));
}

// There is one command more than can be kept. All twelve are counted, the eleventh is in slot 10,
// and the twelfth must not turn up in the written file.
void TstIniFile::twelveScheduledCommands() {
  QByteArray text;
  for (int i = 1; i <= 12; ++i)
    text += "SCHED_CMD, \"0" + QByteArray::number(i % 10) + ":00 - cmd " + QByteArray::number(i) +
            "\"\r\n";
  const Settings s = read(text);
  QCOMPARE(s.SchedCmdCount, 12);
  QCOMPARE(s.SchedCmdText[0], QStringLiteral("cmd 1"));
  QCOMPARE(s.SchedCmdTime[0], QStringLiteral("01:00"));
  QCOMPARE(s.SchedCmdText[10], QStringLiteral("cmd 11"));
  const QStringList written = linesOf(IniFileText(s, IniWindowStateFrom(s)));
  QCOMPARE(written.filter(QRegularExpression(QStringLiteral("^SCHED_CMD,"))).size(), 11);
  QVERIFY(!written.join(QLatin1Char('\n')).contains(QStringLiteral("cmd 12")));
}

void TstIniFile::writerMatchesFixture() {
  // LOOKOUT_FIXTURES must be a macro holding a string literal, since it is joined to the path at
  // compile time.
  QFile fixture(QStringLiteral(LOOKOUT_FIXTURES "/ini/written.ini"));
  QVERIFY(fixture.open(QIODevice::ReadOnly));
  const Settings s = fixtureSettings();
  // Compared byte by byte, so the fixture needs its CR LF line ends; an editor or checkout that
  // converts them breaks this test.
  QCOMPARE(IniFileText(s, IniWindowStateFrom(s)), fixture.readAll());
}

void TstIniFile::writerLines_data() {
  QTest::addColumn<Settings>("settings");
  QTest::addColumn<IniWindowState>("window");
  QTest::addColumn<QStringList>("present");         // whole lines
  QTest::addColumn<QStringList>("absentPrefixes");  // no line starts so

  const Settings defaults;
  const IniWindowState window;
  // The lines listed as present are written even when empty or zero. The other settings get a line
  // only when they differ from their default, and none is parked.
  QTest::newRow("defaults") << defaults << window
                            << sl({"RELAY_TCP_PORT, 0", "RELAY_UDP_PORT, 0", "RELAY_IP, \"\"",
                                   "TITLE, \"\"", "LOGO_PATH, \"\"", "GROUP_COLOR, 3",
                                   "LOG_FILE, \"\""})
                            << sl({"TCP", "WD_PROGRESS", "DEMO", "CHK_UDP", "SCHED_CMD",
                                   "PLAY_SOUND", "MAIL", ";", "TEXT_EDITOR", "MANUAL_URL",
                                   "WATCHDOG_TO", "MAX_ALARMS"});

  Settings parked;
  parked.MailPagees = QStringLiteral("ops@example.net");
  parked.MailMask = QStringLiteral("12");
  parked.MailStrMask = QStringLiteral("LOS");
  parked.MailStrAllow = QStringLiteral("span 3");
  // The addresses are kept behind a semicolon so that they stay in the file without turning paging
  // on at the next start. The string mask is written neither plain nor parked in this state.
  QTest::newRow("paging off with addresses parks three lines")
      << parked << window
      << sl({";MAIL_PAGEES, \"ops@example.net\"", ";MAIL_MASK, \"12\"",
             ";MAIL_STR_ALLOW, \"span 3\""})
      << sl({"MAIL_", ";MAIL_STR_MASK"});

  IniWindowState pagerOn;
  pagerOn.enablePager = true;
  // Here the empty MAIL_PAGEES line has to be written, because its presence is what turns paging
  // on when the file is read.
  QTest::newRow("paging on without addresses")
      << defaults << pagerOn
      << sl({"MAIL_PAGEES, \"\"", "MAIL_MASK, \"\"", "MAIL_STR_MASK, \"\"", "MAIL_STR_ALLOW, \"\""})
      << sl({";"});

  IniWindowState slowWatchdog;
  slowWatchdog.timer3IntervalMs = 32760;
  // The file holds a tenth of the interval in milliseconds: 32760 gives 3276. At 1500 ms no line
  // is written.
  QTest::newRow("watchdog interval not 1500")
      << defaults << slowWatchdog << sl({"WATCHDOG_TO, 3276"}) << QStringList();

  // The limit is compared as a number with blanks ignored, even one in the middle, so each of
  // these equals the default 200 and needs no line.
  for (const char *same : {"200", " 200", "2 00", "200.0"}) {
    IniWindowState w;
    w.maxListCount = QLatin1String(same);
    QTest::addRow("alarm limit '%s' is 200", same)
        << defaults << w << QStringList() << sl({"MAX_ALARMS"});
  }
  IniWindowState limit;
  limit.maxListCount = QStringLiteral("0300 ");
  // Anything else is written just as it stands, with its leading zero and trailing blank.
  QTest::newRow("alarm limit text kept")
      << defaults << limit << sl({"MAX_ALARMS,0300 "}) << QStringList();
  limit.maxListCount = QStringLiteral("lots");
  QTest::newRow("alarm limit not a number")
      << defaults << limit << sl({"MAX_ALARMS,lots"}) << QStringList();
  // Written unquoted, a comma would end the value and start a key of its own.
  limit.maxListCount = QStringLiteral("02,TCP, 1");
  // The text is cut at its first comma, which leaves 02. Written whole, it would be read back as a
  // limit of 02 followed by the key TCP.
  QTest::newRow("alarm limit with a comma adds no key")
      << defaults << limit << sl({"MAX_ALARMS,02"}) << sl({"TCP", "MAX_ALARMS,02,"});

  Settings odd;
  odd.RelayTcpPort = -1;
  odd.GroupColor = 2.5;
  // The quotes are doubled, and CR and LF become one blank each. Otherwise the line break would
  // end the title and DEMO would be read as a key.
  odd.WindowTitle = QStringLiteral("Hall \"B\"\r\nDEMO, 1");
  odd.SchedCmdTime[0] = QStringLiteral("5,1,26 8:00:00");
  odd.SchedCmdText[0] = QStringLiteral("status");
  odd.SchedCmdTime[1] = QStringLiteral("08:00");  // no text: not written
  QTest::newRow("number forms, quotes and line breaks")
      << odd << window
      << sl({"RELAY_TCP_PORT,-1", "GROUP_COLOR, 2.5", "TITLE, \"Hall \"\"B\"\"  DEMO, 1\"",
             "SCHED_CMD,\" 0 - 5,1,26 8:00:00 - status\""})
      << sl({"DEMO", "SCHED_CMD,\" 1"});

  Settings dated;
  dated.SchedCmdTime[4] = QStringLiteral("29,02,00 06:30:00");
  dated.SchedCmdText[4] = QStringLiteral("reset span 1");
  // The number written is the slot's index. The empty slots before it are not written, and this
  // one is not renumbered to 0.
  QTest::newRow("scheduled command keeps its slot number")
      << dated << window << sl({"SCHED_CMD,\" 4 - 29,02,00 06:30:00 - reset span 1\""})
      << QStringList();
}

void TstIniFile::writerLines() {
  QFETCH(Settings, settings);
  QFETCH(IniWindowState, window);
  QFETCH(QStringList, present);
  QFETCH(QStringList, absentPrefixes);
  const QByteArray text = IniFileText(settings, window);
  QVERIFY(text.endsWith("\r\n"));
  // A doubled CR or LF would mean that a line end was converted or added twice.
  QVERIFY(!text.contains("\r\r") && !text.contains("\n\n"));
  const QStringList lines = linesOf(text);
  for (const QString &line : present) QVERIFY2(lines.contains(line), qPrintable(line));
  // Checked against every line, so a key must not appear in any form that starts this way.
  for (const QString &prefix : absentPrefixes) {
    for (const QString &line : lines) QVERIFY2(!line.startsWith(prefix), qPrintable(line));
  }
}

void TstIniFile::writtenFileReadsBack() {
  Settings original = fixtureSettings();
  // Quotes and a comma in the title, and a " - " in a command without a time, are the texts that
  // could be split wrongly on the way back.
  original.WindowTitle = QStringLiteral("Hall \"B\", north");
  original.SchedCmdText[1] = QStringLiteral("ping - twice");
  original.ManualUrl = QStringLiteral("https://intra/manual");
  const IniWindowState window = IniWindowStateFrom(original);
  const Settings back = read(IniFileText(original, window));
  QCOMPARE(describe(back), describe(original));
  const IniWindowState windowBack = IniWindowStateFrom(back);
  QCOMPARE(windowBack.tcpMode, window.tcpMode);
  QCOMPARE(windowBack.allowSounds, window.allowSounds);
  QCOMPARE(windowBack.enablePager, window.enablePager);
  // The fixture's WATCHDOG_TO of 300 stands for 300 * 10 = 3000 ms.
  QCOMPARE(windowBack.timer3IntervalMs, 3000);
  QCOMPARE(windowBack.maxListCount, QStringLiteral("500"));
}

void TstIniFile::writeKeepsBackup() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  Settings s = fixtureSettings();
  s.IniPath = dir.filePath(QStringLiteral("site 2.ini"));
  const QByteArray expected = IniFileText(s, IniWindowStateFrom(s));
  auto put = [](const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  };
  // The marker text tells a missing file from an empty one, which would both give no bytes
  // otherwise.
  auto contents = [](const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
  };
  const QString backup = s.IniPath + QStringLiteral(".old");

  // No previous file: the older backup is kept.
  QVERIFY(put(backup, "TITLE, \"long ago\"\r\n"));
  // With no file at the path there is nothing to back up. Clearing or overwriting the .old file
  // here would lose the only earlier copy.
  QVERIFY(WriteIniFile(s, IniWindowStateFrom(s)));
  QCOMPARE(contents(backup), QByteArray("TITLE, \"long ago\"\r\n"));
  QCOMPARE(contents(s.IniPath), expected);

  // A previous file replaces the older backup.
  QVERIFY(put(s.IniPath, "TITLE, \"before\"\r\n"));
  QVERIFY(WriteIniFile(s, IniWindowStateFrom(s)));
  QCOMPARE(contents(backup), QByteArray("TITLE, \"before\"\r\n"));
  QCOMPARE(contents(s.IniPath), expected);
  // The file and its backup, and nothing else: no temporary file may stay behind after saving.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// The path read at start is a link to the administrator's file elsewhere:
// the new text and the backup go beside that file, and the link stays.
void TstIniFile::writeThroughLink() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("etc")));
  const QString real = dir.filePath(QStringLiteral("etc/overseer.ini"));
  const QString link = dir.filePath(QStringLiteral("overseer.ini"));
  {
    QFile f(real);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("TITLE, \"before\"\r\n");
  }
  // The target is relative, so it counts from the directory of the link and not from the one the
  // test runs in.
  QVERIFY(QFile::link(QStringLiteral("etc/overseer.ini"), link));
  Settings s = fixtureSettings();
  s.IniPath = link;
  QVERIFY(WriteIniFile(s, IniWindowStateFrom(s)));

  auto contents = [](const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
  };
  // Renaming a new file onto the link's path would put a plain file in its place and leave the
  // administrator's file unchanged, so the link has to be followed before writing.
  QVERIFY(QFileInfo(link).isSymLink());
  QCOMPARE(QFileInfo(link).symLinkTarget(), real);
  QCOMPARE(contents(real), IniFileText(s, IniWindowStateFrom(s)));
  QCOMPARE(contents(real + QStringLiteral(".old")), QByteArray("TITLE, \"before\"\r\n"));
  QVERIFY(!QFileInfo::exists(link + QStringLiteral(".old")));
}

void TstIniFile::unreadablePaths_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("missing") << "missing.ini";
  QTest::newRow("directory") << "folder.ini";
  QTest::newRow("fifo") << "fifo.ini";
}

void TstIniFile::unreadablePaths() {
  QFETCH(QString, name);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
  // Opening a FIFO for reading would wait for a writer forever.
  QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.ini"))).constData(), 0600),
           0);
  Settings s;
  // Reading has to report failure for all three and leave the settings as they were, without
  // blocking on the FIFO.
  QVERIFY(!ReadIniFile(dir.filePath(name), s));
  QCOMPARE(describe(s), describe(Settings{}));
}

void TstIniFile::garbageNeverCrashes_data() {
  QTest::addColumn<quint32>("seed");
  QTest::addColumn<QByteArray>("alphabet");  // empty: every byte value
  QTest::newRow("all bytes") << 1u << QByteArray();
  // The size is given because the text begins with a NUL byte. Without it the array would be
  // empty, and an empty alphabet stands for all byte values.
  QTest::newRow("high bytes and NULs") << 2u << QByteArray("\x00\x80\x9f\xa0\xff\xfe", 6);
  QTest::newRow("separators and quotes") << 3u << QByteArray(",\"\r\n \t-TCP");
  QTest::newRow("keys and numbers") << 4u << QByteArray("SCHED_CMD,MAX_ALARMS\"1e9.-+ \r\n");
}

void TstIniFile::garbageNeverCrashes() {
  QFETCH(quint32, seed);
  QFETCH(QByteArray, alphabet);
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  QRandomGenerator random(seed);
  QByteArray garbage(1 << 20, '\0');
  for (char &c : garbage) {
    const quint32 r = random.bounded(256u);
    // The remainder keeps the index inside the alphabet: with 6 entries, 255 gives 255 % 6 = 3.
    c = alphabet.isEmpty() ? static_cast<char>(r) : alphabet.at(r % alphabet.size());
  }
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("garbage.ini"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(garbage);
  file.close();
  Settings s;
  // Odd content is not an error: reading succeeds whenever the file can be read, and whatever
  // makes no sense is skipped.
  QVERIFY(ReadIniFile(path, s));
  QVERIFY(s.SchedCmdCount >= 0);
  // Whatever was read still writes a file that reads back the same.
  const Settings back = read(IniFileText(s, IniWindowStateFrom(s)));
  // These are free texts, where a stray quote, comma or line end would change the value or shift
  // the items after it if the writer let it through unescaped.
  QCOMPARE(back.WindowTitle, s.WindowTitle);
  QCOMPARE(back.RelayIp, s.RelayIp);
  QCOMPARE(back.MailPagees, s.MailPagees);
  QCOMPARE(back.LogFilePath, s.LogFilePath);
  QCOMPARE(back.ChkUdpTitle, s.ChkUdpTitle);
}

void TstIniFile::largeFiles_data() {
  QTest::addColumn<QByteArray>("head");
  QTest::addColumn<QByteArray>("repeated");  // repeated to 10 MB
  QTest::addColumn<QByteArray>("tail");
  QTest::addColumn<QString>("titleStart");
  QTest::addColumn<int>("titleSize");
  const QByteArray port("RELAY_TCP_PORT, 5000\r\n");
  // The 36 bytes are repeated 291271 times, so far more commands arrive than there are slots for.
  QTest::newRow("many lines") << QByteArray()
                              << QByteArray("TITLE, \"North\"\r\nSCHED_CMD, \"x - y\"\r\n") << port
                              << "North" << 5;
  QTest::newRow("one long unquoted key")
      << QByteArray() << QByteArray("ABCDEFGHIJ") << ", 1\r\n" + port << "" << 0;
  // The title is never closed by a quote, so it runs to the line end and must come back with all
  // 10485760 characters.
  QTest::newRow("one long unterminated title")
      << QByteArray("TITLE, \"") << QByteArray("0123456789") << "\r\n" + port << "0123456789"
      << 10 * 1024 * 1024;
}

void TstIniFile::largeFiles() {
  QFETCH(QByteArray, head);
  QFETCH(QByteArray, repeated);
  QFETCH(QByteArray, tail);
  QFETCH(QString, titleStart);
  QFETCH(int, titleSize);
  // The division rounds down, so the repeated part is at most 10 MB and always ends with a whole
  // copy of the text.
  const Settings s = read(head + repeated.repeated(10 * 1024 * 1024 / repeated.size()) + tail);
  // The port comes last in each of these files, so finding it shows that the reader got through
  // the bulk and still had its pairs in step.
  QCOMPARE(s.RelayTcpPort, qint16(5000));
  QCOMPARE(s.WindowTitle.size(), titleSize);
  // Only the beginning is compared, next to the length. For the row without a title the start is
  // empty and the length of 0 is the real check.
  QCOMPARE(s.WindowTitle.left(titleStart.size()), titleStart);
}

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
