#pragma once
// The command line option that turns the metrics page on:
//   --metrics PORT            on the loopback address
//   --metrics ADDRESS:PORT    on that address (IPv6 in brackets: [::1]:9100)
// also written --metrics=VALUE. The option may stand anywhere; the words
// left over make the one configuration file argument as before.

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>

struct MetricsAddress {
  QHostAddress address;
  quint16 port = 0;
  // "127.0.0.1:9100", "[::1]:9100".
  QString text() const;
  bool operator==(const MetricsAddress &) const = default;
};

struct MetricsCommandLine {
  QStringList arguments;  // the command line without the option, program first
  std::optional<MetricsAddress> metrics;
  // Why a --metrics value cannot be used; empty when there is none or it
  // can. The monitor then runs without metrics.
  QString error;
};

// ADDRESS:PORT or PORT; the port from 1 to 65535. Nothing, with the reason
// in *error, for anything else.
std::optional<MetricsAddress> ParseMetricsAddress(const QString &value, QString *error);

// Takes every --metrics option (and its value) out of the command line; the
// last one counts.
MetricsCommandLine TakeMetricsOption(const QStringList &arguments);
