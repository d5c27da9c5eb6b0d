#include "preferences/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/WholeFile.h"

Preferences::Preferences(QObject *parent) : QObject(parent) {}

Preferences::~Preferences() = default;

QString Preferences::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/lookout/lookout.conf");
}

void Preferences::useFile(const QString &path) {
  QMutexLocker lock(&mutex_);
  path_.clear();
  stored_.clear();
  setHere_.clear();
  memory_.clear();
  fileProblem_.clear();
  lastSaveFailed_ = false;
  saveError_.clear();
  if (auto values = prefsfile::read(path, &fileProblem_)) {
    path_ = path;
    stored_ = std::move(*values);
    stamp_ = stampOf(path);
  }
  lock.unlock();
  emit changed(QString());
}

QString Preferences::path() const {
  QMutexLocker lock(&mutex_);
  return path_;
}

QString Preferences::fileProblem() const {
  QMutexLocker lock(&mutex_);
  return fileProblem_;
}

bool Preferences::lastSaveFailed() const {
  QMutexLocker lock(&mutex_);
  return lastSaveFailed_;
}

QString Preferences::saveError() const {
  QMutexLocker lock(&mutex_);
  return saveError_;
}

QVariant Preferences::value(const QString &key, const QVariant &fallback) const {
  QMutexLocker lock(&mutex_);
  return valueLocked(key, fallback);
}

QVariant Preferences::valueLocked(const QString &key, const QVariant &fallback) const {
  if (!path_.isEmpty()) {
    const auto it = stored_.constFind(key);
    return it == stored_.cend() ? fallback : QVariant(*it);
  }
  return memory_.value(key, fallback);
}

bool Preferences::isOn(const QString &key) const {
  const QVariant v = value(key);
  if (!v.isValid()) return false;
  // Values read from the file are text.
  const QString text = v.toString().trimmed().toLower();
  return text == QLatin1String("true") || text == QLatin1String("1");
}

int Preferences::number(const QString &key, int fallback, int low, int high) const {
  bool ok = false;
  const int n = value(key).toString().trimmed().toInt(&ok);
  return ok && n >= low && n <= high ? n : fallback;
}

void Preferences::setValue(const QString &key, const QVariant &v) {
  QMutexLocker lock(&mutex_);
  // Values read back from the file are text: compare as text.
  const QVariant old = valueLocked(key, {});
  if (old.isValid() == v.isValid() && old.toString() == v.toString()) return;
  std::optional<QString> failure;
  if (!path_.isEmpty()) {
    if (v.isValid())
      stored_.insert(key, v.toString());
    else
      stored_.remove(key);
    setHere_.insert(key, v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    failure = saveLocked();
  } else {
    memory_.insert(key, v);
  }
  lock.unlock();
  if (failure) emit saveFailed(*failure);
  emit changed(key);
}

Preferences::Stamp Preferences::stampOf(const QString &path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};
  return {info.lastModified(), info.size()};
}

std::optional<QString> Preferences::saveLocked() {
  // What the file holds now, with this run's choices on top.
  QString refused;
  std::optional<prefsfile::Values> now =
      stampOf(path_) == stamp_ ? std::optional(stored_) : prefsfile::read(path_, &refused);
  std::optional<QString> why;
  if (now) {
    for (auto it = setHere_.cbegin(); it != setHere_.cend(); ++it) {
      if (it.value())
        now->insert(it.key(), *it.value());
      else
        now->remove(it.key());
    }
    stored_ = std::move(*now);
    QDir().mkpath(QFileInfo(path_).absolutePath());
    why = writeWholeFile(path_, prefsfile::text(stored_));
    stamp_ = why ? Stamp() : stampOf(path_);
  } else {
    why = refused;  // no longer a file the monitor writes over
  }
  const bool wasFailing = lastSaveFailed_;
  lastSaveFailed_ = why.has_value();
  saveError_ = why.value_or(QString());
  if (why && !wasFailing)
    return QStringLiteral("cannot save ") + path_ + QStringLiteral(": ") + *why;
  return std::nullopt;
}
