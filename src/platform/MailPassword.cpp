#include "platform/MailPassword.h"

#include <QFile>
#include <QFileInfo>

MailPassword::MailPassword(QProcessEnvironment environment)
    : environment_(std::move(environment)) {}

QByteArray MailPassword::fromCredential(QString *problem) const {
  const QString folder = environment_.value(QStringLiteral("CREDENTIALS_DIRECTORY"));
  if (folder.isEmpty()) return {};
  const QString path = folder + QLatin1Char('/') + QLatin1String(kCredentialName);
  const QFileInfo info(path);
  if (!info.exists()) return {};
  auto refuse = [problem, &path](const QString &why) {
    if (problem) *problem = path + QStringLiteral(": ") + why;
    return QByteArray();
  };
  if (!info.isFile()) return refuse(QStringLiteral("not a regular file"));
  if (info.size() > kMaxBytes) return refuse(QStringLiteral("larger than %1 bytes").arg(kMaxBytes));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return refuse(file.errorString());
  QByteArray password = file.read(kMaxBytes + 1);
  if (password.size() > kMaxBytes) {
    password.fill('\0');
    return refuse(QStringLiteral("larger than %1 bytes").arg(kMaxBytes));
  }
  if (password.endsWith('\n')) password.chop(1);
  if (password.endsWith('\r')) password.chop(1);
  return password;
}

QByteArray MailPassword::operator()(Source *source) const {
  if (source) *source = Source::None;
  QByteArray password = fromCredential(nullptr);
  if (!password.isEmpty()) {
    if (source) *source = Source::Credential;
    return password;
  }
  password = environment_.value(QLatin1String(kVariable)).toLocal8Bit();
  if (!password.isEmpty() && source) *source = Source::Environment;
  return password;
}

QString MailPassword::credentialProblem() const {
  QString problem;
  QByteArray password = fromCredential(&problem);
  password.fill('\0');
  return problem;
}
