#pragma once
// The main window's menu bar: Actions, Options, View and Help with their
// items, each named as the subsystems that wire them know it. The items of
// "&Group Colors" are added by the session's group colour menu.

class MonitorMain;

// Fills the window's menu bar and its menu members.
void BuildMonitorMenus(MonitorMain &window);
