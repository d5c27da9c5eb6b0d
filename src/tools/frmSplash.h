#pragma once
// The splash window shown while the monitor starts: product name, version,
// a picture (the LOGO_PATH file when it loads, else a built-in one) and a
// "CANCEL" button that ends the program.

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

class frmSplash : public QWidget {
  Q_OBJECT
 public:
  explicit frmSplash(QWidget *parent = nullptr);

  // Loads the picture in path into Image1; false (and the current picture
  // kept) when the file cannot be read as a picture.
  bool ShowLogo(const QString &path);
  // The picture drawn by the program itself.
  static QPixmap BuiltInPicture();

  // Ends the program; CANCEL calls it. Replaced by tests.
  std::function<void(int)> EndProgram;

  QFrame *Frame1 = nullptr;
  QLabel *Image1 = nullptr;
  QLabel *lblProductName = nullptr;
  QLabel *lblPlatform = nullptr;
  QLabel *lblVersion = nullptr;
  QPushButton *Command1 = nullptr;  // "CANCEL"
  QTimer Timer1;                    // brings the splash back to the front

 protected:
  void keyPressEvent(QKeyEvent *event) override;
};
