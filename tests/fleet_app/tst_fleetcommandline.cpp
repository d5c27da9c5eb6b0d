// lookout --relays FILE: which command lines ask for the fleet, the file
// they name, what they leave for the rest of the start, and the ones that
// cannot be used.

#include <QTest>

#include "fleet_app/FleetCommandLine.h"

// Drives FleetCommandLine::take through a table of argument lists. Each row gives the arguments
// and the expected outcome: whether a result comes back at all and, if so, its path, error,
// remaining arguments and console flag. The test function puts a program name in front of the
// row's arguments, calls the parser once and compares field by field, stopping early where no
// fleet is expected.
class TestFleetCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void take_data();
  void take();
};

void TestFleetCommandLine::take_data() {
  QTest::addColumn<QStringList>("arguments");  // without the program itself
  QTest::addColumn<bool>("fleet");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("error");
  QTest::addColumn<QStringList>("rest");  // what is left after the program
  QTest::addColumn<bool>("console");
  const QString relays = QStringLiteral("--relays");
  QTest::newRow("none") << QStringList{} << false << QString() << QString() << QStringList{}
                        << false;
  QTest::newRow("classic ini") << QStringList{QStringLiteral("north.ini")} << false << QString()
                               << QString() << QStringList{} << false;
  QTest::newRow("separate value") << QStringList{relays, QStringLiteral("room.txt")} << true
                                  << QStringLiteral("room.txt") << QString() << QStringList{}
                                  << false;
  QTest::newRow("joined value") << QStringList{QStringLiteral("--relays=/etc/room.txt")} << true
                                << QStringLiteral("/etc/room.txt") << QString() << QStringList{}
                                << false;
  QTest::newRow("with metrics after")
      << QStringList{relays, QStringLiteral("room.txt"), QStringLiteral("--metrics"),
                     QStringLiteral("9464")}
      << true << QStringLiteral("room.txt") << QString()
      << QStringList{QStringLiteral("--metrics"), QStringLiteral("9464")} << false;
  // The option and its value are cut out wherever they stand, so the words around them close up in
  // their old order and give the same rest as the row above.
  QTest::newRow("with metrics before")
      << QStringList{QStringLiteral("--metrics"), QStringLiteral("9464"), relays,
                     QStringLiteral("room.txt")}
      << true << QStringLiteral("room.txt") << QString()
      << QStringList{QStringLiteral("--metrics"), QStringLiteral("9464")} << false;
  // A misused option still counts as asking for the fleet: the result is present and carries the
  // error, rather than being empty as for a classic start.
  QTest::newRow("no value") << QStringList{relays} << true << QString()
                            << QStringLiteral("--relays needs the name of a relays file")
                            << QStringList{} << false;
  // An equals sign with nothing after it gives the same error as no value at all, not an empty
  // path.
  QTest::newRow("empty joined value")
      << QStringList{QStringLiteral("--relays=")} << true << QString()
      << QStringLiteral("--relays needs the name of a relays file") << QStringList{} << false;
  // The two spellings count as one option, so mixing them is still a repeat. The first name,
  // a.txt, stays in the path, and neither spelling is left in the rest.
  QTest::newRow("twice") << QStringList{relays, QStringLiteral("a.txt"),
                                        QStringLiteral("--relays=b.txt")}
                         << true << QStringLiteral("a.txt")
                         << QStringLiteral("--relays is given more than once") << QStringList{}
                         << false;
  // Unlike the relays option, a repeated console flag is no error; both copies are removed, before
  // and after the file name.
  QTest::newRow("console") << QStringList{QStringLiteral("--console"), relays,
                                          QStringLiteral("room.txt"), QStringLiteral("--console")}
                           << true << QStringLiteral("room.txt") << QString() << QStringList{}
                           << true;
  QTest::newRow("console with metrics")
      << QStringList{relays, QStringLiteral("room.txt"), QStringLiteral("--console"),
                     QStringLiteral("--metrics"), QStringLiteral("9464")}
      << true << QStringLiteral("room.txt") << QString()
      << QStringList{QStringLiteral("--metrics"), QStringLiteral("9464")} << true;
  // Without the fleet there is no console: the classic program's ini name.
  QTest::newRow("console alone") << QStringList{QStringLiteral("--console")} << false << QString()
                                 << QString() << QStringList{} << false;
  // A word that only starts like the option is an ini name of the classic
  // program.
  QTest::newRow("look-alike") << QStringList{QStringLiteral("--relaysroom")} << false << QString()
                              << QString() << QStringList{} << false;
}

void TestFleetCommandLine::take() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, fleet);
  QFETCH(QString, path);
  QFETCH(QString, error);
  QFETCH(QStringList, rest);
  QFETCH(bool, console);
  const auto line = FleetCommandLine::take(QStringList{QStringLiteral("lookout")} + arguments);
  QCOMPARE(line.has_value(), fleet);
  // Rows without the fleet end here, so their path, error, rest and console columns are only
  // fillers: "classic ini" lists an empty rest although north.ini was passed.
  if (!line) return;
  QCOMPARE(line->relaysPath, path);
  QCOMPARE(line->error, error);
  // The program name must stay first in what is left, ahead of the row's rest.
  QCOMPARE(line->arguments, QStringList{QStringLiteral("lookout")} + rest);
  QCOMPARE(line->console, console);
}

QTEST_GUILESS_MAIN(TestFleetCommandLine)
#include "tst_fleetcommandline.moc"
