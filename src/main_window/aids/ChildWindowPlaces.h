#pragma once
// Child windows of the main window: cascaded when first shown, kept on
// their screen, and opened again where the operator left them on that
// screen (the place is saved once a moved window has rested).

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "operator_aids/AidsChoices.h"

class MonitorMain;
class QWidget;

class ChildWindowPlaces : public QObject {
  Q_OBJECT

 public:
  ChildWindowPlaces(MonitorMain &window, const AidsChoices &choices);

  void apply();
  // Saves the places of the windows moved since the last save. Saving
  // writes the preferences, which the aids follow: the owner calls it
  // while every aid still stands, before they go.
  void save();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  bool isChildWindow(const QObject *o) const;
  void place(QWidget *child);
  QString placeKeyFor(const QWidget *child) const;

  MonitorMain &w_;
  const AidsChoices &choices_;
  // Child windows placed, and those whose place is to be saved.
  QList<QPointer<QWidget>> placed_;
  QList<QPointer<QWidget>> moved_;
  QTimer saveTimer_;
};
