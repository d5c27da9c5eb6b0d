#pragma once
// Test double of the ProcessControl service: records every title asked for
// and answers with a chosen result; no process is touched.

#include <QStringList>

#include "platform/ProcessControl.h"

class RecordingProcessControl final : public ProcessControl {
 public:
  void setResult(Result result) { result_ = result; }
  const QStringList &titles() const { return titles_; }

  Result terminateByWindowTitle(const QString &title) override {
    titles_.append(title);
    return result_;
  }

 private:
  QStringList titles_;
  Result result_ = Result::NoWindow;
};
