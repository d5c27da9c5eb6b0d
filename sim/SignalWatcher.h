#pragma once
// Turns SIGTERM and SIGINT into a Qt signal, so the simulator ends from its
// event loop and closes its sockets in order. SIGPIPE is ignored (a monitor
// or a console reader that went away is not a reason to die), and so are
// SIGTTIN and SIGTTOU (a background run on a terminal is never stopped).

#include <QObject>

class QSocketNotifier;

namespace sim {

class SignalWatcher : public QObject {
  Q_OBJECT

 public:
  explicit SignalWatcher(QObject *parent = nullptr);
  ~SignalWatcher() override;

 signals:
  void terminationRequested();

 private:
  void onNotified();

  QSocketNotifier *notifier_ = nullptr;
};

}  // namespace sim
