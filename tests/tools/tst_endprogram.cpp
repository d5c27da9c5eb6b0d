// EndProgramNow: the status reaches the parent and stdout is flushed. In
// the sanitizer build the leak check runs at this exit (which skips the
// check a normal exit runs): a dropped block is reported and fails the
// program, a clean program keeps its status.

#include <QProcess>
#include <QTest>

class TestEndProgram : public QObject {
  Q_OBJECT

 private slots:
  void exitStatusAndLeakCheck_data();
  void exitStatusAndLeakCheck();
};

void TestEndProgram::exitStatusAndLeakCheck_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("leakReported");
#ifdef LOOKOUT_SANITIZE
  const bool checked = true;
#else
  const bool checked = false;
#endif
  QTest::newRow("clean") << QStringLiteral("clean") << false;
  QTest::newRow("dropped block") << QStringLiteral("leak") << checked;
}

void TestEndProgram::exitStatusAndLeakCheck() {
  QFETCH(QString, mode);
  QFETCH(bool, leakReported);
  QProcess probe;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
  probe.setProcessEnvironment(env);
  probe.start(QStringLiteral(ENDPROGRAM_PROBE), {mode});
  QVERIFY(probe.waitForFinished(30000));
  QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
  QCOMPARE(probe.readAllStandardOutput(), QByteArray("probe ran"));
  const QByteArray err = probe.readAllStandardError();
  if (leakReported) {
    QVERIFY2(err.contains("detected memory leaks"), err.constData());
    QVERIFY(probe.exitCode() != 3);
  } else {
    QVERIFY2(!err.contains("LeakSanitizer"), err.constData());
    QCOMPARE(probe.exitCode(), 3);
  }
}

QTEST_GUILESS_MAIN(TestEndProgram)
#include "tst_endprogram.moc"
