#pragma once
// The switches of one relay's monitor as values: what the operator has
// turned on or off and the limits in force. Each change is signalled once;
// setting a switch to the value it has is no change. The menu check marks
// and boxes that show them are mirrors: they show these values and turn a
// click into a set.

#include <QObject>

class SessionSwitches final : public QObject {
  Q_OBJECT

 public:
  explicit SessionSwitches(QObject *parent = nullptr) : QObject(parent) {}

  // "&Allow Sounds": alarm tones sound (a beep always does).
  bool soundsAllowed() const { return soundsAllowed_; }
  void setSoundsAllowed(bool on);
  // "&Enable Pager": alarms are paged by mail.
  bool pagerOn() const { return pagerOn_; }
  void setPagerOn(bool on);
  // The message log is being recorded (LogMsgs) or played back (PlayLog).
  bool recording() const { return recording_; }
  void setRecording(bool on);
  bool playing() const { return playing_; }
  void setPlaying(bool on);
  // Privileged mode as the relay confirmed it.
  bool privileged() const { return privileged_; }
  void setPrivileged(bool on);
  // The debug text is being collected for the debug window.
  bool debugTracing() const { return debugTracing_; }
  void setDebugTracing(bool on);
  // Alarm lines kept before the earliest are erased.
  int listMaximum() const { return listMaximum_; }
  void setListMaximum(int lines);
  // The watchdog's check interval (WATCHDOG_TO), in ms.
  int watchdogIntervalMs() const { return watchdogIntervalMs_; }
  void setWatchdogIntervalMs(int ms);
  // Group colours by DS0 group rather than by peer.
  bool ds0Groups() const { return ds0Groups_; }
  void setDs0Groups(bool on);
  // The "no route" box: unchecked, partly or fully checked (0, 1, 2).
  int noRoute() const { return noRoute_; }
  void setNoRoute(int state);
  // The "&Group Colors" mode item with a check mark: 0 "&No Color", 1
  // "&Scroll a color", -1 none. Start-up marks the item GROUP_COLOR names
  // without changing the mode (the channel table's); a click marks the mode
  // it chooses.
  int groupColorItem() const { return groupColorItem_; }
  void setGroupColorItem(int item);

 signals:
  void soundsAllowedChanged(bool on);
  void pagerOnChanged(bool on);
  void recordingChanged(bool on);
  void playingChanged(bool on);
  void privilegedChanged(bool on);
  void debugTracingChanged(bool on);
  void listMaximumChanged(int lines);
  void watchdogIntervalMsChanged(int ms);
  void ds0GroupsChanged(bool on);
  void noRouteChanged(int state);
  void groupColorItemChanged(int item);

 private:
  bool soundsAllowed_ = false;
  bool pagerOn_ = false;
  bool recording_ = false;
  bool playing_ = false;
  bool privileged_ = false;
  bool debugTracing_ = false;
  int listMaximum_ = 200;
  int watchdogIntervalMs_ = 1500;
  bool ds0Groups_ = false;
  int noRoute_ = 0;
  int groupColorItem_ = -1;
};
