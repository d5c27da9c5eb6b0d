/*
 * Splits the payload at each comma and passes every piece, empty ones too, through fields::shown
 * before listing it.
 */
#include "summary/PeerList.h"

#include "relay/Fields.h"

QStringList PeerListEntries(QByteArrayView payload) {
  QStringList entries;
  qsizetype start = 0;
  for (qsizetype i = 0; i < payload.size(); ++i) {
    if (payload[i] != ',') continue;
    entries << fields::shown(payload.sliced(start, i - start));
    start = i + 1;
  }
  entries << fields::shown(payload.sliced(start));
  return entries;
}
