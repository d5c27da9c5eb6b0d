#pragma once
// The relays file of a monitor that watches many gateways: one configuration
// file name a line, each taken as the program takes its one argument (an
// absolute name as it is, "" never: a blank line is skipped), a relative name
// relative to the relays file's own folder. Lines are trimmed of blanks
// first; then an empty line, or one whose first character is "#", says
// nothing (so "  # x" is a comment too).
//
// Every other line is one gateway, in the file's order. A configuration that
// cannot be read gives an entry with its reason, and the others run. The
// same configuration named twice (the same file, however its name is
// written) runs once: the later lines give entries with the reason, since two
// sessions of one configuration would talk to one relay as one monitor, page
// every alarm twice and double its keep-alives.
//
// Each gateway records its own message log. A configuration that names no
// LOG_FILE records to FleetLogFilePath() (its file's base name + ".Log" in
// the program's folder, beside the one program's Monitor.Log) instead of the
// default all of them would share; two gateways whose logs would still be
// one file (the same LOG_FILE, or configurations of one base name in two
// folders) do not both run: the later line gives an entry with the reason.
// Demonstration gateways only play their log and may share one.

#include <QList>
#include <QString>
#include <optional>

#include "app/Settings.h"

// The message log of a gateway whose configuration at iniPath names none.
QString FleetLogFilePath(const QString &programFolder, const QString &iniPath);

struct RelaysEntry {
  int index = 0;         // among the entries, from 0 (the wall's order)
  int lineNumber = 0;    // in the relays file, from 1
  QString name;          // as the line gives it, trimmed
  QString iniPath;       // the configuration file the name stands for
  Settings settings;     // read from it; at their start-up values when not
  QString problem;       // why it does not run; empty when it does
  int duplicateOf = -1;  // the index of the entry naming the same file first

  bool runs() const { return problem.isEmpty(); }
  // TITLE of its configuration, or the file's name when it has none.
  QString title() const;
};

struct RelaysFile {
  QString path;
  QList<RelaysEntry> entries;

  // The file at path read and every configuration it names, with the
  // computer name each session's settings carry and the program's folder
  // (where the message log goes unless a configuration says otherwise).
  // Nothing when the relays file itself cannot be read; *error says why.
  static std::optional<RelaysFile> read(const QString &path, const QString &programFolder,
                                        const QString &computerName, QString *error);
  // The same from the file's text (what read() does after reading it).
  static RelaysFile parse(const QString &path, const QString &text, const QString &programFolder,
                          const QString &computerName);
};
