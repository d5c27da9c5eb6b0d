#pragma once
// The tables that "Export CSV..." writes, one builder per source, each from
// what its window shows and nothing else:
//  - the alarm list: one row per line shown, its time (from the line's
//    "mm/dd/yy hh:mm AM ---" stamp, empty for a line without one) and text;
//  - the call statistics of the Stats button: one row per key in order of
//    first appearance, then the total;
//  - an activity summary: its 48 half hours, a series' field empty where
//    the half hour has no data;
//  - a call detail window: the span shown, one row per DS0 line shown.

#include <QDateTime>
#include <QStringList>

#include "export/CsvWriter.h"
#include "summary/CallStats.h"
#include "summary/SummaryData.h"

class CallDetailPage;

namespace export_tables {

// The time of an alarm line's stamp, in local time; nothing (an invalid
// time) when the line does not start with one. Two-digit years are 2000 to
// 2099.
QDateTime alarmLineTime(const QString &line);

csv::Table alarmLines(const QStringList &lines);
csv::Table callStats(const CallStatsTable &stats, const QDateTime &counted);
csv::Table summary(const SummaryData &data);
csv::Table callDetail(const CallDetailPage &page);

}  // namespace export_tables
