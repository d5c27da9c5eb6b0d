/*
 * Builds the page text by appending to one buffer: family() writes the header lines and remembers
 * the name, and each sample() after it repeats that name with its labels and value. So family()
 * has to come first, and going back to an earlier family means starting it again.
 */
#include "metrics/PromText.h"

#include <cmath>

namespace prom {

QByteArray escapeLabelValue(QByteArrayView value) {
  QByteArray out;
  out.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

QByteArray escapeHelp(QByteArrayView text) {
  QByteArray out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

QByteArray formatValue(double value) {
  if (std::isnan(value)) return QByteArrayLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QByteArrayLiteral("+Inf") : QByteArrayLiteral("-Inf");
  // The 1e15 bound keeps the cast well inside the range of qint64: 42.0 gives "42", while 2e15
  // falls through and gives "2e+15".
  if (value == std::trunc(value) && std::fabs(value) < 1e15)
    return QByteArray::number(static_cast<qint64>(value));
  return QByteArray::number(value, 'g', 15);
}

void TextWriter::family(const char *name, const char *help, Type type) {
  name_ = name;
  text_ += "# HELP " + name_ + ' ' + escapeHelp(help) + '\n';
  text_ += "# TYPE " + name_ + (type == Type::Counter ? " counter\n" : " gauge\n");
}

void TextWriter::sample(double value) { text_ += name_ + ' ' + formatValue(value) + '\n'; }

void TextWriter::sample(std::initializer_list<Label> labels, double value) {
  sample(std::span<const Label>(labels.begin(), labels.size()), value);
}

void TextWriter::sample(std::span<const Label> labels, double value) {
  text_ += name_;
  // Both separator and flag: labels a and b with values 1 and 2 give {a="1",b="2"}, and without
  // labels it is still '{' after the loop, so neither brace is written.
  char open = '{';
  for (const Label &l : labels) {
    text_ += open;
    text_ += l.name;
    text_ += "=\"";
    text_ += escapeLabelValue(l.value);
    text_ += '"';
    open = ',';
  }
  if (open == ',') text_ += '}';
  text_ += ' ' + formatValue(value) + '\n';
}

}  // namespace prom
