/*
 * Computes the colours of the cells: fixed ones for state codes, a sine-based one for peer ids,
 * and readable text and border colours to go with them. The functions keep no state, so equal
 * input gives an equal colour.
 */
#include "gateway_view/Colours.h"

#include <cmath>

#include "platform/VbText.h"

Colour StateColor(qint16 code) {
  // The mask removes the direction bit: 10 and 2 are both green.
  switch (code & 0xF7) {
    case 0:
      return Colour::fromRgb(0x000000);
    case 1:
      return Colour::fromRgb(0xFF0000);
    case 2:
      return Colour::fromRgb(0x00FF00);
    case 3:
      return Colour::fromRgb(0xFFFF00);
    case 4:
      return Colour::fromRgb(0x0000FF);
    case 5:
      return Colour::fromRgb(0xCCCCCC);
    case 6:
      return Colour::fromRgb(0x00FFFF);
    case 7:
      return Colour::fromRgb(0xFFFFFF);
    case 21:
      return Colour::fromRgb(0xFF00FF);
    case 22:
      return Colour::fromRgb(0x00CC00);
    default:
      return Colour::fromRgb(0x000000);
  }
}

Colour ContrastTextColor(Colour c) { return c.green() <= 128 ? colours::White : colours::Black; }

Colour PeerColor(qint32 peerId, qint16 phase, double groupColor) {
  const double g = groupColor;
  const double p = phase != 0 ? 0.15 : 0.0;
  const double base = g * (static_cast<double>(peerId) + g * 2.0) / 3.0;
  // A term that cannot be a 32-bit whole number (a non-finite spread) adds
  // nothing; the other terms still count.
  auto term = [](double x) -> qint64 { return vb::toInt32(x).value_or(0); };
  // With groupColor 0 every peer gets 0x280000 + 12773 + 59 = 0x283220. The first term is at most
  // 0x500000, and its lower bits run into the two lower bytes.
  const qint64 t1 = term((std::sin(base + p) + 1.0) / 4.0 * 10485760.0);
  const qint64 t2 = term((std::sin((base + 0.25) + p) + 1.0) / 4.0 * 40960.0);
  const qint64 t3 = term((std::sin((base + 0.5) + p) + 1.0) / 4.0 * 160.0);
  return Colour::fromValue(t1 + t2 + t3);
}

Colour GetBorderColor(Colour c) {
  const qint64 v = c.value();
  int score = 0;
  if (v / 65536 > 128) score += 1;
  if (c.green() > 192) score += 2;
  if (c.red() > 128) score += 1;
  // Bright green alone demands black; red and blue only do so together.
  return score <= 1 ? colours::White : colours::Black;
}

TextColours TextSetColor(Colour c) {
  // Matches exact colours, not brightness: magenta gets black text here but white from
  // ContrastTextColor().
  const bool idleColour = c == colours::Black || c == colours::Red || c == colours::Blue;
  return TextColours{c, idleColour ? colours::White : colours::Black};
}
