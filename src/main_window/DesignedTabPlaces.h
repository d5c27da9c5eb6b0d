#pragma once
// The items of the "Channel Status" and "Alarms" tabs that keep their
// designed place relative to the tab control, with y measured from the
// bottom of the tab strip (the resize rules place the rest).

class MonitorMain;

namespace designedtab {
// The alarm list's top below the tab strip, in twips.
constexpr int kAlarmsListY = 550;

// Places those items below a tab strip tabStripTwips high.
void placeItems(MonitorMain &window, int tabStripTwips);
}  // namespace designedtab
