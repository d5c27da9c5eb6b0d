#pragma once
// Which operator aids are in force. "aids/on" switches them all on together
// (the "Operator aids" item of the View menu); each aid can then be turned
// off on its own in the aids' preferences dialog. Everything is off until
// the operator turns it on: the classic console stays as it is.

#include <QString>

class Preferences;

struct AidsChoices {
  // Keys in lookout.conf.
  static inline const QString kOn = QStringLiteral("aids/on");
  static inline const QString kFreshness = QStringLiteral("aids/freshness");
  static inline const QString kConfirm = QStringLiteral("aids/confirm");
  static inline const QString kLegend = QStringLiteral("aids/legend");
  static inline const QString kTimesAndKeys = QStringLiteral("aids/timesAndKeys");
  static inline const QString kStateFirst = QStringLiteral("aids/stateFirst");
  static inline const QString kWindows = QStringLiteral("aids/windows");
  static inline const QString kFreshnessSeconds = QStringLiteral("aids/freshnessSeconds");

  static constexpr int kDefaultFreshnessSeconds = 15;
  static constexpr int kMinFreshnessSeconds = 2;
  static constexpr int kMaxFreshnessSeconds = 3600;

  // Status bar, dimmed panel with its banner, "—" for values never received.
  bool freshness = false;
  // Questions before busy-out, return to service, test call and close; the
  // privileged banner; a refused password said in words.
  bool confirm = false;
  // The colour legend behind the status bar's button; span labels in
  // their span's condition colour; column numbers above the grid.
  bool legend = false;
  // Alarm and debug lines' times to the second (the date in an alarm
  // line's tool tip); unique access keys.
  bool timesAndKeys = false;
  // Windows that grow: the main window's first size fitted to its screen,
  // the channel grid scaled with its panel, summary graphs widened, child
  // windows cascaded, kept on the screen and reopened where they were left,
  // call detail windows tall enough for all 31 lines.
  bool windows = false;
  // The "state first" palette: a choice of its own, off until chosen even
  // while the aids are on.
  bool stateFirst = false;
  int freshnessSeconds = kDefaultFreshnessSeconds;

  bool any() const {
    return freshness || confirm || legend || timesAndKeys || windows || stateFirst;
  }

  // The choices as the preferences hold them now.
  static AidsChoices read(const Preferences &preferences);
  // Whether one aid (one of the keys above) is wanted when aids are on: an
  // aid nobody turned off is on.
  static bool wanted(const Preferences &preferences, const QString &key);

  bool operator==(const AidsChoices &) const = default;
};
