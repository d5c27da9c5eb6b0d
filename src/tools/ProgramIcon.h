#pragma once
// The program's icon: the same picture the desktop's menu shows, drawn from
// the SVG built into the program at the sizes window managers and docks ask
// for.

#include <QIcon>

// Null only when the built-in picture cannot be drawn.
QIcon ProgramIcon();
