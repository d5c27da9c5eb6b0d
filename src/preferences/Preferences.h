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
//
// The file is read when taken into use, and at each change read again and
// written whole with this run's changes on top (what was edited by hand
// meanwhile stays), beside the old one, which it replaces only when
// complete. What
// is at the path must be a regular file of at most
// prefsfile::kMaxFileBytes: anything else (a FIFO, a folder, a file grown
// out of all measure) is neither read nor written, and the choices are kept
// in memory for the run.
//
// One object serves the whole process, relay sessions in threads of their
// own included: every call may come from any thread (a lock guards the
// values), and changed() and saveFailed() are sent from the thread that made
// the change, after the lock is let go, so a receiver in another thread gets
// them queued into its own.

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

#include "preferences/PreferencesFile.h"

class Preferences : public QObject {
  Q_OBJECT

 public:
  // Kept in memory only, nothing read or written: every choice at its
  // default until set. What tests and a monitor without a file get.
  explicit Preferences(QObject *parent = nullptr);
  ~Preferences() override;

  // $XDG_CONFIG_HOME/lookout/lookout.conf (~/.config when unset).
  static QString defaultPath();

  // From now on choices are read from and saved to the file at path (made,
  // with its folder, when a choice is first saved). Choices set in memory
  // before are dropped. When the file cannot be used every choice is at its
  // default, kept in memory, and fileProblem() says why. Emits changed with
  // an empty key.
  void useFile(const QString &path);
  // The file in use, empty when kept in memory.
  QString path() const;
  // Why the file given to useFile() is not used; empty when it is.
  QString fileProblem() const;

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
  // disk): the choice holds for this run only. saveError() says why.
  bool lastSaveFailed() const;
  QString saveError() const;

 signals:
  // key is the one that changed; empty when every key may have.
  void changed(const QString &key);
  // A save failed after the one before it did not (or was the first).
  void saveFailed(const QString &why);

 private:
  QVariant valueLocked(const QString &key, const QVariant &fallback) const;
  // Writes the file; the reason when the save failed after one that did not.
  std::optional<QString> saveLocked();

  mutable QMutex mutex_;

  QString path_;
  prefsfile::Values stored_;  // the file's values, when one is in use
  // The keys this run set, with their values (nothing: removed).
  QHash<QString, std::optional<QString>> setHere_;
  // The file as last read or written: when it is so still, it is not read
  // again.
  struct Stamp {
    QDateTime modified;
    qint64 size = -1;
    bool operator==(const Stamp &) const = default;
  };
  static Stamp stampOf(const QString &path);
  Stamp stamp_;
  QHash<QString, QVariant> memory_;
  QString fileProblem_;
  bool lastSaveFailed_ = false;
  QString saveError_;
};
