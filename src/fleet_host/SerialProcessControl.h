#pragma once
// Process control shared by sessions in threads of their own: one call at a
// time reaches the process control it stands for (the X11 one keeps one
// display connection).

#include <mutex>

#include "platform/ProcessControl.h"

class SerialProcessControl final : public ProcessControl {
 public:
  explicit SerialProcessControl(ProcessControl &inner) : inner_(inner) {}

  Result terminateByWindowTitle(const QString &title) override {
    const std::lock_guard lock(mutex_);
    return inner_.terminateByWindowTitle(title);
  }

 private:
  ProcessControl &inner_;
  std::mutex mutex_;
};
