#pragma once
// The page filter: whether an alarm text is masked (no melody, no page).
// A mask of alarm type numbers ("*4*14*") and two ";"-separated substring
// lists: MailStrMask masks texts whose number is not masked, MailStrAllow
// lets through texts whose number is masked.

#include <QString>
#include <QStringView>
#include <optional>

struct Settings;

struct PageMasks {
  QString MailMask;
  QString MailStrMask;
  QString MailStrAllow;

  static PageMasks of(const Settings &settings);
};

// The type number of a text: the numeric value (blanks removed) after its
// first "#", rounded half to even; -1 without "#"; nothing when it does not
// fit 16 bits.
std::optional<qint32> AlarmTypeNumber(QStringView Text);

// True when Text is masked; nothing when it cannot be judged (a type number
// above the 16-bit range).
std::optional<bool> AlarmMasked(QStringView Text, const PageMasks &masks);
