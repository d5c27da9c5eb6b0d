// The font configuration loaded on its own thread while the application
// object starts: the program's fonts resolve as they do without it (the
// Liberation faces stand in for the Windows ones), and a warm-up that is
// never waited for, or waited for twice, ends cleanly.

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include "warm_up/FontConfigWarmUp.h"

class TestFontConfigWarmUp : public QObject {
  Q_OBJECT
 private slots:
  void familiesResolve_data();
  void familiesResolve();
  void databaseHasTheFaces();
  void endsWithoutWait();
};

void TestFontConfigWarmUp::familiesResolve_data() {
  QTest::addColumn<QString>("asked");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<QString>("resolved");

  // The faces the windows ask for; one without a stand-in gets the default
  // sans face.
  QTest::newRow("Arial bold") << "Arial" << true << "Liberation Sans";
  QTest::newRow("Arial") << "Arial" << false << "Liberation Sans";
  QTest::newRow("Courier New") << "Courier New" << false << "Liberation Mono";
  QTest::newRow("MS Sans Serif") << "MS Sans Serif" << false << "DejaVu Sans";
  QTest::newRow("Small Fonts") << "Small Fonts" << false << "DejaVu Sans";
}

void TestFontConfigWarmUp::familiesResolve() {
  QFETCH(QString, asked);
  QFETCH(bool, bold);
  QFETCH(QString, resolved);
  QFont font(asked);
  font.setPointSizeF(12);
  font.setBold(bold);
  const QFontInfo info(font);
  QCOMPARE(info.family(), resolved);
  QCOMPARE(info.bold(), bold);
}

void TestFontConfigWarmUp::databaseHasTheFaces() {
  const QStringList families = QFontDatabase::families();
  for (const char *family : {"Liberation Sans", "Liberation Mono", "DejaVu Sans"})
    QVERIFY2(families.contains(QLatin1String(family)), family);
}

void TestFontConfigWarmUp::endsWithoutWait() {
  // A second configuration load finds the first one made: both return.
  { FontConfigWarmUp unwaited; }
  FontConfigWarmUp twice;
  twice.wait();
  twice.wait();
}

// As the program's main(): the warm-up starts before the application object
// and is waited for once it is made.
int main(int argc, char *argv[]) {
  FontConfigWarmUp fonts;
  QApplication app(argc, argv);
  fonts.wait();
  TestFontConfigWarmUp test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_fontconfigwarmup.moc"
