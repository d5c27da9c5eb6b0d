#pragma once
// One colour type for the whole monitor. Colours are written 0xRRGGBB; the
// "value" of a colour, on which some formulas work, is blue * 65536 +
// green * 256 + red.

#include <QtGlobal>

struct Colour {
  quint32 rgb = 0;  // 0xRRGGBB

  static constexpr Colour fromRgb(quint32 rgb) { return Colour{rgb & 0xFFFFFFu}; }
  static constexpr Colour fromValue(qint64 v) {
    const auto r = static_cast<quint32>(v & 0xFF);
    const auto g = static_cast<quint32>((v >> 8) & 0xFF);
    const auto b = static_cast<quint32>((v >> 16) & 0xFF);
    return Colour{(r << 16) | (g << 8) | b};
  }
  constexpr int red() const { return static_cast<int>((rgb >> 16) & 0xFF); }
  constexpr int green() const { return static_cast<int>((rgb >> 8) & 0xFF); }
  constexpr int blue() const { return static_cast<int>(rgb & 0xFF); }
  constexpr qint64 value() const { return blue() * 65536LL + green() * 256LL + red(); }
  constexpr bool operator==(const Colour &) const = default;
};

namespace colours {
inline constexpr Colour Black = Colour::fromRgb(0x000000);
inline constexpr Colour White = Colour::fromRgb(0xFFFFFF);
inline constexpr Colour Red = Colour::fromRgb(0xFF0000);
inline constexpr Colour Green = Colour::fromRgb(0x00FF00);
inline constexpr Colour Blue = Colour::fromRgb(0x0000FF);
inline constexpr Colour Yellow = Colour::fromRgb(0xFFFF00);
inline constexpr Colour Grey = Colour::fromRgb(0x808080);
inline constexpr Colour LightGrey = Colour::fromRgb(0xC0C0C0);
}  // namespace colours
