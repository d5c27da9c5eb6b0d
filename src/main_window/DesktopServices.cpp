#include "main_window/DesktopServices.h"

#include "platform/Yield.h"

DesktopServices::DesktopServices(Preferences &preferences, const QString &computerName)
    : services_{clock_, [](int ms) { Yield(ms); }, processControl_, preferences, computerName} {}
