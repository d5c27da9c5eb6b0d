#pragma once
// Colour rules of the channel cells: the state box colour of a state code, the
// group square colour of a peer id, and the text and border colours chosen
// for contrast. Pure functions; the widgets only apply their results.

#include <QtGlobal>

#include "platform/Colour.h"

// Background and text colour of a text item (a label or a text line).
struct TextColours {
  Colour back;
  Colour text;
  constexpr bool operator==(const TextColours &) const = default;
};

// Colour of a state box: only the low byte of the code counts, with bit
// value 8 (the direction) cleared.
Colour StateColor(qint16 code);

// White text on backgrounds whose green component is 128 or less, else black.
Colour ContrastTextColor(Colour c);

// Colour of a group square. Three sine waves of the peer id aim at blue,
// green and red; their sum is used with carries between the bytes, so
// neighbouring ids get clearly different colours. `groupColor` spreads the
// ids along the waves; a set `phase` shifts them for incoming calls.
Colour PeerColor(qint32 peerId, qint16 phase, double groupColor);

// Highlight border of a hovered group square: black on light colours, white
// on dark ones.
Colour GetBorderColor(Colour c);

// Colours of a text item that shows a channel: the given background, with
// white text on the three idle colours (black, red, blue) and black otherwise.
TextColours TextSetColor(Colour c);
