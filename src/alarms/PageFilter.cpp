/*
 * Judges a text in two steps: its type number is looked up in the number mask, and the outcome
 * picks which substring list has the final say.
 */
#include "alarms/PageFilter.h"

#include "app/Settings.h"
#include "platform/VbText.h"

PageMasks PageMasks::of(const Settings &settings) {
  return {settings.MailMask, settings.MailStrMask, settings.MailStrAllow};
}

std::optional<qint32> AlarmTypeNumber(QStringView Text) {
  const qsizetype hash = Text.indexOf(QLatin1Char('#'));
  if (hash < 0) return -1;
  const auto n = vb::toInt16(vb::valNoBlanks(Text.mid(hash + 1)));
  if (!n) return std::nullopt;
  return *n;
}

namespace {

// Entries between ";" as they are; an empty entry occurs in every text.
bool anyEntryOccurs(const QString &list, QStringView Text) {
  // Splitting an empty string yields one empty entry, which would match every text.
  if (list.isEmpty()) return false;
  for (const QStringView entry : QStringView(list).split(QLatin1Char(';')))
    if (Text.contains(entry)) return true;
  return false;
}

}  // namespace

std::optional<bool> AlarmMasked(QStringView Text, const PageMasks &masks) {
  const auto n = AlarmTypeNumber(Text);
  if (!n) return std::nullopt;
  // A text without "#" has number -1 and counts as masked, so only MailStrAllow can let it
  // through.
  const bool numberMasked =
      *n < 0 || masks.MailMask.contains(QLatin1Char('*') + QString::number(*n));
  if (numberMasked) return !anyEntryOccurs(masks.MailStrAllow, Text);
  return anyEntryOccurs(masks.MailStrMask, Text);
}
