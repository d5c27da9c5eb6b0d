#pragma once
// Small drawn icons, told apart by shape as well as colour: the marks of
// alarm lines (waiting, acknowledged, maintenance) and the tray's states.

#include <QIcon>

#include "alarm_handling/AlarmHandlingTexts.h"

namespace alarm_icons {

enum class LineMark { Waiting, Acknowledged, Maintenance };

QIcon lineMark(LineMark mark);
QIcon tray(alarm_handling::TrayState state);

}  // namespace alarm_icons
