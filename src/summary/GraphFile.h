#pragma once
// Graph files (".gph"): a summary window's data, 48 lines of single-byte text
// ended by CR LF, line r holding the row number r and the five series values
// of row r. Each number is written with a blank (or "-") before it and a
// blank after it, in print zones of 14 characters.
//
// The reader takes groups of six numbers separated by any run of blanks and
// line ends, or by a comma (with blanks and line ends around it), so a group
// may span lines. Two commas with nothing but blanks and line ends between
// them hold an empty field, which makes the file unreadable.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

#include "summary/SummaryData.h"

namespace graphfile {

// A value as written: at most 7 significant digits, no trailing zeros, no
// point when nothing follows it, no 0 before the point (".5"), exponent form
// ("1.234568E+07") from 10^7 on and below 10^-4; a blank or "-" before the
// digits and one blank after them.
QByteArray NumberText(float value);
// The row number as written: " 7 ".
QByteArray RowNumberText(int row);

// The whole file for a window's data.
QByteArray Write(const std::array<SummaryData::Series, SummaryData::kSeries> &values);

// One group as read: the row number field and the five values.
struct Group {
  double row = 0;
  SummaryData::RowValues values{};
};

// Reads the first 48 groups. Nothing when fewer than 48 groups can be read
// or a field before the 288th number is not a number.
std::optional<std::vector<Group>> Read(QByteArrayView text);

// The file at path read as above; nothing when it cannot be opened or read,
// or is no regular file.
std::optional<std::vector<Group>> ReadFile(const QString &path);

// A path chosen in a file dialog is used only when it is not empty and its
// first "." (if it has one) is at least its third character.
bool PathAccepted(const QString &path);

// A path chosen for saving without an extension in its file name gets
// ".gph". A path chosen for opening is read as it is.
QString WithDefaultExtension(const QString &path);

// The save dialog's preset name for a window caption: the caption from its
// 22nd character on, followed by ".gph" ("Activity Summary for Peer P on D"
// gives "Peer P on D.gph"). A name only: characters that would make it a path
// ("/") become "_".
QString SavePreset(const QString &caption);

}  // namespace graphfile
