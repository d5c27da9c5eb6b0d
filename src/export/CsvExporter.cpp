/*
 * Asks where to save, writes the table's bytes and remembers the folder. A failure travels as an
 * optional reason, so an empty result from write means the file is there, and only then is the
 * folder stored.
 */
#include "export/CsvExporter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "platform/Dialogs.h"
#include "platform/WholeFile.h"
#include "preferences/Preferences.h"

std::optional<QString> CsvExporter::write(const QString &path, const QByteArray &data) {
  return writeWholeFile(path, data);
}

bool CsvExporter::save(const csv::Table &table, const QString &name) {
  QString folder = preferences_.value(kFolderKey).toString();
  // A folder that was never stored or has since been removed gives way to the home folder, so a
  // stale path is not offered.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  const auto path =
      dialogs_.saveFile(kTitle, QStringLiteral("CSV files (*.csv)"), QDir(folder).filePath(name));
  if (!path || path->isEmpty()) return false;
  if (const auto why = write(*path, csv::toCsv(table))) {
    dialogs_.message(QStringLiteral("The CSV file could not be written:\n") +
                         QDir::toNativeSeparators(*path) + QStringLiteral("\n") + *why,
                     kTitle);
    return false;
  }
  preferences_.setValue(kFolderKey, QFileInfo(*path).absolutePath());
  return true;
}

QString csvFileName(const QString &base, const QDateTime &now) {
  return base + QLatin1Char('-') + now.toString(QStringLiteral("yyyyMMdd-HHmm")) +
         QStringLiteral(".csv");
}
