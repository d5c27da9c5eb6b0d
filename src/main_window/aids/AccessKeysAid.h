#pragma once
// Unique access keys: no two items of a menu, and no two of the window's
// menu titles and buttons, share an Alt key. The classic captions come back
// when the aid is switched off.

#include <QHash>
#include <QObject>
#include <utility>

#include "operator_aids/AidsChoices.h"

class MonitorMain;
class QMenu;
class StatusBarAid;

class AccessKeysAid : public QObject {
  Q_OBJECT

 public:
  AccessKeysAid(MonitorMain &window, const AidsChoices &choices, const StatusBarAid &bar);

  void apply();

 private:
  void uniqueKeys(bool on);
  void uniqueKeysIn(QMenu *menu);
  void setCaption(QObject *item, const QString &caption);

  MonitorMain &w_;
  const AidsChoices &choices_;
  const StatusBarAid &bar_;
  // Captions the aid changed: the classic one and the one set.
  QHash<QObject *, std::pair<QString, QString>> captions_;
};
