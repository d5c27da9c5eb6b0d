#pragma once
// What the filter box over the alarm list asks of a line: whether it holds
// the typed text (case-insensitive, anywhere in the line), and the count
// shown beside the box, "12 of 3,400". An empty filter takes every line.

#include <QString>

class AlarmFilter {
 public:
  void setText(const QString &text) { text_ = text; }
  const QString &text() const { return text_; }
  bool active() const { return !text_.isEmpty(); }
  bool takes(const QString &line) const;

  // "12 of 3,400": the lines shown and all the lines, in thousands.
  static QString countText(int shown, int total);

 private:
  QString text_;
};
