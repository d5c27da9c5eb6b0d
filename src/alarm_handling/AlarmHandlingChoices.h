#pragma once
// The operator's choices for alarm handling, read from the preferences under
// "alarms/...". Every switch is off until the operator turns it on, and with
// all of them off the alarm list behaves as the classic console's.

#include <QString>

class Preferences;

struct AlarmHandlingChoices {
  // Keys in lookout.conf.
  static inline const QString kAcknowledge = QStringLiteral("alarms/acknowledge");
  static inline const QString kRepeat = QStringLiteral("alarms/repeat");
  static inline const QString kRepeatSeconds = QStringLiteral("alarms/repeatSeconds");
  static inline const QString kNotify = QStringLiteral("alarms/notify");
  static inline const QString kTray = QStringLiteral("alarms/tray");
  static inline const QString kCollapse = QStringLiteral("alarms/collapse");
  static inline const QString kCollapseSeconds = QStringLiteral("alarms/collapseSeconds");
  static inline const QString kBusyOutSilence = QStringLiteral("alarms/busyOutSilence");

  static constexpr int kDefaultRepeatSeconds = 60;
  static constexpr int kDefaultCollapseSeconds = 60;
  // A day at most: a number beyond that was typed by hand into the file.
  static constexpr int kMostSeconds = 86400;

  bool acknowledge = false;  // "Track acknowledgements"
  bool repeat = false;       // the melody repeats until acknowledged
  int repeatSeconds = kDefaultRepeatSeconds;
  bool notify = false;  // desktop notifications while the window is not active
  bool tray = false;    // the tray icon
  bool collapse = false;
  int collapseSeconds = kDefaultCollapseSeconds;
  bool busyOutSilence = false;

  static AlarmHandlingChoices of(const Preferences &preferences);
  // Any switch on: the alarm list needs the handling's hook.
  bool anyOn() const;
};
