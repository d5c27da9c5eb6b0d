#pragma once
// The hidden access sequence that shows the "Reset Confi&guration" menu item
// for 30 seconds: a double-click on the "Trace" label arms it, double-clicks
// on `Label7` and `TestCallLabel` work the counter `HiddenSeq`, and a click
// on `Label3` opens the item when the counter holds the access value.
//
// Armed, then Label7, TestCallLabel, Label7, TestCallLabel: 3 -> 21 -> 26 ->
// 182 -> 187.

#include <QtGlobal>

class HiddenSequence {
 public:
  static constexpr qint16 kArming = 3;
  static constexpr qint16 kFactor = 7;
  static constexpr qint16 kStep = 5;
  static constexpr qint16 kAccess = 187;

  // Double-click on the "Trace" label. While the item is shown it hides it
  // (true: hide now); otherwise it arms the sequence.
  bool traceDoubleClicked(bool itemVisible);
  // Double-clicks on Label7 and TestCallLabel. A step that would leave the
  // 16-bit range breaks the sequence: the counter starts again from 0.
  void label7DoubleClicked();
  void testCallDoubleClicked();
  // Click on Label3: true when the counter holds the access value.
  bool label3Clicked() const { return HiddenSeq == kAccess; }
  // The item was hidden again.
  void reset() { HiddenSeq = 0; }

  qint16 HiddenSeq = 0;

 private:
  void set(int value);
};
