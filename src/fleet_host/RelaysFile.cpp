#include "fleet_host/RelaysFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "app/StartUp.h"

namespace {

// A relays file larger than this is not a list of configurations.
constexpr qint64 kMaxRelaysFileBytes = 1 << 20;

// Why the configuration at path cannot be read; nothing when it can.
std::optional<QString> unreadable(const QString &path) {
  const QFileInfo info(path);
  if (!info.exists()) return QStringLiteral("no such file: ") + path;
  if (info.isDir()) return QStringLiteral("a folder, not a configuration file: ") + path;
  if (!info.isReadable()) return QStringLiteral("cannot be read (permission denied): ") + path;
  return std::nullopt;
}

// The message log file a path names, however it is written.
QString logFileKey(const QString &path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();  // empty while the file does not exist
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

QString FleetLogFilePath(const QString &programFolder, const QString &iniPath) {
  // Beside the one program's default.
  return QFileInfo(DefaultLogFilePath(programFolder)).path() + QLatin1Char('/') +
         QFileInfo(iniPath).completeBaseName() + QStringLiteral(".Log");
}

QString RelaysEntry::title() const {
  if (!settings.WindowTitle.trimmed().isEmpty()) return settings.WindowTitle;
  return QFileInfo(iniPath).fileName();
}

RelaysFile RelaysFile::parse(const QString &path, const QString &text, const QString &programFolder,
                             const QString &computerName) {
  RelaysFile file;
  file.path = path;
  const QString folder = QFileInfo(path).absolutePath();
  QHash<QString, int> seen;      // canonical path -> first entry
  QHash<QString, int> logFiles;  // message log file -> first entry recording there
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    const QString name = lines.at(i).trimmed();  // CR of a CR LF file included
    if (name.isEmpty() || name.startsWith(QLatin1Char('#'))) continue;
    RelaysEntry entry;
    entry.index = static_cast<int>(file.entries.size());
    entry.lineNumber = i + 1;
    entry.name = name;
    entry.iniPath = QDir::cleanPath(IniPathFor(folder, name));
    if (const auto why = unreadable(entry.iniPath)) {
      entry.problem = *why;
    } else {
      const QString canonical = QFileInfo(entry.iniPath).canonicalFilePath();
      if (const auto it = seen.constFind(canonical); it != seen.cend()) {
        entry.duplicateOf = *it;
        entry.problem = QStringLiteral("the same configuration as line %1: %2")
                            .arg(file.entries.at(*it).lineNumber)
                            .arg(entry.iniPath);
      } else {
        seen.insert(canonical, entry.index);
        // An absolute name is taken as it is.
        if (!PrepareSettings(programFolder, entry.iniPath, computerName, entry.settings)) {
          entry.problem = IniNotFoundMessage(entry.iniPath);
        } else {
          // Every gateway without a LOG_FILE of its own would record into
          // the one program-wide default; each gets its own beside it.
          if (entry.settings.LogFilePath == DefaultLogFilePath(programFolder))
            entry.settings.LogFilePath = FleetLogFilePath(programFolder, entry.iniPath);
          // Two recordings into one file would interleave. A demonstration
          // gateway only plays its file, so several may play one.
          if (!entry.settings.DemoMode) {
            const QString key = logFileKey(entry.settings.LogFilePath);
            if (const auto first = logFiles.constFind(key); first != logFiles.cend())
              entry.problem = QStringLiteral(
                                  "the same message log as line %1: %2 (give it a LOG_FILE of "
                                  "its own)")
                                  .arg(file.entries.at(*first).lineNumber)
                                  .arg(entry.settings.LogFilePath);
            else
              logFiles.insert(key, entry.index);
          }
        }
      }
    }
    file.entries.append(entry);
  }
  return file;
}

std::optional<RelaysFile> RelaysFile::read(const QString &path, const QString &programFolder,
                                           const QString &computerName, QString *error) {
  auto fail = [&](const QString &why) -> std::optional<RelaysFile> {
    if (error)
      *error = QStringLiteral("cannot read the relays file ") + path + QStringLiteral(": ") + why;
    return std::nullopt;
  };
  const QFileInfo info(path);
  if (!info.exists()) return fail(QStringLiteral("no such file"));
  if (!info.isFile()) return fail(QStringLiteral("not a regular file"));
  if (info.size() > kMaxRelaysFileBytes) return fail(QStringLiteral("larger than 1 MiB"));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return fail(f.errorString());
  const QByteArray bytes = f.read(kMaxRelaysFileBytes + 1);
  if (bytes.size() > kMaxRelaysFileBytes) return fail(QStringLiteral("larger than 1 MiB"));
  return parse(info.absoluteFilePath(), QString::fromUtf8(bytes), programFolder, computerName);
}
