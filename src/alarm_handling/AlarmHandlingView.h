#pragma once
// The window's side of the alarm handling: the "Alarm handling" submenu
// and its check marks, the marks of each alarm line in the list (icons,
// fonts, colours and its part of the tool tip), the counts in the window's
// title and the Alarms tab's caption, the tray icon and the desktop's
// notifications. It keeps no state of its own: everything it shows follows
// the AlarmHandling it is a view of, and it writes a caption only when the
// text shown changes.

#include <QObject>
#include <functional>
#include <memory>

class AlarmHandling;
class AlarmList;
class DesktopNotifier;
class QAction;
class QListWidget;
class QMenu;
class QSystemTrayIcon;
class QTabBar;
class QWidget;

class AlarmHandlingView final : public QObject {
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
    std::function<void()> raiseWindow;
    std::function<void(const QString &)> debugPrint;
  };

  AlarmHandlingView(AlarmHandling &handling, const Parts &parts, Hooks hooks,
                    QObject *parent = nullptr);
  ~AlarmHandlingView() override;

  // The "Alarm handling" submenu (owned by the window until a menu takes it).
  QMenu *menu() const { return menu_; }
  QAction *trackAction() const { return track_; }
  QAction *acknowledgeAction() const { return acknowledge_; }
  QAction *acknowledgeAllAction() const { return acknowledgeAll_; }
  QAction *muteAction() const { return mute_; }

  // The lines selected in the list.
  void acknowledgeSelected();
  // Where notifications go; the session bus's service until set.
  void setNotifier(DesktopNotifier *notifier);
  QSystemTrayIcon *trayIcon() const { return tray_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void followChoices(bool tracking);
  void decorate(int row);
  void decorateAll();
  void showCounts();
  void showTray();
  void sayOnce(bool &said, const QString &text);
  DesktopNotifier &notifier();

  AlarmHandling &h_;
  Parts p_;
  Hooks hooks_;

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
  bool saidNoTray_ = false;
  bool saidNoNotifications_ = false;
  bool settingTitle_ = false;
};
