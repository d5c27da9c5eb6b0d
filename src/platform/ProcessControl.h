#pragma once
// Process control by window title: find the top-level window whose title is
// exactly a given text, get the process that owns it, and terminate that
// process.

#include <QString>

class ProcessControl {
 public:
  enum class Result {
    Terminated,  // the window's process was found and has ended
    Failed,      // a window has the title, but its process was not ended
    NoWindow,    // no top-level window has the title
  };

  virtual ~ProcessControl() = default;
  virtual Result terminateByWindowTitle(const QString &title) = 0;
};
