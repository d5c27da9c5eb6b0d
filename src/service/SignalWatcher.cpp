/*
 * Carries signals from the handler to the event loop through one socket pair shared by the
 * process. The pair also marks that a watcher is in charge, so a second one finds it open and
 * stays inactive. The constructor opens the pair before it sets the handlers, and the destructor
 * undoes this in reverse.
 */
#include "service/SignalWatcher.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read by the event loop.
int gPair[2] = {-1, -1};
struct sigaction gPrevious[kSignals.size()];

void onSignal(int number) {
  // The interrupted code may be about to read its own errno, which write() can change.
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  // Non-blocking: a full pair drops the byte rather than stopping the
  // process; a burst of the same signal needs one answer anyway.
  [[maybe_unused]] const ssize_t n = ::write(gPair[0], &byte, 1);
  errno = saved;
}

}  // namespace

SignalWatcher::SignalWatcher(QObject *parent) : QObject(parent) {
  if (gPair[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gPair) != 0) {
    gPair[0] = gPair[1] = -1;
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(gPair[1], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &SignalWatcher::onReadable);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &gPrevious[i]);
}

SignalWatcher::~SignalWatcher() {
  if (!notifier_) return;
  // Handlers go back first: a signal after the close would write to a closed or reused descriptor.
  for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
  notifier_.reset();
  ::close(gPair[0]);
  ::close(gPair[1]);
  gPair[0] = gPair[1] = -1;
}

void SignalWatcher::onReadable() {
  unsigned char bytes[64];
  ssize_t n = 0;
  // Reads until the non-blocking socket is empty, emitting in order of arrival.
  while ((n = ::read(gPair[1], bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      const int number = bytes[i];
      if (number == SIGHUP) {
        emit reopenRequested();
      } else {
        emit stopRequested(number);
      }
    }
  }
}
