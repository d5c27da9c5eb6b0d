#pragma once
// The replay bar: a small tool window over a ReplayEngine while a log plays.
// It shows the position over the log's time span with the recorded time and
// the message count, the index's progress while it builds, and the controls:
// pause and resume, speed, one step, seek by dragging or by a typed time,
// previous and next alarm, loop, and the export of an incident (the records
// between two times) to a new log file.
//
// The bar reads the engine at frame pace; a played message costs it nothing.
//
// Seeks run in slices (ReplayEngine::beginSeekTo() and its kin): while one
// runs the bar shows its progress with a Cancel that stops it where it has
// reached; the step and alarm buttons wait for it, while a new drag or typed
// time goes on from where it has reached. The index's progress has a
// Cancel of its own. An incident that spans more than kThreadedExportBytes
// of the log is written on a worker thread, with its progress and Cancel;
// a cancelled one leaves the file chosen as it was.

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <optional>
#include <thread>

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
  static constexpr qint64 kThreadedExportBytes = 4 * 1024 * 1024;

  ReplayBar(ReplayEngine &engine, Dialogs &dialogs, QWidget *parent = nullptr);
  ~ReplayBar() override;

  // Reads the engine again (the frame timer does it while shown).
  void refresh();

  // The export of the records between the two times typed in From and To.
  void exportIncident();

  // Speeds offered, in the order of the speed box; kAsFastAsPossible last.
  static const std::vector<double> &speeds();

  QProgressBar *indexProgress() const { return indexProgress_; }
  QPushButton *cancelIndexButton() const { return cancelIndex_; }
  // A seek's or an export's progress, and its Cancel.
  QProgressBar *workProgress() const { return workProgress_; }
  QPushButton *cancelButton() const { return cancel_; }
  bool exporting() const { return exporter_.joinable(); }
  // Bytes of the log from which an incident is written on a worker thread.
  void setThreadedExportBytes(qint64 bytes) { threadedExportBytes_ = bytes; }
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
  void cancel();
  void exportEnded(const std::optional<qint64> &written, const QString &error, const QString &dest);
  qint32 sliderTime(int value) const;
  int sliderValue(qint32 offsetMs) const;

  ReplayEngine &engine_;
  Dialogs &dialogs_;
  QTimer frame_;
  QProgressBar *indexProgress_;
  QPushButton *cancelIndex_;
  QProgressBar *workProgress_;
  QPushButton *cancel_;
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
  qint64 threadedExportBytes_ = kThreadedExportBytes;
  std::thread exporter_;
  std::atomic_bool exportCancel_{false};
  std::atomic<qint64> exportDone_{0};
  std::atomic<qint64> exportTotal_{0};
};

}  // namespace replay
