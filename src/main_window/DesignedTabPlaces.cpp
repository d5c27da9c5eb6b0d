/*
 * Holds designed rectangles in twips and places each widget at its rectangle, shifted down by the
 * height of the tab strip. Every call starts from the constants, so repeated calls with other
 * heights do not add up.
 */
#include "main_window/DesignedTabPlaces.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <array>

#include "main_window/FittingLabel.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorWidgets.h"

namespace {
constexpr int kLabelRowY = 15, kLabelRowH = 180;
constexpr int kButtonRowY = 200, kButtonRowH = 345;
const QRect kLabel2(150, 300, 600, 240);
const QRect kLabel7(800, kLabelRowY, 3000, kLabelRowH);
// Indexed like the window's Command2 buttons; the empty rectangle at index 4 keeps the last entry
// at index 5.
const std::array<QRect, 6> kCommand2 = {QRect(800, kButtonRowY, 960, kButtonRowH),
                                        QRect(1805, kButtonRowY, 960, kButtonRowH),
                                        QRect(4105, kButtonRowY, 1110, kButtonRowH),
                                        QRect(5260, kButtonRowY, 720, kButtonRowH),
                                        QRect(),
                                        QRect(6070, kButtonRowY, 900, kButtonRowH)};
// Sits between entries 1 and 2 of kCommand2: it runs from 2810 to 4060, 45 twips clear of 2765 and
// 4105.
const QRect kTruncate(2810, kButtonRowY, 1250, kButtonRowH);
const QRect kTestCallLabel(6070, kLabelRowY, 2700, kLabelRowH);
const QRect kPhNumber(7015, kButtonRowY, 1350, kButtonRowH);
const QRect kNoRoute(8455, kButtonRowY, 1250, kButtonRowH);
const QRect kStatsButton(9750, kButtonRowY, 690, kButtonRowH);
// Spans kNoRoute and kStatsButton below it: 8455 + 1985 and 9750 + 690 both end at 10440.
const QRect kBoxClock(8455, kLabelRowY, 1985, kLabelRowH);
const QRect kLegend(10485, kLabelRowY, 1440, 530);
// "Alarms" tab.
const QRect kCommand1(100, 120, 1000, kButtonRowH);
const QRect kMaxCountLable(1200, 195, 1800, 210);
const QRect kMaxListCount(3060, 120, 700, kButtonRowH);

// Works on a copy: with a strip of 300, kCommand1 moves from y 120 to 420 and keeps its size.
QRect below(const QRect &r, int tabStrip) { return r.translated(0, tabStrip); }
}  // namespace

void designedtab::placeItems(MonitorMain &w, int t) {
  PlaceTwips(w.Label2, below(kLabel2, t));
  PlaceTwips(w.Label7, below(kLabel7, t));
  // The button array sets the bound, so kCommand2 needs at least as many entries; null buttons are
  // skipped.
  for (size_t i = 0; i < w.Command2.size(); ++i)
    if (w.Command2[i] != nullptr) PlaceTwips(w.Command2[i], below(kCommand2[i], t));
  PlaceTwips(w.Truncate, below(kTruncate, t));
  PlaceTwips(w.TestCallLabel, below(kTestCallLabel, t));
  PlaceTwips(w.PhNumber, below(kPhNumber, t));
  PlaceTwips(w.NoRoute, below(kNoRoute, t));
  PlaceTwips(w.StatsButton, below(kStatsButton, t));
  PlaceTwips(w.BoxClock, below(kBoxClock, t));
  PlaceTwips(w.Legend, below(kLegend, t));
  PlaceTwips(w.Command1, below(kCommand1, t));
  PlaceTwips(w.MaxCountLable, below(kMaxCountLable, t));
  PlaceTwips(w.MaxListCount, below(kMaxListCount, t));
}
