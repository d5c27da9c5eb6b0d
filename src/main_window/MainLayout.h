#pragma once
// Resize rules of the main window, in twips (1/1440 inch). Pure logic: the
// window converts pixels to twips, calls MainLayout and applies the result.

#include <QRect>
#include <QSize>

// The items that follow the window's size. SSTab1 is placed in the window's
// client area; the other four are placed relative to SSTab1 (its tab strip
// included).
struct MainLayoutItems {
  QRect SSTab1;
  QRect CallText;
  QRect LastAlarm;
  QRect Picture1;
  QRect AlarmsList;

  bool operator==(const MainLayoutItems &) const = default;
};

// Designed geometry before the first resize.
MainLayoutItems DesignedMainLayout();

// Applies the five resize steps to current for a client area of client and a
// tab strip of tabStripHeight, all in twips:
//  1. SSTab1 fills the width, top 500, height = client height - 400;
//  2. CallText: top = SSTab1 height - 2 * CallText height - 200, width = SSTab1 width - 600;
//  3. LastAlarm: top = SSTab1 height - CallText height - 150, width = SSTab1 width - 600;
//  4. Picture1: (100, T + 560), width = SSTab1 width - 500, height = CallText top - T - 600;
//  5. AlarmsList: width = SSTab1 width - 500, height = SSTab1 height - T - 750.
// A step whose result has a negative width or height is skipped as a whole and
// leaves its item as it was; later steps work from whatever the earlier ones
// left. Everything not named above keeps its value.
MainLayoutItems MainLayout(const MainLayoutItems &current, QSize client, int tabStripHeight);
