#pragma once
// The aids' two items at the foot of the View menu: "Operator aids", which
// switches them all on and off, and the item that opens their settings.

#include <QObject>
#include <QPointer>

class AidsPreferencesDialog;
class MonitorMain;
class QAction;

class AidsMenuItems : public QObject {
  Q_OBJECT

 public:
  explicit AidsMenuItems(MonitorMain &window);

  // The switch's tick as the preferences have it, without writing them back.
  void showOn(bool on);

  QAction *onItem() const { return onItem_; }
  QAction *settingsItem() const { return settingsItem_; }
  AidsPreferencesDialog *dialog() const;

 private:
  MonitorMain &w_;
  QAction *onItem_ = nullptr;
  QAction *settingsItem_ = nullptr;
  QPointer<AidsPreferencesDialog> dialog_;
};
