#pragma once
// The alarm console: one window with every gateway's alarm lines in arrival
// order, each led by its gateway's title, over the AlarmConsoleModel.
//
// Above the lines: a filter box (the lines holding its text, case ignored),
// the gateway choice (all or one), "Mark all seen" and, while "Track
// acknowledgements" (alarms/acknowledge in the preferences) is on,
// "Acknowledge", which asks the selected lines' gateways to acknowledge
// them (acknowledge); the lines are marked when the gateways say so. Below:
// the counts of lines, unacknowledged and new ones.
//
// A line is new until seen: seen means shown in the console's list while
// the console is the active window (checked once a second, so a new line's
// mark shows for a moment), or marked by "Mark all seen". Lines arrive in
// batches, once a frame; the list follows the newest line while it is
// scrolled to the end.

#include <QWidget>

class AlarmConsoleFilter;
class AlarmConsoleModel;
class Preferences;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTimer;

class AlarmConsole : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSeenCheckMs = 1000;

  AlarmConsole(AlarmConsoleModel &model, Preferences &preferences, QWidget *parent = nullptr);

  AlarmConsoleModel &model() const { return model_; }
  AlarmConsoleFilter &filter() const { return *filter_; }
  QLineEdit &filterBox() const { return *filterBox_; }
  QComboBox &gatewayChoice() const { return *gateways_; }
  QListView &lines() const { return *lines_; }
  QPushButton &acknowledgeButton() const { return *acknowledge_; }
  QPushButton &markSeenButton() const { return *markSeen_; }
  // The counts, shown at most a frame after they changed.
  const QLabel &countsLabel() const { return *counts_; }

  // Marks the lines shown now as seen when the console is the active window.
  void markShownSeen();
  // Asks for the acknowledgement of the selected lines.
  void acknowledgeSelected();

  static QString countsText(const AlarmConsoleModel &model);

 signals:
  void acknowledge(int gateway, quint64 lineId);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void readChoices();
  void refillGateways();
  void showCounts();

  AlarmConsoleModel &model_;
  Preferences &preferences_;
  AlarmConsoleFilter *filter_;
  QLineEdit *filterBox_;
  QComboBox *gateways_;
  QListView *lines_;
  QPushButton *acknowledge_;
  QPushButton *markSeen_;
  QLabel *counts_;
  QTimer *seen_;
  QTimer *countsPace_;
  bool following_ = true;
};
