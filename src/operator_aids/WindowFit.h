#pragma once
// Sizes and places for windows that grow: how far the channel grid is
// scaled in a panel of a given size, the main window's first size on a
// screen, where a child window opens (its remembered place or the next
// step of a cascade) and how it is kept wholly on the screen. Pure logic:
// the wiring reads the screens and the preferences and moves the windows.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

namespace windowfit {

// The grid is never drawn smaller than designed nor beyond this.
constexpr double kMaxScale = 4.0;
// Scales go in steps of 1/kScaleSteps, so that a small resize does not
// make new fonts.
constexpr int kScaleSteps = 20;
// Spans whose rows the grid is sized for.
constexpr int kFittedSpans = 16;
// Part of the screen's free area the main window's first size may take.
constexpr double kScreenShare = 0.9;
// The offset from one cascaded window to the next, pixels.
constexpr int kCascadeStep = 30;

// Twips a grid of kFittedSpans spans of 31 DS0s needs with its span labels,
// from the panel's top-left corner, for a grid whose first cell is at
// (cellOriginX, cellOriginY).
QSize fittedGridTwips(int cellOriginX, int cellOriginY);

// The scale at which a grid of `grid` pixels (at scale 1) fits a panel of
// `panel` pixels: the smaller of the two ratios, down to a step, within
// [1, kMaxScale].
double gridScale(QSize panel, QSize grid);

// The main window's first size: the designed size grown by what the grid
// grows at one scale for width and height, the largest such scale whose
// window (with a frame of `frame` pixels more) takes no more than
// kScreenShare of the screen's free area; never below the designed size
// unless the screen is smaller, and then the free area less the frame.
QSize firstSize(QSize designed, QSize grid, QRect available, QSize frame);

// The frame moved, as little as it takes, to lie wholly within available;
// one larger than the area keeps to its top-left corner.
QRect clampToScreen(const QRect &frame, const QRect &available);

// Where a child window opens: at its remembered place, if any, else a step
// down and to the right of the main window's corner; then a step further
// for as long as another open child window has its corner there, starting
// again from the area's top-left corner where the cascade leaves the area;
// in the end clamped to the area.
QPoint openingPlace(const std::optional<QPoint> &remembered, QPoint mainCorner, QSize frame,
                    const std::vector<QPoint> &openCorners, const QRect &available);

// The preference key a window's place on a screen is kept under.
QString placeKey(const QString &window, const QString &screenName, QSize screenSize);
// A place as the preferences keep it ("x,y") and back.
QString placeText(QPoint p);
std::optional<QPoint> placeFromText(const QString &text);

}  // namespace windowfit
