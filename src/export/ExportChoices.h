#pragma once
// The operator's switch for data export: "Export CSV..." in the alarm
// list, the Stats button, the summary windows and the call detail windows,
// and the filter box over the alarm list. Off unless chosen.

#include <QString>

namespace export_choices {
inline const QString kOn = QStringLiteral("export/on");
}
