/*
 * Counts double-clicks in int arithmetic, so that set() sees the true result before it is narrowed
 * to 16 bits.
 */
#include "tools/HiddenSequence.h"

#include <limits>

bool HiddenSequence::traceDoubleClicked(bool itemVisible) {
  if (itemVisible) {
    HiddenSeq = 0;
    return true;
  }
  HiddenSeq = kArming;
  return false;
}

void HiddenSequence::label7DoubleClicked() { set(int(HiddenSeq) * kFactor); }
void HiddenSequence::testCallDoubleClicked() { set(int(HiddenSeq) + kStep); }

void HiddenSequence::set(int value) {
  // From 4682 a step of times 7 gives 32774, past 32767, so the counter becomes 0.
  const bool fits =
      value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
  HiddenSeq = fits ? static_cast<qint16>(value) : qint16(0);
}
