#pragma once
// One alert as Alertmanager's API v2 takes it (POST /api/v2/alerts): labels
// that identify it, annotations that describe it, and the time it began and
// the time it ends (a resolved alert ends now or earlier).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

struct Alert {
  QMap<QString, QString> labels;
  QMap<QString, QString> annotations;
  QDateTime startsAt;
  QDateTime endsAt;

  // Two alerts with the same labels are the same alert at two moments.
  bool sameAlert(const Alert &other) const { return labels == other.labels; }
  bool operator==(const Alert &) const = default;
};

// The body of a POST to /api/v2/alerts: a JSON array, times in UTC to the
// millisecond ("2001-03-03T14:05:17.000Z"), labels with an empty value left
// out (Alertmanager reads them as absent anyway).
QByteArray AlertsJson(const QList<Alert> &alerts);
