// The splash window: its texts, the picture from LOGO_PATH (or the built-in
// one when that file does not load), CANCEL and the keys.

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "platform/HostInfo.h"
#include "tools/frmSplash.h"

// Each test builds its own splash window and reads its public widgets directly. Ending the program
// goes through the replaceable EndProgram callback, so the tests can watch for it without the
// process exiting.
class TestFrmSplash : public QObject {
  Q_OBJECT
 private slots:
  void texts();
  void logo_data();
  void logo();
  void cancelEndsProgram();
  void keysDoNothing();
};

void TestFrmSplash::texts() {
  frmSplash splash;
  QCOMPARE(splash.lblProductName->text(), QStringLiteral("Lookout"));
  QCOMPARE(splash.lblPlatform->text(), QStringLiteral("Version:"));
  QCOMPARE(splash.lblVersion->text(), HostInfo::VersionText());
  QCOMPARE(splash.Command1->text(), QStringLiteral("CANCEL"));
  // The timer is already running after construction, before the window has been shown.
  QVERIFY(splash.Timer1.isActive());
  QCOMPARE(splash.Timer1.interval(), 500);
  // Plain text format keeps a label from reading characters such as "<" as markup; findChildren
  // also reaches nested labels.
  for (const QLabel *l : splash.findChildren<QLabel *>()) QCOMPARE(l->textFormat(), Qt::PlainText);
}

// An empty format means that the bytes are written as they are, and an empty file name means that
// no file is created at all.
void TestFrmSplash::logo_data() {
  QTest::addColumn<QString>("file");       // created in a temporary folder unless empty
  QTest::addColumn<QByteArray>("format");  // image format, or empty for the raw bytes below
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("loaded");

  QTest::newRow("png") << "logo.png" << QByteArray("PNG") << QByteArray() << true;
  QTest::newRow("bmp") << "logo.bmp" << QByteArray("BMP") << QByteArray() << true;
  // The suffix alone must not count: the content decides whether the picture loads.
  QTest::newRow("text named .png")
      << "bad.png" << QByteArray() << QByteArray("not a picture") << false;
  QTest::newRow("empty file") << "empty.png" << QByteArray() << QByteArray() << false;
  QTest::newRow("missing file") << "" << QByteArray() << QByteArray() << false;
}

void TestFrmSplash::logo() {
  QFETCH(QString, file);
  QFETCH(QByteArray, format);
  QFETCH(QByteArray, bytes);
  QFETCH(bool, loaded);

  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("nothing-here.png"));
  if (!file.isEmpty()) {
    path = dir.filePath(file);
    if (!format.isEmpty()) {
      // The sides differ, so the size check below would also notice swapped width and height.
      QImage picture(7, 5, QImage::Format_RGB32);
      picture.fill(Qt::red);
      QVERIFY(picture.save(path, format.constData()));
    } else {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    }
  }

  frmSplash splash;
  // Must be read before ShowLogo. The cache key identifies the pixmap's contents, so an equal key
  // afterwards proves that the failed load left the built-in picture in place.
  const qint64 builtIn = splash.Image1->pixmap().cacheKey();
  QCOMPARE(splash.ShowLogo(path), loaded);
  if (loaded) {
    QCOMPARE(splash.Image1->pixmap().size(), QSize(7, 5));
  } else {
    QCOMPARE(splash.Image1->pixmap().cacheKey(), builtIn);
  }
  // The picture is stretched to its box whatever its own size.
  QVERIFY(splash.Image1->hasScaledContents());
}

void TestFrmSplash::cancelEndsProgram() {
  frmSplash splash;
  QList<int> ended;
  // Set before the click. The list records the status and the number of calls, so comparing it
  // with {0} demands exactly one call with status 0.
  splash.EndProgram = [&](int status) { ended << status; };
  splash.show();
  QTest::mouseClick(splash.Command1, Qt::LeftButton);
  QCOMPARE(ended, QList<int>{0});
}

void TestFrmSplash::keysDoNothing() {
  frmSplash splash;
  QList<int> ended;
  splash.EndProgram = [&](int status) { ended << status; };
  splash.show();
  // Escape and Return are the keys that close a dialog or press its default button in Qt; A stands
  // for ordinary keys. They go to the window itself, not to the button.
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_A})
    QTest::keyClick(&splash, key);
  QVERIFY(splash.isVisible());
  QVERIFY(ended.isEmpty());
}

// Widgets need an application object, which this macro creates before the tests run.
QTEST_MAIN(TestFrmSplash)
#include "tst_frmsplash.moc"
