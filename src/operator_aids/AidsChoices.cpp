/*
 * Turns the stored preferences into the set of aids in force. read() starts from the all-off
 * defaults and returns them untouched unless the master key is on; wanted() decides the aids that
 * are on unless turned off.
 */
#include "operator_aids/AidsChoices.h"

#include "preferences/Preferences.h"

bool AidsChoices::wanted(const Preferences &preferences, const QString &key) {
  // Read back from the file a value is text; only an explicit "off" counts.
  const QString text = preferences.value(key).toString().trimmed().toLower();
  // " False " is off after trimming and lower-casing, but "no" counts as on.
  return text != QLatin1String("false") && text != QLatin1String("0");
}

AidsChoices AidsChoices::read(const Preferences &p) {
  AidsChoices c;
  if (!p.isOn(kOn)) return c;
  c.freshness = wanted(p, kFreshness);
  c.confirm = wanted(p, kConfirm);
  c.legend = wanted(p, kLegend);
  c.timesAndKeys = wanted(p, kTimesAndKeys);
  c.windows = wanted(p, kWindows);
  c.stateFirst = p.isOn(kStateFirst);
  c.freshnessSeconds = p.number(kFreshnessSeconds, kDefaultFreshnessSeconds, kMinFreshnessSeconds,
                                kMaxFreshnessSeconds);
  return c;
}
