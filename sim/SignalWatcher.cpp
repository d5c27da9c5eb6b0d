#include "SignalWatcher.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace sim {

namespace {

int pipeFds[2] = {-1, -1};

extern "C" void onSignal(int) {
  const char byte = 1;
  // Nothing to do when the pipe is full: a wake-up is already pending.
  [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
}

}  // namespace

SignalWatcher::SignalWatcher(QObject *parent) : QObject(parent) {
  std::signal(SIGPIPE, SIG_IGN);
  // Run in the background of a terminal, reading the console must fail (and
  // count as its end) rather than stop the relay.
  std::signal(SIGTTIN, SIG_IGN);
  std::signal(SIGTTOU, SIG_IGN);
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pipeFds) != 0) return;
  notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SignalWatcher::onNotified);
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

SignalWatcher::~SignalWatcher() {
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  for (int &fd : pipeFds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void SignalWatcher::onNotified() {
  char buf[64];
  while (::read(pipeFds[0], buf, sizeof buf) > 0) {
  }
  emit terminationRequested();
}

}  // namespace sim
