/*
 * Adds a checkable switch and a settings item to the View menu. Choosing the switch writes the
 * preference, and showOn() brings the tick in line with what the preferences hold.
 */
#include "main_window/aids/AidsMenuItems.h"

#include <QAction>
#include <QMenu>

#include "main_window/MonitorMain.h"
#include "operator_aids/AidsChoices.h"
#include "operator_aids/AidsPreferencesDialog.h"
#include "preferences/Preferences.h"

AidsMenuItems::AidsMenuItems(MonitorMain &window) : w_(window) {
  Preferences &prefs = w_.preferences();
  w_.View->addSeparator();
  onItem_ = w_.View->addAction(QStringLiteral("&Operator aids"));
  onItem_->setObjectName(QStringLiteral("OperatorAids"));
  onItem_->setCheckable(true);
  settingsItem_ = w_.View->addAction(QStringLiteral("Operator aids se&ttings…"));
  settingsItem_->setObjectName(QStringLiteral("OperatorAidsSettings"));
  // triggered follows the operator's choice and not setChecked(), so showOn() cannot write the
  // preference.
  connect(onItem_, &QAction::triggered, this,
          [&prefs](bool on) { prefs.setValue(AidsChoices::kOn, on); });
  connect(settingsItem_, &QAction::triggered, this, [this] {
    // The QPointer turns null if the dialog is destroyed, and the next use makes a new one.
    if (!dialog_) dialog_ = new AidsPreferencesDialog(w_.preferences(), &w_);
    dialog_->show();
    dialog_->raise();
  });
}

void AidsMenuItems::showOn(bool on) {
  const QSignalBlocker block(onItem_);
  onItem_->setChecked(on);
}

AidsPreferencesDialog *AidsMenuItems::dialog() const { return dialog_; }
