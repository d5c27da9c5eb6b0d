#pragma once
// The replay bar: a small tool window over a ReplayEngine while a log plays.
// It shows the position over the log's time span with the recorded time and
// the message count, the index's progress while it builds, and the controls:
// pause and resume, speed, one step, seek by dragging or by a typed time,
// previous and next alarm, loop, and the export of an incident (the records
// between two times) to a new log file.
//
// The bar reads the engine at frame pace; a played message costs it nothing.

#include <QPointer>
#include <QTimer>
#include <QWidget>

class Dialogs;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;

namespace replay {

class ReplayEngine;

class ReplayBar : public QWidget {
  Q_OBJECT

 public:
  ReplayBar(ReplayEngine &engine, Dialogs &dialogs, QWidget *parent = nullptr);

  // Reads the engine again (the frame timer does it while shown).
  void refresh();

  // The export of the records between the two times typed in From and To.
  void exportIncident();

  // Speeds offered, in the order of the speed box; kAsFastAsPossible last.
  static const std::vector<double> &speeds();

  QProgressBar *indexProgress() const { return indexProgress_; }
  QSlider *position() const { return position_; }
  QLabel *timeLabel() const { return time_; }
  QLabel *countLabel() const { return count_; }
  QPushButton *pauseButton() const { return pause_; }
  QPushButton *stepButton() const { return step_; }
  QPushButton *previousAlarmButton() const { return previousAlarm_; }
  QPushButton *nextAlarmButton() const { return nextAlarm_; }
  QComboBox *speedBox() const { return speed_; }
  QCheckBox *loopBox() const { return loop_; }
  QLineEdit *goToEdit() const { return goTo_; }
  QLineEdit *fromEdit() const { return from_; }
  QLineEdit *toEdit() const { return to_; }
  QPushButton *exportButton() const { return export_; }

 protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

 private:
  void goToTyped();
  qint32 sliderTime(int value) const;
  int sliderValue(qint32 offsetMs) const;

  ReplayEngine &engine_;
  Dialogs &dialogs_;
  QTimer frame_;
  QProgressBar *indexProgress_;
  QSlider *position_;
  QLabel *time_;
  QLabel *count_;
  QPushButton *pause_;
  QPushButton *step_;
  QPushButton *previousAlarm_;
  QPushButton *nextAlarm_;
  QComboBox *speed_;
  QCheckBox *loop_;
  QLineEdit *goTo_;
  QPushButton *go_;
  QLineEdit *from_;
  QLineEdit *to_;
  QPushButton *export_;
};

}  // namespace replay
