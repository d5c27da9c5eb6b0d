#pragma once
// The operator aids' preferences: each aid on or off on its own, and the
// seconds without data after which the channel panel dims. Every change is
// saved at once to the preferences it edits.

#include <QDialog>

class Preferences;
class QCheckBox;
class QSpinBox;

class AidsPreferencesDialog : public QDialog {
  Q_OBJECT

 public:
  AidsPreferencesDialog(Preferences &preferences, QWidget *parent = nullptr);

  // Shows what the preferences hold now.
  void refresh();

  QCheckBox *freshness() const { return freshness_; }
  QCheckBox *confirm() const { return confirm_; }
  QCheckBox *legend() const { return legend_; }
  QCheckBox *timesAndKeys() const { return timesAndKeys_; }
  QCheckBox *stateFirst() const { return stateFirst_; }
  QCheckBox *windows() const { return windows_; }
  QSpinBox *seconds() const { return seconds_; }

 private:
  Preferences &preferences_;
  QCheckBox *freshness_;
  QCheckBox *confirm_;
  QCheckBox *legend_;
  QCheckBox *timesAndKeys_;
  QCheckBox *stateFirst_;
  QCheckBox *windows_;
  QSpinBox *seconds_;
};
