#pragma once
// Alarm handling for an unattended room, wired to the alarm list: tracking
// acknowledgements, repeating the melody until acknowledged, desktop
// notifications and a tray icon, collapsing repeats, and silencing alarms
// of busied-out channels. Each is switched on in the "Alarm handling"
// submenu and kept in the preferences; with all of them off the list
// behaves as the classic console's.
//
// An alarm a replay of a message log feeds is a review of what happened, not
// news: its line is marked as replayed and waits for nobody, it notifies,
// pages and restarts the repeated melody never, and its collapse window
// runs on the time it was recorded, so a seek and playing give one list.
//
// The book mirrors the alarm log row for row through the log's signals, so
// Clear, Delete and the trim keep the count of unacknowledged alarms right
// whoever removes the lines.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "alarm_handling/AlarmBook.h"
#include "alarm_handling/AlarmHandlingChoices.h"
#include "alarm_handling/AlarmHandlingTexts.h"
#include "alarm_handling/LineNotice.h"
#include "alarm_handling/MaintenanceChannels.h"
#include "alarm_handling/NotificationPacer.h"
#include "alarm_handling/RepeatReminder.h"
#include "alarms/AlarmList.h"

class Clock;
class DesktopNotifier;
class Preferences;
class QAction;
class QListWidget;
class QMenu;
class QModelIndex;
class QSystemTrayIcon;
class QTabBar;

class AlarmHandling final : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    AlarmList *list = nullptr;
    QListWidget *AlarmsList = nullptr;
    QWidget *window = nullptr;  // its title carries the count; raised on a click
    QTabBar *tabs = nullptr;    // the Alarms tab's caption carries the count
    int alarmsTab = 1;
  };
  struct Hooks {
    std::function<void()> playMelody;  // through PlaySound: silent unless sounds are allowed
    std::function<QString()> siteTitle;
    std::function<bool()> windowActive;
    std::function<void()> raiseWindow;
    std::function<void(const QString &)> debugPrint;
  };

  AlarmHandling(const Parts &parts, Preferences &preferences, const Clock &clock,
                const QString &workstation, Hooks hooks, QObject *parent = nullptr);
  ~AlarmHandling() override;

  // The "Alarm handling" submenu (owned by this object until a menu takes it).
  QMenu *menu() const { return menu_; }
  QAction *trackAction() const { return track_; }
  QAction *acknowledgeAction() const { return acknowledge_; }
  QAction *acknowledgeAllAction() const { return acknowledgeAll_; }
  QAction *muteAction() const { return mute_; }

  // The window's title without the count (the relay's status sets it);
  // the window is written only when the title shown changes.
  void setTitle(const QString &title);
  // A command this monitor sent to the relay (busyouts and unbusies).
  void commandSent(const QByteArray &command);
  // The relay is up as the watchdog sees it (the link connected or bound,
  // and the relay answering its keep-alive), or not.
  void setRelayUp(bool up);

  void acknowledgeSelected();
  // Every waiting line shown: all of them, unless a view over the list
  // (the filter) shows only some, as setShown tells.
  void acknowledgeAll();
  // Whether the list's row is shown; empty (the default): every row is.
  void setShown(std::function<bool(int row)> shown) { shown_ = std::move(shown); }
  void muteForAWhile();
  // One tick of the one-second timer: the repeated melody and the summary
  // of notifications held back. Tests call it with a manual clock.
  void tick();

  const AlarmBook &book() const { return book_; }
  const AlarmHandlingChoices &choices() const { return choices_; }
  // Asked for each alarm: the time (ms into its log) it was recorded when a
  // replay feeds it, nothing for an alarm from the relay. Unset: every alarm
  // is the relay's.
  using Replayed = std::function<std::optional<qint32>()>;
  void setReplayed(Replayed replayed) { replayed_ = std::move(replayed); }
  // Where notifications go; the session bus's service until set.
  void setNotifier(DesktopNotifier *notifier);
  QSystemTrayIcon *trayIcon() const { return tray_; }
  alarm_handling::TrayState trayState() const;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void readChoices();
  AlarmList::Treatment treat(const QString &text, const QString &line, bool masked);
  // live: lines arriving now (they may notify), not those already listed.
  void addRows(int first, int last, bool live);
  void rowsRemoved(int first, int last);
  void decorate(int row);
  void decorateAll();
  void showCounts();
  void showTray();
  // Tells the desktop of a line that waits; the notice it went under.
  alarm_handling::Notice notify(const QString &line, const alarm_handling::LineNotice &how);
  // A line a notification told of was acknowledged or removed; once none
  // of its lines waits, the notification is withdrawn.
  void lineDone(alarm_handling::Notice notice);
  void withdraw(alarm_handling::Notice notice);
  QString summary() const;
  void sayOnce(bool &said, const QString &text);
  DesktopNotifier &notifier();

  Parts p_;
  Preferences &preferences_;
  const Clock &clock_;
  QString workstation_;
  Hooks hooks_;
  std::function<bool(int row)> shown_;
  AlarmHandlingChoices choices_;

  AlarmBook book_;
  RepeatReminder reminder_;
  NotificationPacer pacer_;
  // Per notice, the lines it told of that still wait.
  std::array<int, 3> toldWaiting_{};
  MaintenanceChannels maintenance_;
  // What treat() learned of the alarm whose line is being added.
  struct Pending {
    QString line;
    QString text;
    bool masked = false;
    bool maintenance = false;
    bool sounded = false;
    qint32 windowTick = 0;  // what its collapse window is timed on
    bool replayed = false;
  };
  std::optional<Pending> pending_;
  Replayed replayed_;

  QTimer ticker_;
  QMenu *menu_ = nullptr;
  QAction *track_ = nullptr;
  QAction *acknowledge_ = nullptr;
  QAction *acknowledgeAll_ = nullptr;
  QAction *repeat_ = nullptr;
  QAction *mute_ = nullptr;
  QAction *notify_ = nullptr;
  QAction *trayAction_ = nullptr;
  QAction *collapse_ = nullptr;
  QAction *busyOut_ = nullptr;

  DesktopNotifier *notifier_ = nullptr;
  std::unique_ptr<DesktopNotifier> ownNotifier_;
  QSystemTrayIcon *tray_ = nullptr;
  bool relayUp_ = false;
  bool saidNoTray_ = false;
  bool saidNoNotifications_ = false;

  QString baseTitle_;
  QString baseTab_;
  bool settingTitle_ = false;
};
