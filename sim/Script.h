#pragma once
// Scripted traffic: one action per line (see Action.h), run in order from
// the start of the program. "#sleep" and "#wait-monitor" pause the script
// without pausing the relay; the other actions are handed to the simulator.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "Action.h"

class QTimer;

namespace sim {

class Script : public QObject {
  Q_OBJECT

 public:
  // The actions of a script text; lines that are not understood are skipped
  // and described in `warnings` with their line numbers.
  static QList<Action> parse(const QByteArray &text, QStringList *warnings);

  // `hasMonitor` tells whether a monitor has registered (for "#wait-monitor").
  Script(QList<Action> actions, std::function<bool()> hasMonitor, QObject *parent = nullptr);

  void start();
  bool finished() const { return next_ >= actions_.size() && !waiting_; }

 public slots:
  // Called when a monitor registers; resumes a script waiting for one.
  void monitorRegistered();

 signals:
  void actionRequested(const sim::Action &action);

 private:
  void run();

  QList<Action> actions_;
  std::function<bool()> hasMonitor_;
  qsizetype next_ = 0;
  bool waiting_ = false;  // for a monitor
  QTimer *sleep_ = nullptr;
};

}  // namespace sim
