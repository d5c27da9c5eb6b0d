/*
 * Turns the arguments into options, an answer text or an error in one pass that returns at the
 * first problem or at --help or --version. The metrics option is taken out beforehand, so its
 * errors win even over --help. Each Alertmanager value goes through ParseAlertmanagerUrl, which
 * fills the same error field. The path of the configuration file is worked out last, once all
 * words are known.
 */
#include "service/ServiceOptions.h"

#include <QRegularExpression>

#include "app/StartUp.h"
#include "platform/HostInfo.h"

namespace {

const QString kAlertmanager = QStringLiteral("--alertmanager");
const QString kRecord = QStringLiteral("--record");

// The address as an error may show it: no user, no password.
QString shown(const QUrl &url) { return url.toDisplayString(QUrl::RemoveUserInfo); }

}  // namespace

std::optional<QUrl> ParseAlertmanagerUrl(const QString &value, QString *error) {
  // Lets each check below report and return in one statement; error may be null when the caller
  // wants no reason.
  auto fail = [error](const QString &why) -> std::optional<QUrl> {
    if (error) *error = why;
    return std::nullopt;
  };
  const QString text = value.trimmed();
  if (text.isEmpty()) return fail(QStringLiteral("--alertmanager needs a URL"));
  const QUrl url(text, QUrl::StrictMode);
  // An invalid QUrl gives no text back, so this message is built from what was typed and not from
  // shown().
  if (!url.isValid()) {
    QString bare = text;
    bare.replace(QRegularExpression(QStringLiteral("//[^/@]*@")), QStringLiteral("//"));
    return fail(QStringLiteral("--alertmanager: \"%1\" is not a URL").arg(bare));
  }
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
    return fail(
        QStringLiteral("--alertmanager: \"%1\" is not an http:// or https:// URL").arg(shown(url)));
  // "http:alerts" gets this far: it is valid, but "alerts" is its path and the host is empty.
  if (url.host().isEmpty())
    return fail(QStringLiteral("--alertmanager: \"%1\" names no host").arg(shown(url)));
  if (url.hasQuery() || url.hasFragment())
    return fail(QStringLiteral("--alertmanager: \"%1\" may not have a query or a fragment")
                    .arg(shown(url)));
  return url;
}

ServiceCommandLine ParseServiceCommandLine(const QStringList &arguments,
                                           const QString &programFolder) {
  ServiceCommandLine out;
  // "--" ends the options, --metrics among them: what follows is the name.
  const qsizetype end = arguments.indexOf(QStringLiteral("--"), 1);
  // With "svc --record -- --odd.ini" end is 2: the option loop sees "svc --record", and
  // "--odd.ini" joins the words without being taken for an option.
  const QStringList after = end < 0 ? QStringList() : arguments.mid(end + 1);
  const MetricsCommandLine metrics = TakeMetricsOption(end < 0 ? arguments : arguments.mid(0, end));
  if (!metrics.error.isEmpty()) {
    out.error = metrics.error;
    return out;
  }
  out.options.metrics = metrics.metrics;

  QStringList words;
  // Index 0 is skipped as the program's name, so TakeMetricsOption has to leave it in place.
  for (qsizetype i = 1; i < metrics.arguments.size(); ++i) {
    const QString &a = metrics.arguments.at(i);
    // Only two dashes make an option: "-r" counts as a word of the file name.
    if (!a.startsWith(QLatin1String("--"))) {
      words << a;
    } else if (a == QLatin1String("--help") || a == QLatin1String("--version")) {
      // Ends the parse at once, so a wrong option after --help goes unreported, while one before
      // it has already returned an error.
      out.answer = a == QLatin1String("--help") ? ServiceUsage(programFolder)
                                                : QStringLiteral("lookout-service ") +
                                                      HostInfo::VersionText() + QLatin1Char('\n');
      return out;
    } else if (a == kRecord) {
      out.options.record = true;
    } else if (a == kAlertmanager || a.startsWith(kAlertmanager + QLatin1Char('='))) {
      QString value;
      if (a == kAlertmanager) {
        if (i + 1 >= metrics.arguments.size()) {
          out.error = QStringLiteral("--alertmanager needs a URL");
          return out;
        }
        // Takes the next argument whatever it looks like and steps over it: in "--alertmanager
        // --record" the second is read as a URL and refused for its scheme.
        value = metrics.arguments.at(++i);
      } else {
        // The 1 skips the "="; with nothing after it the value is empty, which
        // ParseAlertmanagerUrl reports.
        value = a.mid(kAlertmanager.size() + 1);
      }
      const auto url = ParseAlertmanagerUrl(value, &out.error);
      if (!url) return out;
      if (out.options.alertmanagers.contains(*url)) {
        out.error = QStringLiteral("--alertmanager \"%1\" is given twice").arg(shown(*url));
        return out;
      }
      out.options.alertmanagers << *url;
    } else {
      out.error = QStringLiteral("unknown option \"%1\" (see lookout-service --help)").arg(a);
      return out;
    }
  }
  words << after;
  out.options.iniPath = IniPathFor(programFolder, words.join(QLatin1Char(' ')));
  return out;
}

QString ServiceUsage(const QString &programFolder) {
  // The text adds its own slash after %1: "/opt/x/" becomes "/opt/x" and shows as
  // "/opt/x/overseer.ini", and "/" becomes empty and shows as "/overseer.ini".
  QString folder = programFolder;
  while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return QStringLiteral(
             "Usage: lookout-service [--metrics [ADDRESS:]PORT] [--alertmanager URL]...\n"
             "                       [--record] [INIFILE]\n"
             "       lookout-service --help | --version\n"
             "\n"
             "Watches a VoIP gateway through its gateway relay without a window: alarm\n"
             "lines, watchdog reports and pages go to standard error (the journal).\n"
             "\n"
             "INIFILE    the configuration file, read as the window reads it: an absolute\n"
             "           path as it is, any other name in %1/.\n"
             "           Without it: %1/overseer.ini\n"
             "--metrics [ADDRESS:]PORT\n"
             "           serve Prometheus metrics at http://ADDRESS:PORT/metrics; without\n"
             "           an address on the loopback address 127.0.0.1.\n"
             "--alertmanager URL\n"
             "           send the pages as alerts to the Alertmanager at URL as well;\n"
             "           repeat it for each Alertmanager of a cluster.\n"
             "--record   record every message to LOG_FILE.\n"
             "--help     show this text and end\n"
             "--version  show the version and end\n"
             "\n"
             "SIGTERM and SIGINT end it, SIGHUP reopens LOG_FILE. See lookout-service(8).\n")
      .arg(folder);
}
