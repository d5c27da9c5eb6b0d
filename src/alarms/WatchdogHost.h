#pragma once
// What the watchdog needs from the rest of the monitor, one operation each.
// The main window's session fills these in; a test fills them with
// recorders. An operation left empty is a step that is skipped.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "alarms/WatchdogReport.h"
#include "platform/Colour.h"
#include "platform/ProcessControl.h"

struct WatchdogHost {
  // --- Alarm list ---
  // Appends the alarm line of text (date, time, "---", text) to the alarm
  // list and puts that line in LastAlarm.
  std::function<void(const QString &text)> appendAlarm;
  // Puts the alarm line of text, with the current time, in LastAlarm only.
  std::function<void(const QString &text)> setLastAlarm;
  // The report of each line just before appendAlarm lists it, and of each
  // page just before sendPage sends it (paged set).
  std::function<void(const WatchdogReport &report)> reported;

  // --- Pager and tones ---
  // Whether the "Enable &Pager" item is checked.
  std::function<bool()> pagerEnabled;
  // Sends one e-mail page of text (it may wait while events run).
  std::function<void(const QString &text)> sendPage;
  // A tone through PlaySound: heard only while sounds are allowed.
  std::function<void(int frequencyHz, int durationMs)> playSound;
  // A beep on the speaker whatever the sound setting.
  std::function<void(int frequencyHz, int durationMs)> beep;

  // --- Relay link ---
  std::function<void(const QByteArray &command)> sendCommand;
  // "Refresh &Info": reopens the link and queries the relay (it waits while
  // events run).
  std::function<void()> refreshInfo;

  // --- Channel panel ---
  // The channel number of the cell created last (LastChannelLoaded).
  std::function<qint32()> lastChannelLoaded;
  // The bottom (top + height) in twips of the group square of
  // HighestChannelLoaded; nothing while that cell does not exist.
  std::function<std::optional<int>()> highestSquareBottom;

  // --- Main window ---
  // Shows the main window (the end of start-up).
  std::function<void()> showMainWindow;
  // Brings the main window up as an outage begins: shown, restored when
  // minimised, on top.
  std::function<void()> bringUpMainWindow;
  // Sets the main window's height in twips (a minimised or maximised window
  // keeps its size).
  std::function<void(int twips)> setWindowHeight;
  // "Unmark All" (Command2(2)).
  std::function<void()> unmarkAll;
  // Whether the check box NoRoute is checked.
  std::function<bool()> noRouteChecked;
  // The watchdog bar WD_Progress: width in twips and background.
  std::function<void(int twips)> setBarWidth;
  std::function<void(Colour colour)> setBarColour;
  // The interval of Timer3 in ms, and a new interval for Timer2.
  std::function<int()> timer3IntervalMs;
  std::function<void(int ms)> setTimer2IntervalMs;

  // --- Indicators ---
  // The relay began or stopped answering the keep-alive (Watchdog::
  // relayAnswering()).
  std::function<void(bool answering)> relayAnsweringChanged;

  // --- Platform ---
  // Waits about ms milliseconds while events run.
  std::function<void(int ms)> wait;
  // Terminates the process owning the top-level window titled title.
  std::function<ProcessControl::Result(const QString &title)> terminateByTitle;
};
