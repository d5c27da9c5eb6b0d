/*
 * Takes a snapshot of the alarm preferences, so whoever holds one must call of() again after a
 * change, as AlarmHandling does when an "alarms/" key changes.
 */
#include "alarm_handling/AlarmHandlingChoices.h"

#include "preferences/Preferences.h"

AlarmHandlingChoices AlarmHandlingChoices::of(const Preferences &p) {
  AlarmHandlingChoices c;
  c.acknowledge = p.isOn(kAcknowledge);
  c.repeat = p.isOn(kRepeat);
  c.repeatSeconds = p.number(kRepeatSeconds, kDefaultRepeatSeconds, 1, kMostSeconds);
  c.notify = p.isOn(kNotify);
  c.tray = p.isOn(kTray);
  c.collapse = p.isOn(kCollapse);
  c.collapseSeconds = p.number(kCollapseSeconds, kDefaultCollapseSeconds, 1, kMostSeconds);
  c.busyOutSilence = p.isOn(kBusyOutSilence);
  return c;
}

// The two periods do not count, being settings of repeat and collapse rather than switches.
bool AlarmHandlingChoices::anyOn() const {
  return acknowledge || repeat || notify || tray || collapse || busyOutSilence;
}
