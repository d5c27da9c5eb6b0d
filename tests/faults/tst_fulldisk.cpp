// Every file the monitor writes, on a disk that fills up while it is
// written (a file size limit: each write past it fails as on a full disk).
// A file written in one piece keeps its old content and no scrap is left
// beside it; a file added to record by record ends after its last whole
// record; and the reason the system gave is what the caller gets.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "common/FileFaults.h"
#include "export/CsvExporter.h"
#include "platform/ScriptedDialogs.h"
#include "preferences/Preferences.h"
#include "replay/ReplayEngine.h"
#include "summary/ActivitySummary.h"
#include "summary/GraphFile.h"
#include "tools/DebugLog.h"
#include "tools/MessageLog.h"

namespace {

constexpr rlim_t kRoom = 1000;  // bytes a file may grow to while the disk is "full"

QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool WriteAll(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString FullDiskReason() { return QString::fromLocal8Bit(std::strerror(EFBIG)); }

QByteArray LogMessage(int i) { return "Imessage number " + QByteArray::number(i); }

}  // namespace

class TestFullDisk : public QObject {
  Q_OBJECT

 private slots:
  void replacedFileKeepsItsContent_data();
  void replacedFileKeepsItsContent();
  void appendedFileEndsAfterAWholeRecord_data();
  void appendedFileEndsAfterAWholeRecord();
};

void TestFullDisk::replacedFileKeepsItsContent_data() {
  QTest::addColumn<QString>("writer");
  QTest::addColumn<int>("size");  // of the new content, roughly

  // Under the file's write buffer the whole text goes out as it closes.
  QTest::newRow("Export CSV, 4 KB") << "csv" << 4000;
  QTest::newRow("Export CSV, 100 KB") << "csv" << 100000;
  QTest::newRow("graph save") << "graph" << 0;
  QTest::newRow("incident export, 40 records") << "incident" << 40;
  QTest::newRow("incident export, 5000 records") << "incident" << 5000;
  QTest::newRow("preferences") << "preferences" << 4000;
}

void TestFullDisk::replacedFileKeepsItsContent() {
  QFETCH(QString, writer);
  QFETCH(int, size);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("target"));
  QByteArray old;
  if (writer == QLatin1String("preferences")) {
    old = "[aids]\non=false\n";
  } else {
    for (int i = 0; old.size() < 2000; ++i)
      old += "the good file, line " + QByteArray::number(i) + "\r\n";
  }
  QVERIFY(WriteAll(path, old));
  QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

  // Made before the disk fills.
  const QString source = dir.filePath(QStringLiteral("source.log"));
  if (writer == QLatin1String("incident")) {
    QByteArray log;
    for (int i = 0; i < size; ++i) messagelog::appendRecord(log, i * 10, LogMessage(i));
    QVERIFY(WriteAll(source, log));
    before << QStringLiteral("source.log");
    before.sort();
  }
  ScriptedDialogs dialogs;
  std::unique_ptr<ActivitySummary> summary;
  Preferences prefs;
  if (writer == QLatin1String("graph")) {
    summary = std::make_unique<ActivitySummary>(nullptr, dialogs);
    for (auto &series : summary->data.values) series.fill(12345.5f);
  } else if (writer == QLatin1String("preferences")) {
    prefs.useFile(path);
  }

  QString reason;
  {
    FileSizeLimit full(kRoom);
    if (writer == QLatin1String("csv")) {
      const auto why = CsvExporter::write(path, QByteArray(size, 'c'));
      QVERIFY(why);
      reason = *why;
    } else if (writer == QLatin1String("graph")) {
      QVERIFY(graphfile::Write(summary->data.values).size() > qsizetype(kRoom));
      dialogs.answerSaveFile(path + QStringLiteral(".gph"));
      dialogs.expectMessage();
      summary->SaveGraph->trigger();
      QCOMPARE(dialogs.remaining(), 0);
      reason = dialogs.asked().last().text;
      QVERIFY2(reason.contains(path), qPrintable(reason));
      QVERIFY(!QFile::exists(path + QStringLiteral(".gph")));
    } else if (writer == QLatin1String("incident")) {
      QVERIFY(!replay::exportIncident(source, nullptr, 0, size * 10, path, &reason));
    } else {
      prefs.setValue(QStringLiteral("aids/note"), QString(size, QLatin1Char('n')));
      QVERIFY(prefs.lastSaveFailed());
      reason = prefs.saveError();
      // The choice holds for the run.
      QCOMPARE(prefs.value(QStringLiteral("aids/note")).toString().size(), size);
    }
  }
  QVERIFY2(reason.contains(FullDiskReason()), qPrintable(reason));
  QCOMPARE(ReadAll(path), old);
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

void TestFullDisk::appendedFileEndsAfterAWholeRecord_data() {
  QTest::addColumn<QString>("writer");
  QTest::addColumn<int>("recordSize");

  QTest::newRow("message log, short records") << "message log" << 30;
  QTest::newRow("message log, a record longer than the room") << "message log" << 3000;
  QTest::newRow("debug file, short texts") << "debug file" << 30;
  QTest::newRow("debug file, a text longer than the room") << "debug file" << 3000;
}

void TestFullDisk::appendedFileEndsAfterAWholeRecord() {
  QFETCH(QString, writer);
  QFETCH(int, recordSize);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("appended"));
  const bool log = writer == QLatin1String("message log");

  messagelog::Writer logWriter;
  DebugLog debug;
  QVERIFY(log ? logWriter.open(path) : debug.openFile(path));
  QByteArray whole;  // what the file holds after the records written whole
  QString reason;
  {
    FileSizeLimit full(kRoom);
    for (int i = 0; i < 200 && reason.isEmpty(); ++i) {
      const QByteArray text = QByteArray::number(i).leftJustified(recordSize, 'x');
      if (log) {
        logWriter.append(i, text);
        if (logWriter.flush())
          messagelog::appendRecord(whole, i, text);
        else
          reason = logWriter.error();
      } else {
        if (debug.DebugPrint(QString::fromLatin1(text), DebugSeparator::NewLine, u"100000"))
          whole += text + "\r\n";
        else
          reason = debug.fileError();
      }
    }
  }
  QVERIFY2(reason.contains(FullDiskReason()), qPrintable(reason));
  QVERIFY(whole.size() <= qsizetype(kRoom));
  QCOMPARE(ReadAll(path), whole);
}

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
