#pragma once
// The relay's list of peers and DS0 groups ("p" payload): entries separated
// by ",", no quoting. Every field is an entry, the one after the last ","
// included, so a payload ending in "," gives a last, empty entry and an
// empty payload one empty entry.

#include <QByteArrayView>
#include <QStringList>

QStringList PeerListEntries(QByteArrayView payload);
