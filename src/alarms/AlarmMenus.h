#pragma once
// The Options menu items of paging and sounds: "Enable &Pager", the
// recipients prompt, the three mask prompts, "&Allow Sounds" and
// "&Test Watchdog page". The mask items are enabled while paging or sounds
// are on. An answer, even an empty one, replaces the value; Cancel keeps it,
// so an Esc in a mask prompt never unmasks every alarm.

#include <QObject>
#include <functional>

class Dialogs;
class QAction;
struct Settings;

class AlarmMenus final : public QObject {
  Q_OBJECT

 public:
  struct Items {
    QAction *EnablePager = nullptr;
    QAction *PromptAddresses = nullptr;
    QAction *PageNumberMask = nullptr;
    QAction *PageStringMask = nullptr;
    QAction *PageStrAllow = nullptr;
    QAction *AllowSounds = nullptr;
    QAction *TestPage = nullptr;
  };

  // testPage sends "ppppp" to the relay.
  AlarmMenus(const Items &items, Settings &settings, Dialogs &dialogs,
             std::function<void()> testPage, QObject *parent = nullptr);

  // Each runs after the item's check mark (if any) has flipped.
  void EnablePagerClicked();
  void PromptAddressesClicked();
  void PageNumberMaskClicked();
  void PageStringMaskClicked();
  void PageStrAllowClicked();
  void AllowSoundsClicked();

 private:
  void setMaskItemsEnabled(bool on);
  // Asks with value pre-filled and stores the answer in it; Cancel leaves it.
  void prompt(const QString &text, const QString &title, QString &value);

  Items m_;
  Settings &settings_;
  Dialogs &dialogs_;
};
