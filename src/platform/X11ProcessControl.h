#pragma once
// Process control by window title on X11.
//
// The top-level windows are the window manager's client list
// (_NET_CLIENT_LIST) or, without a window manager, the children of each
// screen's root window. A window's title is its _NET_WM_NAME, else its
// WM_NAME. Its process comes from the X-Resource extension (the server knows
// the process id of every local client); a _NET_WM_PID is trusted only when
// the window's WM_CLIENT_MACHINE is this computer.
//
// Only the process found is touched: it is asked to end (SIGTERM), and
// killed (SIGKILL) when it is still there a second later; events keep
// running while it is waited for. This program
// itself and process 1 are never signalled. Several windows with the title
// are fine when they all belong to one process; windows of different
// processes make the title ambiguous and nothing is terminated.

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/ProcessControl.h"

class X11ProcessControl final : public ProcessControl {
 public:
  // display: the X display to search, as in DISPLAY; empty for DISPLAY.
  explicit X11ProcessControl(QByteArray display = {});

  Result terminateByWindowTitle(const QString &title) override;

  // One top-level window whose title is exactly title, with its process id
  // (0 when the process could not be learnt).
  struct Window {
    quint32 id = 0;
    qint64 pid = 0;
  };
  // Every top-level window titled title; empty without a display.
  QList<Window> windowsTitled(const QString &title) const;

  // Ends one process: SIGTERM, then SIGKILL after graceMs. True when the
  // process has ended (a zombie waiting for its parent counts as ended).
  // Never signals this program or process 1.
  static bool terminateProcess(qint64 pid, int graceMs = 1000);

 private:
  QByteArray display_;
};
