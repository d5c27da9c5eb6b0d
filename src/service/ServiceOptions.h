#pragma once
// The service's command line:
//   lookout-service [--metrics [ADDRESS:]PORT] [--alertmanager URL]...
//                   [--record] [INIFILE]
//   lookout-service --help | --version
// Options may stand anywhere and may also be written --option=VALUE; "--"
// ends them. The words left over name the configuration file as the
// window's command line does: joined by single blanks, an absolute path
// read as it is, any other name in the program's folder, overseer.ini there
// without one. The unit passes /etc/lookout/INSTANCE.ini.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "metrics/MetricsOption.h"

struct ServiceOptions {
  QString iniPath;
  std::optional<MetricsAddress> metrics;
  QList<QUrl> alertmanagers;  // in the order given, each once
  bool record = false;
};

struct ServiceCommandLine {
  ServiceOptions options;
  // --help or --version: the text for standard output, and nothing else
  // is done.
  std::optional<QString> answer;
  // Why the command line cannot be used (the service then ends with status
  // 2); empty when it can.
  QString error;
};

// arguments: the program first, as QCoreApplication::arguments() gives them.
ServiceCommandLine ParseServiceCommandLine(const QStringList &arguments,
                                           const QString &programFolder);

// An Alertmanager's address: http:// or https:// with a host; its path, if
// any, is where the API lives below. Nothing, with the reason in *error, for
// anything else. The reason never repeats a user or password in the URL.
std::optional<QUrl> ParseAlertmanagerUrl(const QString &value, QString *error);

// The text of --help.
QString ServiceUsage(const QString &programFolder);
