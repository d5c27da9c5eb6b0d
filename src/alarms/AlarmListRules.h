#pragma once
// How long the alarm list may grow: the trim before an alarm's line is
// added, and the selection of the oldest lines when the maximum is lowered.

#include <QString>
#include <optional>

namespace alarmlist {

// How many characters of a line the list and the banner show.
inline constexpr int kShownChars = 500;

// What the list and the banner show of a line, on one row: control
// characters (C0, DEL and C1, so line breaks from the relay among them) as
// blanks, and at most kShownChars characters followed by an ellipsis when
// the line is longer, so that a huge line costs no more to paint than a
// long one.
QString ShownLine(const QString &line);

// The maximum as an alarm reads it: the leading number of the text with its
// blanks removed ("2 50" is 250), 0 when it does not begin with a number.
double MaxListValue(const QString &maxListCount);

// Lines to remove from the start of the list before an alarm's line is
// appended: 1 when the list holds more lines than the maximum, else 0 (never
// more than one per alarm, so a list fed by alarms settles at maximum + 1).
int LinesToTrim(int lineCount, const QString &maxListCount);
int LinesToTrim(int lineCount, double maximum);

// The maximum as the text box's own check reads it: the whole text must be
// a number (blanks around it allowed), rounded to a whole number; nothing
// otherwise.
std::optional<qint32> WholeMaximum(const QString &maxListCount);

// Oldest lines to select when the maximum was changed: lines 0 to the result
// - 1, or 0 when the list fits or the text is not a whole number.
int OldestLinesToSelect(int lineCount, const QString &maxListCount);

}  // namespace alarmlist
