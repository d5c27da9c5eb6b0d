#pragma once
// Access keys ("&" before a character of a caption) made unique within one
// group of captions: the items of one menu, or the menu titles and buttons
// of one window. The first caption to claim a key keeps it; a later one
// moves its "&" to the first free letter or digit after its old key, then
// from its start, and loses it when every character is taken. A caption
// without a key gets the first free letter or digit, after the others have
// been served. "&&" is a literal ampersand and stays as it is.

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

namespace accesskeys {

// The caption's access key in lower case; nothing when it has none.
std::optional<QChar> keyOf(const QString &caption);

// The captions with unique keys, in the same order. `taken` are keys
// already used elsewhere in the group (lower case).
QStringList unique(const QStringList &captions, QString taken = {});

}  // namespace accesskeys
