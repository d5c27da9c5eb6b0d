#pragma once
// The alarm list of the main window, a view over the relay's alarm log:
// AlarmsList mirrors the log's lines, one item per line, oldest first;
// LastAlarm mirrors the banner; the maximum count box sets the log's
// maximum. The operator's Clear (button or Delete), Copy (the Ctrl key) and
// the maximum-changed selection become calls on the log and its intake.
// Text from the relay is shown as plain text.
//
// A line never costs a paint: items are added to the model and the view
// paints at its own pace; the view follows the end of the list (one scroll
// a frame) while it is scrolled to the end.

#include <QObject>

#include "alarms/AlarmIntake.h"
#include "alarms/AlarmListRules.h"
#include "alarms/AlarmLog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class AlarmList final : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    QListWidget *AlarmsList = nullptr;
    QLabel *LastAlarm = nullptr;
    QLineEdit *MaxListCount = nullptr;
    QPushButton *Command1 = nullptr;  // "Clear"
  };
  using Treatment = AlarmIntake::Treatment;
  using Treat = AlarmIntake::Treat;
  using Shown = AlarmIntake::Shown;
  using Mark = AlarmLog::Mark;

  // The item role that keeps a line as it was added once marks follow it
  // in the item's text.
  static constexpr int kLineRole = Qt::UserRole + 1;

  AlarmList(const Controls &controls, AlarmIntake &intake, QObject *parent = nullptr);

  AlarmLog &log() { return log_; }
  AlarmIntake &intake() { return intake_; }

  // The window's doors to the intake.
  void AlarmMessage(const QByteArray &payload) { intake_.AlarmMessage(payload); }
  void AddLine(const QString &line) { intake_.AddLine(line); }
  // Shows a line in LastAlarm only.
  void setLastAlarm(const QString &line) { log_.setBanner(line); }
  void setTreat(Treat treat) { intake_.setTreat(std::move(treat)); }
  void setShown(Shown shown) { intake_.setShown(std::move(shown)); }
  void setSeconds(bool on) { intake_.setSeconds(on); }
  bool seconds() const { return intake_.seconds(); }
  Mark mark() const { return log_.mark(); }
  void rollBack(const Mark &mark) { log_.rollBack(mark); }

  // The selected lines go, or the lines shown when none is selected.
  void Clear();
  // The selected lines to the clipboard.
  void Copy();
  // MaxListCount lost the focus: the oldest lines over the maximum are
  // selected.
  void MaxChanged();
  // The ids of the selected lines, oldest first.
  QList<AlarmLog::Id> selectedIds() const;

  // How many characters of a line the list and the banner show; the item
  // keeps the whole line (Copy takes it whole).
  static constexpr int kShownChars = alarmlist::kShownChars;
  // How long after a line came the list follows the end: one frame.
  static constexpr int kFollowMs = 16;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void linesAdded(int first, int last);
  void lineChanged(int row);
  void linesRemoved(int first, int last);

  Controls c_;
  AlarmIntake &intake_;
  AlarmLog &log_;
  bool scrollPending_ = false;
};
