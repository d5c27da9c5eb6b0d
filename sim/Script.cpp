/*
 * Turns script text into a list of actions and steps through it with one cursor, next_. run()
 * hands actions out by signal until a pause makes it return to the event loop; the sleep timer or
 * monitorRegistered() then calls run() again, which goes on from the cursor.
 */
#include "Script.h"

#include <QTimer>

namespace sim {

QList<Action> Script::parse(const QByteArray &text, QStringList *warnings) {
  QList<Action> actions;
  const QList<QByteArray> lines = text.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QByteArray line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    const ParsedLine parsed = parseScriptLine(line);
    if (!parsed.error.isEmpty() && warnings) {
      warnings->append(QStringLiteral("line %1: %2").arg(i + 1).arg(parsed.error));
    }
    if (parsed.action) actions.append(*parsed.action);
  }
  return actions;
}

Script::Script(QList<Action> actions, std::function<bool()> hasMonitor, QObject *parent)
    : QObject(parent),
      actions_(std::move(actions)),
      hasMonitor_(std::move(hasMonitor)),
      sleep_(new QTimer(this)) {
  sleep_->setSingleShot(true);
  connect(sleep_, &QTimer::timeout, this, &Script::run);
}

void Script::start() { run(); }

void Script::monitorRegistered() {
  // A registration during a sleep, or before the script waits, must not resume it, or the sleep
  // would be cut short.
  if (!waiting_) return;
  waiting_ = false;
  run();
}

void Script::run() {
  while (next_ < actions_.size()) {
    // The cursor moves on before the action is handled, so a resumed run starts after the pause
    // instead of repeating it.
    const Action action = actions_[next_++];
    switch (action.kind) {
      case Action::Kind::Sleep:
        sleep_->start(action.count);
        return;
      case Action::Kind::WaitMonitor:
        if (!hasMonitor_()) {
          waiting_ = true;
          return;
        }
        break;
      default:
        emit actionRequested(action);
        // "#quit" ends the program: nothing after it runs.
        if (action.kind == Action::Kind::Quit) {
          next_ = actions_.size();
          return;
        }
        break;
    }
  }
}

}  // namespace sim
