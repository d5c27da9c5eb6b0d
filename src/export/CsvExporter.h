#pragma once
// "Export CSV...": asks where to save through the Dialogs service, writes
// the table there whole or not at all, and says in a message box when the
// file could not be written. The folder chosen last is offered next time
// (kept in the preferences).

#include <QDateTime>
#include <QString>
#include <optional>

#include "export/CsvWriter.h"

class Dialogs;
class Preferences;

class CsvExporter {
 public:
  static inline const QString kFolderKey = QStringLiteral("export/folder");
  static inline const QString kTitle = QStringLiteral("Export CSV");

  CsvExporter(Dialogs &dialogs, Preferences &preferences)
      : dialogs_(dialogs), preferences_(preferences) {}

  // name: the file name offered ("alarms-20270101-1405.csv"). True when the
  // file was written; false when cancelled or when writing failed (said).
  bool save(const csv::Table &table, const QString &name);

  // Writes data to path whole (through a temporary file); the reason when
  // it could not.
  static std::optional<QString> write(const QString &path, const QByteArray &data);

 private:
  Dialogs &dialogs_;
  Preferences &preferences_;
};

// "alarms-20270101-1405.csv" for base "alarms" at that time.
QString csvFileName(const QString &base, const QDateTime &now);
