#pragma once
// What a span label's status text says about its span: the relay's span
// status is three characters after "Span N " ("up ", "LOS", ...). Loss of
// signal or a span that is down shows red, an alarm amber.

#include <QString>
#include <optional>

#include "platform/Colour.h"

enum class SpanCondition { Normal, Loss, Alarm };

// The condition of a span label's caption ("Span 4 LOS", "Span &1 dwn").
SpanCondition spanCondition(const QString &caption);

// The text colour that shows a condition; nothing for a normal span.
std::optional<Colour> spanConditionColour(SpanCondition condition);
