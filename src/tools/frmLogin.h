#pragma once
// The password dialog of privileged mode. Its characters show as "*"; OK
// (Enter) and Cancel (Esc) hide it and set LoginSucceeded. It is placed
// 1000 twips below and 1500 right of the main window's top-left corner
// whenever it becomes active. The typed text is emptied every time the
// dialog is closed, whichever way.

#include <QDialog>
#include <QPointer>
#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class frmLogin : public QDialog {
  Q_OBJECT

 public:
  explicit frmLogin(QWidget *mainWindow);

  // Shows the dialog modally and empties it again: the typed password when
  // it was closed with OK, nothing after Cancel.
  std::optional<QString> Ask();

  std::array<QLabel *, 2> lblLabels{};
  QLineEdit *txtPassword = nullptr;
  QLineEdit *txtUserName = nullptr;  // hidden, unused
  QPushButton *cmdOK = nullptr;
  QPushButton *cmdCancel = nullptr;
  bool LoginSucceeded = false;

 protected:
  bool event(QEvent *e) override;

 private:
  void placeBesideMainWindow();

  QPointer<QWidget> mainWindow_;
};
