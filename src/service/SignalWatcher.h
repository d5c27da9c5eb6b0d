#pragma once
// SIGTERM and SIGINT ask for a clean stop, SIGHUP for the message log to be
// reopened (after logrotate moved it). The handler only writes the signal's
// number into a socket pair; the event loop reads it there (a
// QSocketNotifier) and emits the signal, so nothing runs inside the
// handler. One watcher per process; the handlers it replaced come back when
// it goes.

#include <QObject>
#include <QSocketNotifier>
#include <memory>

class SignalWatcher : public QObject {
  Q_OBJECT

 public:
  explicit SignalWatcher(QObject *parent = nullptr);
  ~SignalWatcher() override;
  SignalWatcher(const SignalWatcher &) = delete;
  SignalWatcher &operator=(const SignalWatcher &) = delete;

  // False when the handlers could not be set (a second watcher, no socket
  // pair): the signals then keep their default actions.
  bool active() const { return notifier_ != nullptr; }

 signals:
  // SIGTERM or SIGINT: the number says which.
  void stopRequested(int signal);
  // SIGHUP.
  void reopenRequested();

 private:
  void onReadable();

  std::unique_ptr<QSocketNotifier> notifier_;
};
