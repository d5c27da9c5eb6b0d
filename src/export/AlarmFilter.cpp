#include "export/AlarmFilter.h"

bool AlarmFilter::takes(const QString &line) const {
  return text_.isEmpty() || line.contains(text_, Qt::CaseInsensitive);
}

namespace {

QString thousands(int n) {
  // The captions are English: a comma between thousands, whatever the
  // locale.
  QString digits = QString::number(n < 0 ? -qint64{n} : qint64{n});
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u',');
  return n < 0 ? QLatin1Char('-') + digits : digits;
}

}  // namespace

QString AlarmFilter::countText(int shown, int total) {
  return thousands(shown) + QLatin1String(" of ") + thousands(total);
}
