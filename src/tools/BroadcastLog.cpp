/*
 * Keeps one relay's broadcast texts and monitor list in memory and emits its change signals after
 * the state is updated. Sending goes through the Link callbacks; one that is not set is skipped.
 */
#include "tools/BroadcastLog.h"

#include "app/RunState.h"

BroadcastLog::BroadcastLog(const RunState &state, Link link, QObject *parent)
    : QObject(parent), state_(state), link_(std::move(link)) {}

BroadcastLog::~BroadcastLog() = default;

void BroadcastLog::add(const QString &text) {
  received_.prepend(text);
  emit added(text);
}

void BroadcastLog::clearReceived() {
  received_.clear();
  emit receivedCleared();
}

bool BroadcastLog::monitorsAllowed() const { return state_.ChatAllowed; }

bool BroadcastLog::setMonitors(const QString &list) {
  if (!monitorsAllowed()) return false;
  monitors_ = list;
  emit monitorsChanged(monitors_);
  return true;
}

void BroadcastLog::askMonitors() {
  if (link_.send) link_.send(QByteArrayLiteral("!"));
}

bool BroadcastLog::broadcast(const QString &text) {
  // The check sees the text without the "@" prefix.
  if (link_.check) {
    const QString why = link_.check(text);
    if (!why.isEmpty()) {
      emit notice(Notice::NotSent, why);
      return false;
    }
  }
  if (link_.send) link_.send(QByteArrayLiteral("@") + text.toLatin1());
  return true;
}

void BroadcastLog::forget() {
  // No signal here, unlike clearReceived(): the window that followed them is closed.
  received_.clear();
  monitors_.clear();
}
