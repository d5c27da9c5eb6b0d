/*
 * Derives the workstation's relay name from the host name and reports where the program lives and
 * which version was built.
 */
#include "platform/HostInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

namespace HostInfo {

namespace {
constexpr int kNameBufferChars = 16;  // including the terminating zero

bool isNameChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
         u == u'-' || u == u'_';
}
}  // namespace

// The cut at the first dot comes before the filter, which would otherwise drop the dots and join
// the domain to the name: "ws 3.lab" gives "ws3". A short name with no permitted character gives
// an empty result.
QString ComputerNameFromHostName(const QString &hostName) {
  const QString shortName = hostName.section(QLatin1Char('.'), 0, 0);
  QString name;
  for (const QChar c : shortName) {
    if (isNameChar(c)) name += c;
  }
  name.truncate(kNameBufferChars - 1);
  return name;
}

QString ComputerName() { return ComputerNameFromHostName(QSysInfo::machineHostName()); }

QString ProgramFolder() {
  QString folder;
  if (QCoreApplication::instance() != nullptr) {
    folder = QCoreApplication::applicationDirPath();
  } else {
    // Without an application object Qt cannot tell; the kernel can.
    folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    folder = QFileInfo(folder).absolutePath();
  }
  while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  // A program in the root folder yields an empty string, so appending "/" and a file name still
  // forms a valid path.
  return folder;
}

int VersionMajor() { return LOOKOUT_VERSION_MAJOR; }
int VersionMinor() { return LOOKOUT_VERSION_MINOR; }
int VersionRevision() { return LOOKOUT_VERSION_PATCH; }

QString VersionText() {
  return QStringLiteral("%1.%2.%3").arg(VersionMajor()).arg(VersionMinor()).arg(VersionRevision());
}

}  // namespace HostInfo
