#pragma once
// Starts other programs with an argument list, never through a shell.

#include <QString>
#include <QStringList>

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts program detached; false when it could not be started.
  virtual bool start(const QString &program, const QStringList &arguments) = 0;
  // Opens a file or URL with the desktop's default handler (xdg-open).
  virtual bool open(const QString &fileOrUrl) = 0;
};
