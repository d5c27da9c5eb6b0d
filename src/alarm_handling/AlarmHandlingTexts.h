#pragma once
// The texts the alarm handling shows: the mark of a collapsed line, the tool
// tip of an acknowledged one, the note a page carries about repeats held
// back, the summary of notifications held back, and the tray's tool tip.

#include <QDateTime>
#include <QString>

namespace alarm_handling {

// "hh:mm:ss AM": the time part of the marks and notes.
QString timeOfDay(const QDateTime &t);

// "  (x14, last 10:42:07 AM)", after a line whose text came count times.
QString collapsedMark(int count, const QDateTime &last);

// "Acknowledged 12/15/26 10:42:07 AM on DESK-7".
QString acknowledgedTip(const QDateTime &when, const QString &workstation);

// " (3 repeats held back)" after a page's text; empty for none.
QString heldBackNote(int heldBack);

// "12 more alarms" ("1 more alarm").
QString moreAlarms(int count);

enum class TrayState { Quiet, Unacknowledged, RelayDown };
// "Lookout: 3 unacknowledged alarms" and the like, with the site title.
QString trayTip(TrayState state, int unacknowledged, const QString &title);

// The window's title with the count of unacknowledged alarms before it
// ("(3) North Site"); the title alone for none.
QString countedTitle(int unacknowledged, const QString &title);

// The Alarms tab's caption with the count ("Alarms (3)").
QString countedTab(int unacknowledged, const QString &caption);

}  // namespace alarm_handling
