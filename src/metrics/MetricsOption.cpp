/*
 * Separates --metrics from the command line and turns its value into an address and a port.
 * TakeMetricsOption finds the value, ParseMetricsAddress splits it and portOf checks the number. A
 * bad value stops nothing here: the result then has no address and carries the reason in its error
 * text.
 */
#include "metrics/MetricsOption.h"

namespace {
const QString kOption = QStringLiteral("--metrics");

std::optional<quint16> portOf(const QString &text) {
  bool ok = false;
  const uint port = text.toUInt(&ok, 10);
  // The plus sign has its own test, so "+9100" is refused whatever toUInt makes of it.
  if (!ok || port < 1 || port > 65535 || text.startsWith(QLatin1Char('+'))) return std::nullopt;
  return static_cast<quint16>(port);
}
}  // namespace

QString MetricsAddress::text() const {
  const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                           ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                           : address.toString();
  return host + QLatin1Char(':') + QString::number(port);
}

std::optional<MetricsAddress> ParseMetricsAddress(const QString &value, QString *error) {
  auto fail = [error](const QString &why) -> std::optional<MetricsAddress> {
    if (error) *error = why;
    return std::nullopt;
  };
  const QString v = value.trimmed();
  if (v.isEmpty()) return fail(QStringLiteral("--metrics needs a port or an address:port"));
  // The last colon divides address from port: "[::1]:9100" gives "[::1]" and "9100". Without
  // brackets, "::1:9100" gives the host "::1", whose own colons get it refused below.
  const qsizetype colon = v.lastIndexOf(QLatin1Char(':'));
  QString host;
  QString portText = v;
  if (colon >= 0) {
    host = v.left(colon);
    portText = v.mid(colon + 1);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
      host = host.mid(1, host.size() - 2);
    else if (host.contains(QLatin1Char(':')))
      return fail(QStringLiteral("an IPv6 address goes in brackets: [%1]:PORT").arg(host));
  }
  const auto port = portOf(portText);
  if (!port) return fail(QStringLiteral("\"%1\" is not a port from 1 to 65535").arg(portText));
  MetricsAddress a;
  a.port = *port;
  // A bare port, or ":9100" with nothing before the colon, means the IPv4 loopback address.
  if (host.isEmpty()) {
    a.address = QHostAddress(QHostAddress::LocalHost);
  } else if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
    a.address = QHostAddress(QHostAddress::LocalHost);
  } else if (!a.address.setAddress(host)) {
    // No name is looked up: apart from localhost, the host must be a literal address.
    return fail(QStringLiteral("\"%1\" is not an IP address").arg(host));
  }
  return a;
}

MetricsCommandLine TakeMetricsOption(const QStringList &arguments) {
  MetricsCommandLine out;
  if (!arguments.isEmpty()) out.arguments << arguments.first();
  bool seen = false;
  QString value;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString &a = arguments.at(i);
    if (a == kOption) {
      seen = true;
      // Takes the next word as the value whatever it looks like, and steps past it. With no word
      // left the value is empty, which the parser reports.
      value = i + 1 < arguments.size() ? arguments.at(++i) : QString();
    } else if (a.startsWith(kOption + QLatin1Char('='))) {
      seen = true;
      value = a.mid(kOption.size() + 1);
    } else {
      out.arguments << a;
    }
  }
  // Parsed after the loop, so an earlier bad value is not reported when a later option replaces
  // it.
  if (seen) out.metrics = ParseMetricsAddress(value, &out.error);
  return out;
}
