// The service's command line: the configuration file named as the window
// names it (the unit's /etc/lookout/INSTANCE.ini among them), --metrics as
// in the window, --alertmanager repeated and checked, --record, --help and
// --version, and a clear error for every line that cannot be used, with no
// password of an address in it.

#include <QTest>

#include "service/ServiceOptions.h"

namespace {
// Passed to every ParseServiceCommandLine() call here as the folder for relative names. The
// expected paths spell it out again, so a change has to reach those rows and the help check in
// answers().
const QString kFolder = QStringLiteral("/usr/lib/lookout");

// Builds an argument list with the program name first, as in argv: "my|site.ini" gives three
// entries. The empty line is kept from split(), which would turn it into one empty argument
// instead of none.
QStringList words(const QString &line) {
  QStringList out{QStringLiteral("lookout-service")};
  if (!line.isEmpty()) out << line.split(QLatin1Char('|'));
  return out;
}
}  // namespace

// Qt Test calls each _data() function first, then its partner once per row. The three pairs cover
// the three outcomes of a parse: options with neither error nor answer, an error without an
// answer, and an answer without an error.
class TestServiceOptions : public QObject {
  Q_OBJECT

 private slots:
  void accepted_data();
  void accepted();
  void refused_data();
  void refused();
  void answers_data();
  void answers();
};

// Each row must stream its values in the order of these columns and with their exact types, since
// QFETCH reads them back by name and type.
void TestServiceOptions::accepted_data() {
  // Arguments separated by "|".
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("iniPath");
  QTest::addColumn<QString>("metrics");  // MetricsAddress::text(), empty for none
  // Compared with QUrl::toString(), so a row needs URLs that come through QUrl unchanged.
  QTest::addColumn<QStringList>("alertmanagers");
  QTest::addColumn<bool>("record");
  const QStringList none;
  QTest::newRow("nothing: overseer.ini in the program's folder") << ""
                                                                 << "/usr/lib/lookout/overseer.ini"
                                                                 << "" << none << false;
  // An absolute path is kept as it is, without kFolder in front.
  QTest::newRow("the unit's instance") << "/etc/lookout/north.ini"
                                       << "/etc/lookout/north.ini"
                                       << "" << none << false;
  QTest::newRow("a name in the program's folder") << "site.ini"
                                                  << "/usr/lib/lookout/site.ini"
                                                  << "" << none << false;
  // Two arguments, "my" and "site.ini", become one file name with a space between them.
  QTest::newRow("words joined as the window joins them") << "my|site.ini"
                                                         << "/usr/lib/lookout/my site.ini"
                                                         << "" << none << false;
  // Covers both ways to give a value, as the next word and after "=". The bar ending the first
  // literal separates the two --alertmanager options once the literals are concatenated. The bare
  // port 9100 comes out on 127.0.0.1.
  QTest::newRow("everything, options after the file")
      << "/etc/lookout/north.ini|--record|--metrics|9100|--alertmanager|http://am1:9093|"
         "--alertmanager=https://am2.site/am/"
      << "/etc/lookout/north.ini"
      << "127.0.0.1:9100"
      << QStringList{QStringLiteral("http://am1:9093"), QStringLiteral("https://am2.site/am/")}
      << true;
  QTest::newRow("metrics on an address") << "--metrics=[::1]:9100|a.ini"
                                         << "/usr/lib/lookout/a.ini"
                                         << "[::1]:9100" << none << false;
  // b comes before a, so a parser that sorted the URLs would fail here.
  QTest::newRow("Alertmanagers kept in order")
      << "--alertmanager|http://b:9093|--alertmanager|http://a:9093"
      << "/usr/lib/lookout/overseer.ini"
      << "" << QStringList{QStringLiteral("http://b:9093"), QStringLiteral("http://a:9093")}
      << false;
  // The --record before the bare "--" still counts, hence true; the word after it is a file name
  // despite its dashes.
  QTest::newRow("\"--\" ends the options") << "--record|--|--record.ini"
                                           << "/usr/lib/lookout/--record.ini"
                                           << "" << none << true;
  QTest::newRow("--metrics after \"--\" is a name") << "--|--metrics"
                                                    << "/usr/lib/lookout/--metrics"
                                                    << "" << none << false;
  QTest::newRow("a single dash is a name") << "-"
                                           << "/usr/lib/lookout/-"
                                           << "" << none << false;
}

void TestServiceOptions::accepted() {
  QFETCH(QString, line);
  QFETCH(QString, iniPath);
  QFETCH(QString, metrics);
  QFETCH(QStringList, alertmanagers);
  QFETCH(bool, record);
  const ServiceCommandLine c = ParseServiceCommandLine(words(line), kFolder);
  // Compared first because a failed check leaves the function: the report then shows the parser's
  // own message.
  QCOMPARE(c.error, QString());
  QVERIFY(!c.answer);
  QCOMPARE(c.options.iniPath, iniPath);
  // metrics may be unset, so it is tested before text() is called; unset becomes the empty string
  // the rows use.
  QCOMPARE(c.options.metrics ? c.options.metrics->text() : QString(), metrics);
  QStringList urls;
  for (const QUrl &u : c.options.alertmanagers) urls << u.toString();
  QCOMPARE(urls, alertmanagers);
  QCOMPARE(c.options.record, record);
}

// Errors are compared whole, so rewording a message in the parser means editing its row here.
void TestServiceOptions::refused_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("error");
  QTest::newRow("unknown option") << "--recrod|north.ini"
                                  << "unknown option \"--recrod\" (see lookout-service --help)";
  QTest::newRow("--record takes no value")
      << "--record=yes"
      << "unknown option \"--record=yes\" (see lookout-service --help)";
  QTest::newRow("--metrics without a value") << "--metrics"
                                             << "--metrics needs a port or an address:port";
  QTest::newRow("--metrics on port 0") << "--metrics|0"
                                       << "\"0\" is not a port from 1 to 65535";
  QTest::newRow("--alertmanager without a value") << "north.ini|--alertmanager"
                                                  << "--alertmanager needs a URL";
  // An empty value gets the same message as a missing one.
  QTest::newRow("--alertmanager= empty") << "--alertmanager="
                                         << "--alertmanager needs a URL";
  QTest::newRow("not http")
      << "--alertmanager|ftp://am:9093"
      << "--alertmanager: \"ftp://am:9093\" is not an http:// or https:// URL";
  // QUrl takes the "am" before the colon for a scheme, so a host and port alone are refused like
  // any other scheme that is not http or https.
  QTest::newRow("no scheme") << "--alertmanager|am:9093"
                             << "--alertmanager: \"am:9093\" is not an http:// or https:// URL";
  QTest::newRow("no host") << "--alertmanager|http:///api"
                           << "--alertmanager: \"http:///api\" names no host";
  QTest::newRow("a query") << "--alertmanager|http://am:9093/?x=1"
                           << "--alertmanager: \"http://am:9093/?x=1\" may not have a query or a "
                              "fragment";
  // The two spellings differ on purpose: a repeat must be found across both forms.
  QTest::newRow("given twice") << "--alertmanager|http://am:9093|--alertmanager=http://am:9093"
                               << "--alertmanager \"http://am:9093\" is given twice";
  // The password of an address is not repeated in an error.
  QTest::newRow("password kept out of the error")
      << "--alertmanager|ftp://ops:s3cret@am:9093"
      << "--alertmanager: \"ftp://am:9093\" is not an http:// or https:// URL";
  // 99999 is above 65535, so QUrl rejects the whole text and has no parsed parts to offer; the
  // user and password must still be gone from the message.
  QTest::newRow("bad port") << "--alertmanager|http://ops:s3cret@am:99999"
                            << "--alertmanager: \"http://am:99999\" is not a URL";
}

void TestServiceOptions::refused() {
  QFETCH(QString, line);
  QFETCH(QString, error);
  const ServiceCommandLine c = ParseServiceCommandLine(words(line), kFolder);
  QCOMPARE(c.error, error);
  QVERIFY(!c.answer);
}

void TestServiceOptions::answers_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("begins");
  QTest::newRow("help") << "--help"
                        << "Usage: lookout-service [--metrics";
  // The help request wins even after a file name.
  QTest::newRow("help among other words") << "north.ini|--help"
                                          << "Usage: lookout-service";
  QTest::newRow("version") << "--version"
                           << "lookout-service 0.";
}

void TestServiceOptions::answers() {
  QFETCH(QString, line);
  QFETCH(QString, begins);
  const ServiceCommandLine c = ParseServiceCommandLine(words(line), kFolder);
  // Must precede the lines below, which dereference the answer; a failed QVERIFY returns from the
  // function.
  QVERIFY(c.answer);
  QVERIFY2(c.answer->startsWith(begins), qPrintable(*c.answer));
  QCOMPARE(c.error, QString());
  // Looks at the arguments, so both help rows are checked for the default file's full path and the
  // version row is not.
  if (line.contains(QLatin1String("help")))
    QVERIFY(c.answer->contains(QLatin1String("/usr/lib/lookout/overseer.ini")));
}

// No QCoreApplication exists while these tests run, so the parser has to work without one.
QTEST_APPLESS_MAIN(TestServiceOptions)
#include "tst_serviceoptions.moc"
