// The Prometheus text writer and the metrics option of the command line:
// escaping of label values and help texts, sample values, type letters as
// label values, and --metrics taken out of the one configuration file
// argument.

#include <QTest>

#include "metrics/MetricsOption.h"
#include "metrics/MetricsRegistry.h"
#include "metrics/PromText.h"
#include "metrics/Scraper.h"
#include "platform/Clock.h"

namespace {
// Takes plain literals so that the rows below stay short. Each one becomes a separate argument, so
// a literal holding a blank, such as "north site.ini", stays one word.
QStringList words(std::initializer_list<const char *> list) {
  QStringList out;
  for (const char *w : list) out << QString::fromLatin1(w);
  return out;
}
}  // namespace

// Qt Test runs the function named with _data first, then calls its partner once per row. The name
// and type in each QFETCH must match a column added there, or the test aborts.
class TestPromText : public QObject {
  Q_OBJECT

 private slots:
  void escaping_data();
  void escaping();
  void values_data();
  void values();
  void typeLabels_data();
  void typeLabels();
  void writtenFamiliesScrape();
  void metricsAddress_data();
  void metricsAddress();
  void takeOption_data();
  void takeOption();
};

// Label values and help texts share the escapes for backslash and line feed. They part only at the
// double quote, which would end a label value early but means nothing in a help text.
void TestPromText::escaping_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("label");  // as a label value
  QTest::addColumn<QByteArray>("help");   // as a help text
  QTest::newRow("plain") << QByteArray("span 4") << QByteArray("span 4") << QByteArray("span 4");
  QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("a\\\\b") << QByteArray("a\\\\b");
  QTest::newRow("double quote") << QByteArray("say \"x\"") << QByteArray("say \\\"x\\\"")
                                << QByteArray("say \"x\"");
  QTest::newRow("line feed") << QByteArray("one\ntwo") << QByteArray("one\\ntwo")
                             << QByteArray("one\\ntwo");
  // Three bytes go in: a backslash, a quote and a line feed. The label form has six bytes, two for
  // each; the help form has five, since the quote stays single. A writer that escaped its own
  // backslashes again would give more.
  QTest::newRow("all three") << QByteArray("\\\"\n") << QByteArray("\\\\\\\"\\n")
                             << QByteArray("\\\\\"\\n");
  QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
}

void TestPromText::escaping() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, label);
  QFETCH(QByteArray, help);
  QCOMPARE(prom::escapeLabelValue(text), label);
  QCOMPARE(prom::escapeHelp(text), help);
}

void TestPromText::values_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QByteArray>("text");
  QTest::newRow("zero") << 0.0 << QByteArray("0");
  // Seven digits are one more than the usual six-digit precision keeps; that would print
  // 1.23457e+06 and lose the count.
  QTest::newRow("whole") << 1234567.0 << QByteArray("1234567");
  QTest::newRow("negative") << -3.0 << QByteArray("-3");
  QTest::newRow("fraction") << 2.5 << QByteArray("2.5");
  QTest::newRow("milliseconds") << 0.001 << QByteArray("0.001");
  QTest::newRow("a counter past 2^53") << 1e300 << QByteArray("1e+300");
  // The expected value is text, so the comparison works although NaN never equals itself as a
  // number. The spelling and the plus sign of +Inf are those of the Prometheus text format.
  QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QByteArray("NaN");
  QTest::newRow("+Inf") << std::numeric_limits<double>::infinity() << QByteArray("+Inf");
  QTest::newRow("-Inf") << -std::numeric_limits<double>::infinity() << QByteArray("-Inf");
}

void TestPromText::values() {
  QFETCH(double, value);
  QFETCH(QByteArray, text);
  QCOMPARE(prom::formatValue(value), text);
}

// A visible character is its own label; a blank, a control character or a byte above ASCII becomes
// 0x and two lower-case hex digits. NUL therefore gives 0x00, not 0x0.
void TestPromText::typeLabels_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QByteArray>("label");
  QTest::newRow("letter") << int('t') << QByteArray("t");
  QTest::newRow("sign") << int('+') << QByteArray("+");
  // The quote comes back bare because escapeLabelValue() deals with it on writing. Escaping it
  // here too would put a doubled escape on the page.
  QTest::newRow("double quote, escaped later") << int('"') << QByteArray("\"");
  QTest::newRow("blank") << int(' ') << QByteArray("0x20");
  QTest::newRow("line feed") << int('\n') << QByteArray("0x0a");
  QTest::newRow("NUL") << 0 << QByteArray("0x00");
  QTest::newRow("DEL") << 0x7F << QByteArray("0x7f");
  QTest::newRow("high byte") << 0xE9 << QByteArray("0xe9");
}

void TestPromText::typeLabels() {
  QFETCH(int, type);
  QFETCH(QByteArray, label);
  // The cast keeps 0xE9 at 233. As a signed char it could turn negative and give a different hex
  // text.
  QCOMPARE(MetricsRegistry::typeLabel(static_cast<unsigned char>(type)), label);
}

// What the writer puts out reads back through the scraper: labels with
// every escape, a family without samples, values.
void TestPromText::writtenFamiliesScrape() {
  // Each family is announced before its samples. The middle one gets none, to show that its type
  // line alone is still valid input for the scraper.
  prom::TextWriter w;
  w.family("lookout_things_total", "Things.\nWith a second line and a \\.", prom::Type::Counter);
  w.sample({{"name", "a \"quoted\"\nline \\ here"}, {"n", "1"}}, 3);
  w.family("lookout_empty", "No samples.", prom::Type::Gauge);
  w.family("lookout_level", "A level.", prom::Type::Gauge);
  w.sample(0.25);
  const Scrape s = ScrapeText(w.text());
  QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QLatin1Char('\n'))));
  QCOMPARE(s.help.value(QStringLiteral("lookout_things_total")),
           QStringLiteral("Things.\nWith a second line and a \\."));
  QCOMPARE(s.type.value(QStringLiteral("lookout_things_total")), QStringLiteral("counter"));
  QCOMPARE(s.type.value(QStringLiteral("lookout_empty")), QStringLiteral("gauge"));
  // Two samples from three families: the empty one leaves a type behind but no sample.
  QCOMPARE(s.samples.size(), 2);
  // The scraper keys a sample by its name and its labels in written order, with the escapes
  // already undone. That is why the key holds a bare quote and a real line feed inside the label
  // value.
  QCOMPARE(
      s.value(QStringLiteral("lookout_things_total{name=\"a \"quoted\"\nline \\ here\",n=\"1\"}")),
      3.0);
  QCOMPARE(s.value(QStringLiteral("lookout_level")), 0.25);
}

// The address may be left out and then means loopback; the port may not. Being reachable from
// other machines thus has to be asked for, as with 0.0.0.0.
void TestPromText::metricsAddress_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("address");  // text() of the result; empty: refused
  QTest::newRow("port only: loopback") << "9100"
                                       << "127.0.0.1:9100";
  QTest::newRow("IPv4 address") << "192.0.2.7:9100"
                                << "192.0.2.7:9100";
  QTest::newRow("every interface") << "0.0.0.0:9100"
                                   << "0.0.0.0:9100";
  QTest::newRow("IPv6 in brackets") << "[::1]:9100"
                                    << "[::1]:9100";
  QTest::newRow("localhost") << "localhost:9100"
                             << "127.0.0.1:9100";
  QTest::newRow("empty address: loopback") << ":9100"
                                           << "127.0.0.1:9100";
  QTest::newRow("highest port") << "65535"
                                << "127.0.0.1:65535";
  QTest::newRow("blanks around") << " 9100 "
                                 << "127.0.0.1:9100";
  // Port 0 would let the system pick any free port, which nobody could then configure a scraper
  // for, so it is refused like a port above 65535.
  QTest::newRow("port 0") << "0"
                          << "";
  QTest::newRow("port too high") << "65536"
                                 << "";
  QTest::newRow("negative port") << "-1"
                                 << "";
  // Common number parsing accepts a leading plus, so this row needs a stricter check than a plain
  // conversion.
  QTest::newRow("plus sign") << "+9100"
                             << "";
  QTest::newRow("not a number") << "http"
                                << "";
  QTest::newRow("no port") << "127.0.0.1:"
                           << "";
  QTest::newRow("empty") << ""
                         << "";
  QTest::newRow("host name") << "gateway.example:9100"
                             << "";
  // Without brackets nothing tells the last group of the address from the port.
  QTest::newRow("IPv6 without brackets") << "::1:9100"
                                         << "";
}

void TestPromText::metricsAddress() {
  QFETCH(QString, value);
  QFETCH(QString, address);
  QString error;
  const auto got = ParseMetricsAddress(value, &error);
  if (address.isEmpty()) {
    QVERIFY2(!got, qPrintable(got ? got->text() : QString()));
    QVERIFY(!error.isEmpty());
    // A refused value has no result, so the text comparison below must not be reached.
    return;
  }
  QVERIFY2(got, qPrintable(error));
  QCOMPARE(got->text(), address);
}

void TestPromText::takeOption_data() {
  QTest::addColumn<QStringList>("arguments");  // after the program's name
  QTest::addColumn<QString>("iniArgument");    // the words left, joined
  QTest::addColumn<QString>("metrics");        // the address; empty: none
  QTest::addColumn<bool>("error");
  QTest::newRow("none") << QStringList{} << ""
                        << "" << false;
  QTest::newRow("file only") << words({"north site.ini"}) << "north site.ini"
                             << "" << false;
  QTest::newRow("option first") << words({"--metrics", "9100", "site.ini"}) << "site.ini"
                                << "127.0.0.1:9100" << false;
  QTest::newRow("option last") << words({"north", "site.ini", "--metrics", "[::1]:9200"})
                               << "north site.ini"
                               << "[::1]:9200" << false;
  QTest::newRow("option in the middle")
      << words({"north", "--metrics", "9100", "site.ini"}) << "north site.ini"
      << "127.0.0.1:9100" << false;
  QTest::newRow("with =") << words({"--metrics=0.0.0.0:9100"}) << ""
                          << "0.0.0.0:9100" << false;
  // Both pairs are taken out of the arguments, though only 9200 is used. A leftover 9100 would
  // become part of the file name.
  QTest::newRow("the last one counts") << words({"--metrics", "9100", "--metrics", "9200"}) << ""
                                       << "127.0.0.1:9200" << false;
  QTest::newRow("no value") << words({"site.ini", "--metrics"}) << "site.ini"
                            << "" << true;
  // The word after the option is consumed even when it is no address, so site.ini is reported as a
  // bad value and not opened as the configuration file as well.
  QTest::newRow("bad value takes its word") << words({"--metrics", "site.ini"}) << ""
                                            << "" << true;
  QTest::newRow("other case is a file name") << words({"--Metrics", "9100"}) << "--Metrics 9100"
                                             << "" << false;
}

void TestPromText::takeOption() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, iniArgument);
  QFETCH(QString, metrics);
  QFETCH(bool, error);
  const QString program = QStringLiteral("/opt/lookout/lookout");
  const MetricsCommandLine got = TakeMetricsOption(QStringList{program} + arguments);
  QCOMPARE(got.arguments.value(0), program);
  // Word 0, the program, is left out. Joining with blanks hides where one word ends, so "north
  // site.ini" as one argument or as two compares equal.
  QCOMPARE(got.arguments.mid(1).join(QLatin1Char(' ')), iniArgument);
  QCOMPARE(got.metrics ? got.metrics->text() : QString(), metrics);
  // Only the presence of a message is checked, not its wording.
  QCOMPARE(!got.error.isEmpty(), error);
}

QTEST_APPLESS_MAIN(TestPromText)
#include "tst_promtext.moc"
