#pragma once
// Window captions that show outside text (the site title, names from the
// relay) literally: Qt takes "[*]" in a caption as the place of the
// modified-document mark; doubled it stands for itself.

#include <QString>

inline QString literalCaption(QString text) {
  return text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}
