#pragma once

// The operator's choices for what this monitor offers beyond the classic
// console: alarm handling, operator aids, metrics. They live in a file of
// their own, lookout.conf under the XDG config folder, and never in
// overseer.ini. A choice nobody made reads as its default, and every
// feature's default is off.
//
// Keys are grouped by the subsystem that owns them ("alarms/...",
// "aids/...", "metrics/..."). Features read their choices when wired and
// again on changed(); a file opened later announces every key at once.

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

class Preferences : public QObject {
  Q_OBJECT

 public:
  // Kept in memory only, nothing read or written: every choice at its
  // default until set. What tests and a monitor without a file get.
  explicit Preferences(QObject *parent = nullptr);
  ~Preferences() override;

  // $XDG_CONFIG_HOME/lookout/lookout.conf (~/.config when unset).
  static QString defaultPath();

  // From now on choices are read from and saved to the file at path (made
  // when a choice is first saved). Choices set in memory before are
  // dropped. Emits changed with an empty key.
  void useFile(const QString &path);
  // The file in use, empty when kept in memory.
  QString path() const;

  QVariant value(const QString &key, const QVariant &fallback = {}) const;
  // A switch: false unless turned on.
  bool isOn(const QString &key) const;
  // An integer within [low, high]; fallback when unset or not a number in
  // range (the file may have been edited by hand).
  int number(const QString &key, int fallback, int low, int high) const;

  // Saves at once (when a file is in use) and emits changed(key) when the
  // value differs from what was there.
  void setValue(const QString &key, const QVariant &value);

  // The file could not be written at the last save (read-only folder, full
  // disk): the choice holds for this run only.
  bool lastSaveFailed() const { return lastSaveFailed_; }

 signals:
  // key is the one that changed; empty when every key may have.
  void changed(const QString &key);

 private:
  std::unique_ptr<QSettings> file_;
  QHash<QString, QVariant> memory_;
  bool lastSaveFailed_ = false;
};
