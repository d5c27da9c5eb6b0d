#pragma once
// Writer of the Prometheus text exposition format (version 0.0.4): for each
// metric family a "# HELP" and a "# TYPE" line, then its samples, one a
// line, "name{label="value",...} value". Label values and help texts are
// escaped as the format asks (backslash, double quote in label values, line
// feed).

#include <QByteArray>
#include <QByteArrayView>
#include <initializer_list>
#include <span>

namespace prom {

enum class Type { Counter, Gauge };

struct Label {
  const char *name;
  QByteArrayView value;
};

// A label value with backslash, double quote and line feed escaped.
QByteArray escapeLabelValue(QByteArrayView value);
// A help text with backslash and line feed escaped.
QByteArray escapeHelp(QByteArrayView text);
// A sample value: whole numbers without a fraction, others with up to 15
// significant digits, "NaN", "+Inf" and "-Inf".
QByteArray formatValue(double value);

class TextWriter {
 public:
  // Starts a family: its HELP and TYPE lines. Its samples follow.
  void family(const char *name, const char *help, Type type);
  // A sample of the family begun last.
  void sample(double value);
  void sample(std::initializer_list<Label> labels, double value);
  void sample(std::span<const Label> labels, double value);

  const QByteArray &text() const { return text_; }

 private:
  QByteArray name_;
  QByteArray text_;
};

}  // namespace prom
