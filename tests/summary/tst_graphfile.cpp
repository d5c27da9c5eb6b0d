// Graph files: the number form and print zones as written, a round trip of
// 240 values as 32-bit floats, the tolerant reader, the path rule and the
// save preset.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

#include "summary/GraphFile.h"

// Checks the graph file functions in memory, apart from the last test, which needs a FIFO and a
// folder on disk. A slot ending in _data fills a table, and Qt runs the slot of the matching name
// once for each of its rows, with QFETCH taking the columns by name. Write takes five series of 48
// values, while Read gives 48 groups of a row number and five values, so the two indices change
// places between them. The tests share no state.
class TestGraphFile : public QObject {
  Q_OBJECT

 private slots:
  void numberText_data();
  void numberText();
  void printZones();
  void roundTrip();
  void reader_data();
  void reader();
  void pathRule_data();
  void pathRule();
  void savePreset();
  void readFileOfWhatIsNoRegularFile();
};

void TestGraphFile::numberText_data() {
  QTest::addColumn<float>("value");
  QTest::addColumn<QByteArray>("text");
  // The first blank stands where a minus sign would, and one blank follows the number: 240 takes 5
  // characters, -1 takes 3.
  QTest::newRow("whole") << 240.f << QByteArray(" 240 ");
  QTest::newRow("zero") << 0.f << QByteArray(" 0 ");
  QTest::newRow("fraction") << 97.5f << QByteArray(" 97.5 ");
  QTest::newRow("float noise hidden by 7 digits") << 33.2f << QByteArray(" 33.2 ");
  QTest::newRow("one half") << .5f << QByteArray(" .5 ");
  QTest::newRow("negative") << -1.f << QByteArray("-1 ");
  QTest::newRow("negative fraction") << -.25f << QByteArray("-.25 ");
  QTest::newRow("7 digits") << 1234567.f << QByteArray(" 1234567 ");
  // The plain form ends at seven digits: 1234567 still fits, 10^7 would need an eighth.
  QTest::newRow("10^7: exponent") << 1e7f << QByteArray(" 1E+07 ");
  QTest::newRow("rounded to 7 digits") << 12345678.f << QByteArray(" 1.234568E+07 ");
  QTest::newRow("10^-4 still plain") << 1e-4f << QByteArray(" .0001 ");
  QTest::newRow("below 10^-4: exponent") << 1.5e-5f << QByteArray(" 1.5E-05 ");
}

void TestGraphFile::numberText() {
  QFETCH(float, value);
  QFETCH(QByteArray, text);
  QCOMPARE(graphfile::NumberText(value), text);
}

void TestGraphFile::printZones() {
  std::array<SummaryData::Series, 5> values{};
  values[0][0] = 97.5f;
  values[1][0] = 12345678.f;  // 14 characters: the next field starts a zone later
  values[2][0] = -1;
  values[3][0] = .5f;
  values[4][0] = 240;
  const QByteArray file = graphfile::Write(values);
  const QList<QByteArray> lines = file.split('\n');
  // All 48 rows end in CR LF. Splitting at LF leaves the CR on each row and one empty piece after
  // the last, hence 49.
  QCOMPARE(lines.size(), 49);
  QVERIFY(lines.last().isEmpty());
  // Zones start at columns 1, 15, 29, 43, ...: a 14-character text ending at
  // column 42 is followed directly by the next field at 43.
  QCOMPARE(
      lines[0],
      QByteArray(" 0             97.5          1.234568E+07 -1             .5            240 \r"));
  QCOMPARE(
      lines[47],
      QByteArray(" 47            0             0             0             0             0 \r"));
}

void TestGraphFile::roundTrip() {
  std::array<SummaryData::Series, 5> values{};
  float v = -3.25f;
  for (auto &series : values)
    for (float &x : series) {
      x = v;
      v = v * -1.37f + 0.123456f;  // all kinds of magnitudes, rounded to 7 digits
      // The file keeps seven digits, fewer than a float may need, so x becomes the float that its
      // own seven-digit text reads as. v stays unrounded and carries the sequence on.
      x = QByteArray::number(double(x), 'g', 7).toFloat();
    }
  const auto groups = graphfile::Read(graphfile::Write(values));
  QVERIFY(groups);
  for (int r = 0; r < 48; ++r) {
    QCOMPARE((*groups)[size_t(r)].row, double(r));
    // QCOMPARE takes floats as equal within about one part in 100,000: this finds lost or swapped
    // values, not a change in the last digit.
    for (size_t s = 0; s < 5; ++s) QCOMPARE((*groups)[size_t(r)].values[s], values[s][size_t(r)]);
  }
}

void TestGraphFile::reader_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<double>("firstRow");
  QTest::addColumn<float>("lastValue");

  QByteArray oneLine;
  for (int r = 0; r < 48; ++r)
    oneLine += QByteArray::number(r) + " 1 2 3 4 " + QByteArray::number(r) + ' ';
  QTest::newRow("288 numbers on one line") << oneLine << true << 0.0 << 47.f;
  QByteArray commas = oneLine;
  commas.replace(' ', ',');
  QTest::newRow("commas") << commas << true << 0.0 << 47.f;
  QByteArray lf;
  for (int r = 0; r < 48; ++r) lf += "5\n1,2\t3  4\r\n-.5E1\n";
  QTest::newRow("groups over lines, LF, tabs, exponent") << lf << true << 5.0 << -5.f;
  // The last 47 with a 1 behind it starts the last group; its closing 47 has none. So 282 numbers
  // stay.
  QTest::newRow("47 groups") << oneLine.left(oneLine.lastIndexOf("47 1")) << false << 0.0 << 0.f;
  QByteArray word = oneLine;
  word.replace("7 1 2", "7 x 2");
  QTest::newRow("a field that is not a number") << word << false << 0.0 << 0.f;
  QTest::newRow("empty") << QByteArray() << false << 0.0 << 0.f;
  QByteArray trailing = oneLine + "garbage after the 48th group";
  QTest::newRow("text after the 48th group is not read") << trailing << true << 0.0 << 47.f;
  QByteArray huge = oneLine;
  // 2E99 fits a double but not a float, whose limit is near 3.4E+38, so it is not enough that the
  // field parses as a number.
  huge.replace("1 2 3", "1 2E99 3");
  QTest::newRow("beyond the float range") << huge << false << 0.0 << 0.f;
  // An empty field would shift every later value into the wrong series.
  QByteArray twoCommas = commas;
  // Only row 0 matches, since row 10 closes with 10. All 288 numbers are still there, so counting
  // numbers alone would not reveal the empty field.
  twoCommas.replace("0,1,2,3,4,0,", "0,,1,2,3,4,0,");
  QTest::newRow("empty field between commas") << twoCommas << false << 0.0 << 0.f;
  QTest::newRow("empty field in a written line")
      << QByteArray(" 0 ,, 120 , 850 , 33.2 , 0 , 7 \r\n").repeated(48) << false << 0.0 << 0.f;
  QTest::newRow("empty field across a line end")
      << QByteArray("0,1,2,3,4,5,\r\n,").repeated(48) << false << 0.0 << 0.f;
  QTest::newRow("empty first field") << ',' + oneLine << false << 0.0 << 0.f;
  // No two numbers have more than one comma between them here. It may stand before the line end,
  // as after 3, or behind it, as before 5.
  QTest::newRow("a comma between blanks and line ends is one separator")
      << QByteArray("0 , 1 ,2, 3,\r\n 4\r\n, 5\r\n").repeated(48) << true << 0.0 << 5.f;
}

void TestGraphFile::reader() {
  QFETCH(QByteArray, text);
  QFETCH(bool, ok);
  QFETCH(double, firstRow);
  QFETCH(float, lastValue);
  const auto groups = graphfile::Read(text);
  QCOMPARE(groups.has_value(), ok);
  if (!ok) return;
  QCOMPARE(int(groups->size()), 48);
  QCOMPARE(groups->front().row, firstRow);
  QCOMPARE(groups->back().values[4], lastValue);
}

void TestGraphFile::pathRule_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<bool>("accepted");
  // Positions count from 1. In these cases a path passes when its first dot is at 3 or later, or
  // when it has none and is not empty.
  QTest::newRow("a.gph: first dot at 2") << u"a.gph"_s << false;
  QTest::newRow(".gph") << u".gph"_s << false;
  QTest::newRow("empty") << u""_s << false;
  QTest::newRow("ab.gph") << u"ab.gph"_s << true;
  QTest::newRow("full path") << u"/tmp/Peer 10.1.2.3 on 12-15-2026.gph"_s << true;
  QTest::newRow("no dot at all") << u"/home/op/day"_s << true;
}

void TestGraphFile::pathRule() {
  QFETCH(QString, path);
  QFETCH(bool, accepted);
  QCOMPARE(graphfile::PathAccepted(path), accepted);
}

void TestGraphFile::savePreset() {
  QCOMPARE(
      graphfile::SavePreset(QStringLiteral("Activity Summary for Peer 10.1.2.3 on 12-15-2026")),
      QStringLiteral("Peer 10.1.2.3 on 12-15-2026.gph"));
  // A peer name from the relay never turns the preset into a path.
  QCOMPARE(graphfile::SavePreset(QStringLiteral("Activity Summary for Peer ../../x on 1")),
           QStringLiteral("Peer .._.._x on 1.gph"));
  // The dot in the folder name a.b is no extension, so .gph is still added; the .txt below is one
  // and stays.
  QCOMPARE(graphfile::WithDefaultExtension(QStringLiteral("/tmp/a.b/day")),
           QStringLiteral("/tmp/a.b/day.gph"));
  QCOMPARE(graphfile::WithDefaultExtension(QStringLiteral("/tmp/day.txt")),
           QStringLiteral("/tmp/day.txt"));
}

// A FIFO chosen in an open dialog is refused at once: reading it would wait
// for a writer, or for more than its writer sends.
void TestGraphFile::readFileOfWhatIsNoRegularFile() {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(u"day.gph"_s);
  QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Opened for reading and writing, the FIFO needs no other reader on Linux. The descriptor stays
  // open during ReadFile, so reading up to the end of the file would never finish.
  const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
  QVERIFY(writer >= 0);
  std::array<SummaryData::Series, 5> values{};
  // A complete graph file of 48 lines with 75 bytes each waits in the FIFO, so the refusal is due
  // to the kind of file, not its contents.
  const QByteArray text = graphfile::Write(values);
  QCOMPARE(::write(writer, text.constData(), size_t(text.size())), ssize_t(text.size()));
  // The result is checked only after close, because a failed QVERIFY returns at once and would
  // leave the descriptor open.
  const bool read = graphfile::ReadFile(fifo).has_value();
  ::close(writer);
  QVERIFY(!read);
  QVERIFY(!graphfile::ReadFile(dir.path()));
}

QTEST_APPLESS_MAIN(TestGraphFile)
#include "tst_graphfile.moc"
