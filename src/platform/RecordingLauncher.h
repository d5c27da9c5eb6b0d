#pragma once
// Test double of the Launcher service: records every request and starts
// nothing.

#include <QList>

#include "platform/Launcher.h"

class RecordingLauncher final : public Launcher {
 public:
  struct Call {
    bool isOpen = false;  // open() rather than start()
    QString program;      // the program, or the file or address for open()
    QStringList arguments;
  };

  // What start() and open() report back (true: the program started).
  void setResult(bool started) { result_ = started; }
  const QList<Call> &calls() const { return calls_; }

  bool start(const QString &program, const QStringList &arguments) override {
    calls_.append({false, program, arguments});
    return result_;
  }
  bool open(const QString &fileOrUrl) override {
    calls_.append({true, fileOrUrl, {}});
    return result_;
  }

 private:
  QList<Call> calls_;
  bool result_ = true;
};
