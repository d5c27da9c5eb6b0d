#include "preferences/Preferences.h"

#include <QSettings>
#include <QStandardPaths>

Preferences::Preferences(QObject *parent) : QObject(parent) {}

Preferences::~Preferences() = default;

QString Preferences::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/lookout/lookout.conf");
}

void Preferences::useFile(const QString &path) {
  file_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
  memory_.clear();
  lastSaveFailed_ = false;
  emit changed(QString());
}

QString Preferences::path() const { return file_ ? file_->fileName() : QString(); }

QVariant Preferences::value(const QString &key, const QVariant &fallback) const {
  if (file_) return file_->value(key, fallback);
  return memory_.value(key, fallback);
}

bool Preferences::isOn(const QString &key) const {
  const QVariant v = value(key);
  if (!v.isValid()) return false;
  // QSettings hands back text for values read from the file.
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
  if (file_) {
    file_->setValue(key, v);
    file_->sync();
    lastSaveFailed_ = file_->status() != QSettings::NoError;
  } else {
    memory_.insert(key, v);
  }
  emit changed(key);
}
