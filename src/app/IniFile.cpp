#include "app/IniFile.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

#include "app/StartUp.h"
#include "platform/VbText.h"
#include "platform/WholeFile.h"

namespace {

// Nothing beyond this is read: no configuration file comes near it, and a
// path that names something huge must not exhaust the memory.
constexpr qint64 kMaxIniBytes = 64LL * 1024 * 1024;

// One item of the file, as the item rules cut it.
struct Item {
  QString text;  // quoted: between the quotes; unquoted: without trailing blanks
  bool quoted = false;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Cuts the file into items. Items end at a comma or a line end. A quoted
// item runs to the closing quote (a doubled quote inside stands for one
// quote) and the rest up to the separator is skipped; an unterminated quote
// ends at its line end. Lines holding nothing but blanks give no item; a
// comma followed by nothing gives an empty item.
class ItemReader {
 public:
  explicit ItemReader(const QByteArray &data) : d_(data.constData()), n_(data.size()) {}

  bool next(Item &item) {
    for (;;) {
      while (pos_ < n_ && isBlank(d_[pos_])) ++pos_;
      if (pos_ >= n_) {
        if (!afterComma_) return false;
        afterComma_ = false;
        item = Item{};
        return true;
      }
      if (!isLineEnd(d_[pos_])) break;
      skipLineEnd();
      if (afterComma_) {
        afterComma_ = false;
        item = Item{};
        return true;
      }
    }
    afterComma_ = false;
    if (d_[pos_] == '"') {
      readQuoted(item);
    } else {
      readPlain(item);
    }
    if (pos_ < n_ && d_[pos_] == ',') {
      ++pos_;
      afterComma_ = true;
    } else if (pos_ < n_) {
      skipLineEnd();
    }
    return true;
  }

 private:
  void skipLineEnd() {
    if (d_[pos_] == '\r' && pos_ + 1 < n_ && d_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }

  void readQuoted(Item &item) {
    ++pos_;
    QByteArray text;
    while (pos_ < n_ && !isLineEnd(d_[pos_])) {
      if (d_[pos_] == '"') {
        if (pos_ + 1 < n_ && d_[pos_ + 1] == '"') {
          text += '"';
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      text += d_[pos_++];
    }
    while (pos_ < n_ && d_[pos_] != ',' && !isLineEnd(d_[pos_])) ++pos_;
    item.text = QString::fromLatin1(text);
    item.quoted = true;
  }

  void readPlain(Item &item) {
    const qsizetype start = pos_;
    while (pos_ < n_ && d_[pos_] != ',' && !isLineEnd(d_[pos_])) ++pos_;
    qsizetype end = pos_;
    while (end > start && isBlank(d_[end - 1])) --end;
    item.text = QString::fromLatin1(d_ + start, end - start);
    item.quoted = false;
  }

  const char *d_;
  qsizetype n_;
  qsizetype pos_ = 0;
  bool afterComma_ = false;
};

// The number a text stands for when the whole text (blanks around it aside)
// is one decimal number: sign, digits, decimal point, exponent.
std::optional<double> numberOf(const QString &text) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  const qsizetype n = t.size();
  auto digitAt = [&](qsizetype k) {
    return k < n && t[k] >= QLatin1Char('0') && t[k] <= QLatin1Char('9');
  };
  if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
  bool digits = false;
  while (digitAt(i)) {
    ++i;
    digits = true;
  }
  if (i < n && t[i] == QLatin1Char('.')) {
    ++i;
    while (digitAt(i)) {
      ++i;
      digits = true;
    }
  }
  if (!digits) return std::nullopt;
  if (i < n && QStringLiteral("eEdD").contains(t[i])) {
    ++i;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    if (!digitAt(i)) return std::nullopt;
    while (digitAt(i)) ++i;
  }
  if (i != n) return std::nullopt;
  const double value = vb::val(t);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Text value: a quoted item as it stands, an unquoted number in its decimal
// form, any other unquoted item as it stands.
QString textOf(const Item &item) {
  if (!item.quoted) {
    if (const auto number = numberOf(item.text)) return vb::numberText(*number).trimmed();
  }
  return item.text;
}

std::optional<qint16> int16Of(const Item &item) {
  const auto number = numberOf(item.text);
  if (!number) return std::nullopt;
  return vb::toInt16(*number);
}

std::optional<bool> flagOf(const Item &item) {
  const auto number = numberOf(item.text);
  if (!number) return std::nullopt;
  return *number != 0.0;
}

// A value written back by the writer: entry number, " - ", time, " - ", text.
const QRegularExpression &writtenSchedCmd() {
  static const QRegularExpression re(QStringLiteral("^(\\d{1,2}) - ([^-]*) - (.*)$"));
  return re;
}

void addSchedCmd(const QString &value, Settings &s) {
  const int index = s.SchedCmdCount;
  if (s.SchedCmdCount < std::numeric_limits<int>::max()) ++s.SchedCmdCount;
  if (index < 0 || index >= Settings::kSchedCmdSlots) return;
  const auto slot = static_cast<size_t>(index);

  const QString v = value.trimmed();
  const QRegularExpressionMatch written = writtenSchedCmd().match(v);
  if (written.hasMatch() && written.captured(1).toInt() < Settings::kSchedCmdSlots) {
    s.SchedCmdTime[slot] = written.captured(2).trimmed();
    s.SchedCmdText[slot] = written.captured(3).trimmed();
    return;
  }
  const qsizetype dash = v.indexOf(QLatin1Char('-'));
  if (dash < 0) {
    s.SchedCmdText[slot] = v;
    return;
  }
  s.SchedCmdTime[slot] = v.left(dash).trimmed();
  s.SchedCmdText[slot] = v.mid(dash + 1).trimmed();
}

template <typename T>
void assign(T &setting, const std::optional<T> &value) {
  if (value) setting = *value;
}

void applyKey(const QString &keyItem, const Item &value, Settings &s) {
  const QString key = keyItem.trimmed().toUpper();
  auto is = [&](const char *name) { return key == QLatin1String(name); };

  if (is("TCP")) {
    s.RelayProtocol = 0;
  } else if (is("RELAY_TCP_PORT")) {
    assign(s.RelayTcpPort, int16Of(value));
  } else if (is("RELAY_UDP_PORT")) {
    assign(s.RelayUdpPort, int16Of(value));
  } else if (is("RELAY_IP")) {
    s.RelayIp = textOf(value);
  } else if (is("TITLE")) {
    s.WindowTitle = textOf(value);
  } else if (is("LOGO_PATH")) {
    s.LogoPath = textOf(value);
  } else if (is("WD_PROGRESS")) {
    assign(s.WdProgress, flagOf(value));
  } else if (is("LOG_FILE")) {
    s.LogFilePath = textOf(value);
  } else if (is("DEMO")) {
    s.DemoMode = true;
  } else if (is("CHK_UDP")) {
    s.ChkUdpTitle = textOf(value);
  } else if (is("SCHED_CMD")) {
    addSchedCmd(textOf(value), s);
  } else if (is("PLAY_SOUND")) {
    s.PlaySound = true;
  } else if (is("MAIL_PAGEES")) {
    s.MailPagees = textOf(value);
    s.PagerAtStart = true;
  } else if (is("MAIL_MASK")) {
    s.MailMask = textOf(value);
  } else if (is("MAIL_STR_MASK")) {
    s.MailStrMask = textOf(value);
  } else if (is("MAIL_STR_ALLOW")) {
    s.MailStrAllow = textOf(value);
  } else if (is("GROUP_COLOR")) {
    assign(s.GroupColor, numberOf(value.text));
  } else if (is("WATCHDOG_TO")) {
    assign(s.WatchdogTo, int16Of(value));
  } else if (is("MAX_ALARMS")) {
    s.MaxAlarms = textOf(value);
  } else if (is("MAIL_SMTP")) {
    s.MailSmtp = textOf(value);
  } else if (is("MAIL_FROM")) {
    s.MailFrom = textOf(value);
  } else if (is("MAIL_USER")) {
    s.MailUser = textOf(value);
  } else if (is("MANUAL_URL")) {
    s.ManualUrl = textOf(value);
  } else if (is("TEXT_EDITOR")) {
    s.TextEditor = textOf(value);
  }
  // Any other key, parked ";" keys included, is ignored with its value.
}

// A text on one line of the file: a line break would start a new line and
// turn the rest of the text into keys.
QString oneLine(QString text) {
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

// A double quote, the text with each quote doubled, a double quote.
QString quoted(const QString &text) {
  QString inner = oneLine(text);
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString schedCmdTimeText(const QString &time) {
  const QDateTime t = vb::parseDdMmYyHhNnSs(time);
  return t.isValid() ? vb::dateDdMmYyHhNnSs(t) : time;
}

}  // namespace

IniWindowState IniWindowStateFrom(const Settings &settings) {
  IniWindowState w;
  w.tcpMode = settings.RelayProtocol == 0;
  w.allowSounds = settings.PlaySound;
  w.enablePager = settings.PagerAtStart;
  w.timer3IntervalMs = Timer3IntervalFor(settings.WatchdogTo).value_or(1500);
  w.maxListCount = MaxListCountFor(settings.MaxAlarms).value_or(QStringLiteral("200"));
  return w;
}

void ReadIniText(const QByteArray &text, Settings &settings) {
  ItemReader reader(text);
  Item key;
  Item value;
  while (reader.next(key)) {
    // A key at the very end of the file still counts, with an empty value.
    if (!reader.next(value)) value = Item{};
    applyKey(key.text, value, settings);
  }
}

bool ReadIniFile(const QString &iniPath, Settings &settings) {
  // Only a regular file: a FIFO or a device could block or never end.
  if (!QFileInfo(iniPath).isFile()) return false;
  QFile file(iniPath);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = file.read(kMaxIniBytes);
  file.close();
  ReadIniText(text, settings);
  return true;
}

QByteArray IniFileText(const Settings &s, const IniWindowState &w) {
  QStringList lines;
  if (w.tcpMode) lines << QStringLiteral("TCP, 1");
  lines << QStringLiteral("RELAY_TCP_PORT,") + vb::numberText(qint64{s.RelayTcpPort});
  lines << QStringLiteral("RELAY_UDP_PORT,") + vb::numberText(qint64{s.RelayUdpPort});
  lines << QStringLiteral("RELAY_IP, ") + quoted(s.RelayIp);
  lines << QStringLiteral("TITLE, ") + quoted(s.WindowTitle);
  lines << QStringLiteral("LOGO_PATH, ") + quoted(s.LogoPath);
  lines << QStringLiteral("GROUP_COLOR,") + vb::numberText(s.GroupColor);
  if (s.WdProgress) lines << QStringLiteral("WD_PROGRESS, 1");
  lines << QStringLiteral("LOG_FILE, ") + quoted(s.LogFilePath);
  if (s.DemoMode) lines << QStringLiteral("DEMO, 1");
  if (!s.ChkUdpTitle.isEmpty()) lines << QStringLiteral("CHK_UDP, ") + quoted(s.ChkUdpTitle);
  for (int i = 0; i < Settings::kSchedCmdSlots; ++i) {
    const auto slot = static_cast<size_t>(i);
    if (s.SchedCmdText[slot].isEmpty()) continue;
    lines << QStringLiteral("SCHED_CMD,") +
                 quoted(vb::numberText(qint64{i}) + QStringLiteral(" - ") +
                        schedCmdTimeText(s.SchedCmdTime[slot]) + QStringLiteral(" - ") +
                        s.SchedCmdText[slot]);
  }
  if (w.allowSounds) lines << QStringLiteral("PLAY_SOUND, 1");
  if (w.enablePager) {
    lines << QStringLiteral("MAIL_PAGEES, ") + quoted(s.MailPagees);
    lines << QStringLiteral("MAIL_MASK, ") + quoted(s.MailMask);
    lines << QStringLiteral("MAIL_STR_MASK, ") + quoted(s.MailStrMask);
    lines << QStringLiteral("MAIL_STR_ALLOW, ") + quoted(s.MailStrAllow);
  } else if (!s.MailPagees.isEmpty()) {
    // Parked: the reader ignores keys that start with ";".
    lines << QStringLiteral(";MAIL_PAGEES, ") + quoted(s.MailPagees);
    lines << QStringLiteral(";MAIL_MASK, ") + quoted(s.MailMask);
    lines << QStringLiteral(";MAIL_STR_ALLOW, ") + quoted(s.MailStrAllow);
  }
  const std::pair<const char *, const QString *> helpers[] = {
      {"MAIL_SMTP", &s.MailSmtp},   {"MAIL_FROM", &s.MailFrom},     {"MAIL_USER", &s.MailUser},
      {"MANUAL_URL", &s.ManualUrl}, {"TEXT_EDITOR", &s.TextEditor},
  };
  for (const auto &[key, text] : helpers) {
    if (!text->isEmpty()) lines << QLatin1String(key) + QStringLiteral(", ") + quoted(*text);
  }
  if (w.timer3IntervalMs != 1500)
    lines << QStringLiteral("WATCHDOG_TO,") + vb::numberText(qint64{w.timer3IntervalMs / 10});
  if (vb::valNoBlanks(w.maxListCount) != 200.0) {
    // Unquoted, as it always was: the value ends at a comma, so what follows
    // one is not written (it would be read back as a key and its value).
    const QString limit = oneLine(w.maxListCount);
    lines << QStringLiteral("MAX_ALARMS,") + limit.left(limit.indexOf(QLatin1Char(',')));
  }

  QByteArray out;
  for (const QString &line : std::as_const(lines)) {
    out += line.toLatin1();
    out += "\r\n";
  }
  return out;
}

bool WriteIniFile(const Settings &settings, const IniWindowState &window) {
  if (settings.IniPath.isEmpty()) return false;
  // A link (the installed program's overseer.ini links to /etc) is written
  // through: the file it names gets the new text and the backup, and the
  // link stays a link.
  QString path = settings.IniPath;
  const QFileInfo info(path);
  if (info.isSymLink()) {
    const QString target = info.canonicalFilePath();
    path = target.isEmpty() ? info.symLinkTarget() : target;
  }
  // The new text is written beside the file first: until it is complete
  // (a read-only folder, a full disk) neither the file nor its backup
  // changes, so the monitor can always start again from the file.
  WholeFile file(path);
  if (!file.open() || !file.write(IniFileText(settings, window))) return false;
  // The previous file becomes the backup (a second name for it, or a copy
  // where the file system has no such names); the new file then takes its
  // place in one step. With no previous file the older backup stays.
  if (QFileInfo::exists(path)) {
    const QString backup = path + QStringLiteral(".old");
    QFile::remove(backup);
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) != 0)
      QFile::copy(path, backup);
  }
  return file.commit();
}
