/*
 * Edits the operator aids' stored choices through one check box per aid and a spin box for the
 * seconds. A change by the operator goes straight from the widget's signal into the preferences,
 * so there is nothing to apply or cancel. In the other direction, the preferences' changed signal
 * runs refresh(), which reads the stored values back into the widgets. The dialog keeps a
 * reference to the preferences, which must therefore outlive it.
 */
#include "operator_aids/AidsPreferencesDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "operator_aids/AidsChoices.h"
#include "preferences/Preferences.h"

AidsPreferencesDialog::AidsPreferencesDialog(Preferences &preferences, QWidget *parent)
    : QDialog(parent),
      preferences_(preferences),
      freshness_(new QCheckBox(QStringLiteral("&Connection and freshness: status bar, dimmed "
                                              "panel when no data arrives"),
                               this)),
      confirm_(new QCheckBox(
          QStringLiteral("Confirm &actions: ask before busy-out, return to service, test call "
                         "and close; privileged banner"),
          this)),
      legend_(new QCheckBox(QStringLiteral("Colour &legend and span label colours"), this)),
      timesAndKeys_(new QCheckBox(
          QStringLiteral(
              "&Times and keys: alarm and debug times to the second, unique access keys"),
          this)),
      stateFirst_(new QCheckBox(QStringLiteral("&State first palette: cells filled with their "
                                               "state colour, groups as a thin border"),
                                this)),
      windows_(new QCheckBox(QStringLiteral("&Windows: a grid that grows with its window, child "
                                            "windows cascaded and on the screen"),
                             this)),
      seconds_(new QSpinBox(this)) {
  setObjectName(QStringLiteral("AidsPreferences"));
  setWindowTitle(QStringLiteral("Operator aids"));
  freshness_->setObjectName(QStringLiteral("aidsFreshness"));
  confirm_->setObjectName(QStringLiteral("aidsConfirm"));
  legend_->setObjectName(QStringLiteral("aidsLegend"));
  timesAndKeys_->setObjectName(QStringLiteral("aidsTimesAndKeys"));
  stateFirst_->setObjectName(QStringLiteral("aidsStateFirst"));
  windows_->setObjectName(QStringLiteral("aidsWindows"));
  seconds_->setObjectName(QStringLiteral("aidsFreshnessSeconds"));
  // Set before valueChanged is connected below: a new spin box holds 0, and raising its minimum to
  // 2 changes that value, which would otherwise be saved over the stored seconds.
  seconds_->setRange(AidsChoices::kMinFreshnessSeconds, AidsChoices::kMaxFreshnessSeconds);
  seconds_->setSuffix(QStringLiteral(" s"));

  auto *note =
      new QLabel(QStringLiteral("These apply while View → Operator aids is checked."), this);
  auto *form = new QFormLayout;
  // The row's label makes the spin box its buddy, so the "&D" key moves the focus there; a new
  // caption needs a letter that none of the check boxes uses.
  form->addRow(QStringLiteral("&Dim the panel after"), seconds_);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  auto *column = new QVBoxLayout(this);
  column->addWidget(note);
  column->addWidget(freshness_);
  column->addLayout(form);
  column->addWidget(confirm_);
  column->addWidget(legend_);
  column->addWidget(timesAndKeys_);
  column->addWidget(windows_);
  column->addWidget(stateFirst_);
  column->addWidget(buttons);

  // The inner lambda holds its own copy of the key, because it runs long after this constructor
  // has returned. With the dialog as context, the connection ends when the dialog is destroyed.
  auto save = [this](QCheckBox *box, const QString &key) {
    connect(box, &QCheckBox::toggled, this,
            [this, key](bool on) { preferences_.setValue(key, on); });
  };
  save(freshness_, AidsChoices::kFreshness);
  save(confirm_, AidsChoices::kConfirm);
  save(legend_, AidsChoices::kLegend);
  save(timesAndKeys_, AidsChoices::kTimesAndKeys);
  save(stateFirst_, AidsChoices::kStateFirst);
  save(windows_, AidsChoices::kWindows);
  // Fires while the operator types, not just at the end: entering 120 saves 12 and then 120, while
  // the first digit, 1, is below the minimum and is not reported.
  connect(seconds_, &QSpinBox::valueChanged, this,
          [this](int s) { preferences_.setValue(AidsChoices::kFreshnessSeconds, s); });
  // The Close button has the reject role, so it arrives as rejected. Hiding keeps the dialog and
  // its connections alive, and it goes on following the preferences until it is shown again.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
  connect(&preferences_, &Preferences::changed, this, &AidsPreferencesDialog::refresh);
  refresh();
}

// Applies the same test to each key as AidsChoices::read() but does not look at kOn, so the
// operator sees and can set the individual choices even while the aids as a whole are off.
void AidsPreferencesDialog::refresh() {
  const QSignalBlocker b1(freshness_), b2(confirm_), b3(legend_), b4(timesAndKeys_), b5(seconds_);
  freshness_->setChecked(AidsChoices::wanted(preferences_, AidsChoices::kFreshness));
  confirm_->setChecked(AidsChoices::wanted(preferences_, AidsChoices::kConfirm));
  legend_->setChecked(AidsChoices::wanted(preferences_, AidsChoices::kLegend));
  timesAndKeys_->setChecked(AidsChoices::wanted(preferences_, AidsChoices::kTimesAndKeys));
  // Uses isOn() rather than wanted(), as read() does, because this palette has to be chosen
  // explicitly; the two places must agree or the box would show something other than what is in
  // force.
  stateFirst_->setChecked(preferences_.isOn(AidsChoices::kStateFirst));
  windows_->setChecked(AidsChoices::wanted(preferences_, AidsChoices::kWindows));
  seconds_->setValue(
      preferences_.number(AidsChoices::kFreshnessSeconds, AidsChoices::kDefaultFreshnessSeconds,
                          AidsChoices::kMinFreshnessSeconds, AidsChoices::kMaxFreshnessSeconds));
}
