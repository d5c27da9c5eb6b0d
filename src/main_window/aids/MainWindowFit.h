#pragma once
// The main window on its screen: its first size fitted to the screen, once,
// before it is shown; kept on the screen when shown; the channel grid
// scaled with its panel (1 when the aid is off).

#include <QObject>

#include "operator_aids/AidsChoices.h"

class MonitorMain;
class MonitorSession;

class MainWindowFit : public QObject {
  Q_OBJECT

 public:
  MainWindowFit(MonitorMain &window, MonitorSession &session, const AidsChoices &choices);
  ~MainWindowFit() override;

  void apply();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void scaleGrid();
  void sizeFirst();
  void keepOnScreen();

  MonitorMain &w_;
  MonitorSession &session_;
  const AidsChoices &choices_;
  bool firstSized_ = false;
};
