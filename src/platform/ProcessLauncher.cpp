#include "platform/ProcessLauncher.h"

#include <QFileInfo>
#include <QProcess>

bool ProcessLauncher::start(const QString &program, const QStringList &arguments) {
  if (program.isEmpty()) return false;
  return QProcess::startDetached(program, arguments);
}

bool ProcessLauncher::open(const QString &fileOrUrl) {
  if (fileOrUrl.isEmpty()) return false;
  QString target = fileOrUrl;
  // A local name that starts with "-" would be taken for an option of the
  // opener: hand it over as an absolute path instead.
  if (target.startsWith(QLatin1Char('-'))) target = QFileInfo(target).absoluteFilePath();
  return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}
