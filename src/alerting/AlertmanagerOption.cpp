/*
 * Splits the command line in one pass into Alertmanager URLs, error texts and the remaining words,
 * with problemWith() deciding whether a value is usable.
 */
#include "alerting/AlertmanagerOption.h"

namespace {

const QString kOption = QStringLiteral("--alertmanager");

QString problemWith(const QString &value, const QUrl &url) {
  if (value.trimmed().isEmpty()) return QStringLiteral("--alertmanager needs a URL");
  if (!url.isValid()) return QStringLiteral("\"%1\" is not a URL").arg(value);
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
    return QStringLiteral("\"%1\" is not an http or https URL").arg(value);
  if (url.host().isEmpty()) return QStringLiteral("\"%1\" names no host").arg(value);
  return {};
}

}  // namespace

AlertmanagerCommandLine TakeAlertmanagerOption(const QStringList &arguments) {
  AlertmanagerCommandLine out;
  // The program name is copied unexamined, so the loop starts at 1.
  if (!arguments.isEmpty()) out.arguments << arguments.first();
  auto take = [&out](const QString &value) {
    const QUrl url(value.trimmed(), QUrl::StrictMode);
    const QString problem = problemWith(value, url);
    // A repeated URL is dropped without an error. The comparison is on the parsed URL, so a base
    // with and one without a trailing slash count as two.
    if (!problem.isEmpty()) {
      out.errors << problem;
    } else if (!out.alertmanagers.contains(url)) {
      out.alertmanagers << url;
    }
  };
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString &a = arguments.at(i);
    if (a == kOption) {
      // The next word is consumed as the value even if it looks like an option. At the end of the
      // line an empty value is passed, which yields the "needs a URL" error.
      take(i + 1 < arguments.size() ? arguments.at(++i) : QString());
    } else if (a.startsWith(kOption + QLatin1Char('='))) {
      take(a.mid(kOption.size() + 1));
    } else {
      out.arguments << a;
    }
  }
  return out;
}
