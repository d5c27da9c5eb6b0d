#pragma once
// The real Launcher: programs start detached with QProcess and an argument
// list (no shell); files and addresses open through xdg-open.

#include "platform/Launcher.h"

class ProcessLauncher final : public Launcher {
 public:
  bool start(const QString &program, const QStringList &arguments) override;
  bool open(const QString &fileOrUrl) override;
};
