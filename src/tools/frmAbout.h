#pragma once
// The about box: the program's icon, title, version, description and
// warning, "OK" and "&System Info...".

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class Dialogs;
class Launcher;

class frmAbout final : public QDialog {
  Q_OBJECT

 public:
  frmAbout(QWidget *parent, Launcher *launcher, Dialogs &dialogs);

  // System information tools tried in turn by "&System Info...".
  static const QStringList &SystemInfoTools();

  QLabel *picIcon = nullptr;
  QLabel *lblTitle = nullptr;
  QLabel *lblVersion = nullptr;
  QLabel *lblDescription = nullptr;
  QLabel *lblDisclaimer = nullptr;
  QPushButton *cmdOK = nullptr;
  QPushButton *cmdSysInfo = nullptr;

 private:
  void StartSysInfo();

  Launcher *launcher_;  // none: no tool can be started
  Dialogs &dialogs_;
};
