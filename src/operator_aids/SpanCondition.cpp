/*
 * Sorts a span label's caption into a condition by looking its status up in two fixed lists, and
 * gives the text colour for a condition. A status found in neither list counts as normal.
 */
#include "operator_aids/SpanCondition.h"

#include <QStringList>

SpanCondition spanCondition(const QString &caption) {
  // "Span", the number, then the status.
  const QStringList words = caption.simplified().split(QLatin1Char(' '));
  // A caption such as "Span 4" carries no status.
  if (words.size() < 3) return SpanCondition::Normal;
  // Everything after the second word is compared as one text, without regard to case: "Span 4 LOS"
  // gives "los" and matches, while "Span 4 LOS x" gives "los x" and does not.
  const QString status = words.mid(2).join(QLatin1Char(' ')).toLower();
  static const QStringList loss = {QStringLiteral("los"), QStringLiteral("dwn"),
                                   QStringLiteral("down"), QStringLiteral("lof"),
                                   QStringLiteral("oos")};
  static const QStringList alarm = {QStringLiteral("ais"), QStringLiteral("rai"),
                                    QStringLiteral("yel"), QStringLiteral("alm"),
                                    QStringLiteral("err")};
  if (loss.contains(status)) return SpanCondition::Loss;
  if (alarm.contains(status)) return SpanCondition::Alarm;
  return SpanCondition::Normal;
}

std::optional<Colour> spanConditionColour(SpanCondition condition) {
  switch (condition) {
    case SpanCondition::Loss:
      return Colour::fromRgb(0xD00000);
    case SpanCondition::Alarm:
      return Colour::fromRgb(0xC07000);
    case SpanCondition::Normal:
      break;
  }
  return std::nullopt;
}
