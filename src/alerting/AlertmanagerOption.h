#pragma once
// The command line option that pages through Alertmanager:
//   --alertmanager URL      (also --alertmanager=URL), repeatable: each
//                           Alertmanager of an HA cluster is named once.
// URL is the Alertmanager's base, http or https ("http://127.0.0.1:9093",
// "https://am.example/alertmanager"). The option may stand anywhere; the
// words left over make the one configuration file argument as before.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

struct AlertmanagerCommandLine {
  QStringList arguments;      // the command line without the option, program first
  QList<QUrl> alertmanagers;  // the usable ones, each once, in order
  // Why a value cannot be used (one line per value); the others are used.
  QStringList errors;
};

// Takes every --alertmanager option (and its value) out of the command line.
AlertmanagerCommandLine TakeAlertmanagerOption(const QStringList &arguments);
