/*
 * Builds the JSON body that Alertmanager is posted: one object per alert, in list order, with
 * empty map values and unset times left out.
 */
#include "alerting/Alert.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject mapObject(const QMap<QString, QString> &map) {
  QJsonObject o;
  for (auto it = map.cbegin(); it != map.cend(); ++it)
    if (!it.value().isEmpty()) o.insert(it.key(), it.value());
  return o;
}

QString timeText(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); }

}  // namespace

QByteArray AlertsJson(const QList<Alert> &alerts) {
  QJsonArray array;
  for (const Alert &a : alerts) {
    QJsonObject o;
    o.insert(QStringLiteral("labels"), mapObject(a.labels));
    o.insert(QStringLiteral("annotations"), mapObject(a.annotations));
    // A default-constructed QDateTime is invalid and would give an empty string, which is no
    // timestamp, so the key is omitted instead.
    if (a.startsAt.isValid()) o.insert(QStringLiteral("startsAt"), timeText(a.startsAt));
    if (a.endsAt.isValid()) o.insert(QStringLiteral("endsAt"), timeText(a.endsAt));
    array.append(o);
  }
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}
