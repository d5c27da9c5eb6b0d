#pragma once
// The look of the call detail lines, drawn faster: a line's panel (its
// background and frame) is drawn once per size, colours and state into a
// picture that already holds what lies beneath the line, and copied from
// there on every paint. The panel may lie anywhere within the widget, whose
// own background is not painted (the window's shows beneath it). The pixels are exactly those the application's style
// draws, because the picture is painted by that style onto the same colour
// the window fills in beneath the line; the text is drawn as before.
//
// A flood repaints every line of every open call detail window once per
// frame; the style's frame with its rounded corners was most of that cost.
// Anything the picture cannot stand for exactly (a focused line, a window
// background that is not one colour, a scaled painter or screen) is drawn
// by the application's style as it is.

#include <QHash>
#include <QImage>
#include <QPalette>
#include <QProxyStyle>
#include <array>

class LinePanelStyle final : public QProxyStyle {
 public:
  // Pictures kept at most; more distinct looks than this start over.
  static constexpr int kMaxPictures = 16;

  LinePanelStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

  // Panels drawn into a new picture so far (the rest were copied).
  qint64 picturesDrawn() const { return picturesDrawn_; }

 private:
  // Everything the panel's pixels follow from.
  struct Look {
    QSize size;
    std::array<QRgb, QPalette::NColorRoles> colours{};  // of the option's colour group
    QRgb backdrop = 0;
    int state = 0, lineWidth = 0, format = 0;
    bool operator==(const Look &) const = default;
  };
  friend size_t qHash(const Look &look, size_t seed) {
    seed = qHashRange(look.colours.begin(), look.colours.end(), seed);
    return qHashMulti(seed, look.size.width(), look.size.height(), look.backdrop, look.state,
                      look.lineWidth, look.format);
  }

  mutable QHash<Look, QImage> pictures_;
  mutable qint64 picturesDrawn_ = 0;
};
