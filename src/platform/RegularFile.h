#pragma once
// Opening a file that is read to its end: only a regular file will do. A
// FIFO would block on opening or reading, and a device such as /dev/zero
// never ends.

#include <QFile>
#include <QString>

// Opens path for reading when it names a regular file (a link to one counts)
// and false otherwise, without waiting on what it names.
bool openRegularFile(QFile &file, const QString &path);
