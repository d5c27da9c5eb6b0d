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
  path_.clear();
  stored_.clear();
  memory_.clear();
  fileProblem_.clear();
  lastSaveFailed_ = false;
  saveError_.clear();
  if (auto values = prefsfile::read(path, &fileProblem_)) {
    path_ = path;
    stored_ = std::move(*values);
  }
  emit changed(QString());
}

QVariant Preferences::value(const QString &key, const QVariant &fallback) const {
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
  // Values read back from the file are text: compare as text.
  const QVariant old = value(key);
  if (old.isValid() == v.isValid() && old.toString() == v.toString()) return;
  if (!path_.isEmpty()) {
    if (v.isValid())
      stored_.insert(key, v.toString());
    else
      stored_.remove(key);
    save();
  } else {
    memory_.insert(key, v);
  }
  emit changed(key);
}

void Preferences::save() {
  QDir().mkpath(QFileInfo(path_).absolutePath());
  const auto why = writeWholeFile(path_, prefsfile::text(stored_));
  const bool wasFailing = lastSaveFailed_;
  lastSaveFailed_ = why.has_value();
  saveError_ = why.value_or(QString());
  if (why && !wasFailing)
    emit saveFailed(QStringLiteral("cannot save ") + path_ + QStringLiteral(": ") + *why);
}
