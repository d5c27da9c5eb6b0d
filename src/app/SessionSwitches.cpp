/*
 * Routes every set through one compare-and-store step, then emits the matching signal with the new
 * value. Each switch stands alone: no setter reads or changes another, and values are taken as
 * given, with no range check here.
 */
#include "app/SessionSwitches.h"

namespace {

// Stores value and says whether it changed.
template <typename T>
bool assign(T &field, T value) {
  // An equal value ends the call here, so a slot that sets the same switch back to the value just
  // signalled causes no second signal. The field is stored before the caller emits, so slots
  // reading the getter see the new value.
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

void SessionSwitches::setSoundsAllowed(bool on) {
  if (assign(soundsAllowed_, on)) emit soundsAllowedChanged(on);
}

void SessionSwitches::setPagerOn(bool on) {
  if (assign(pagerOn_, on)) emit pagerOnChanged(on);
}

void SessionSwitches::setRecording(bool on) {
  if (assign(recording_, on)) emit recordingChanged(on);
}

void SessionSwitches::setPlaying(bool on) {
  if (assign(playing_, on)) emit playingChanged(on);
}

void SessionSwitches::setPrivileged(bool on) {
  if (assign(privileged_, on)) emit privilegedChanged(on);
}

void SessionSwitches::setDebugTracing(bool on) {
  if (assign(debugTracing_, on)) emit debugTracingChanged(on);
}

void SessionSwitches::setListMaximum(int lines) {
  if (assign(listMaximum_, lines)) emit listMaximumChanged(lines);
}

void SessionSwitches::setWatchdogIntervalMs(int ms) {
  if (assign(watchdogIntervalMs_, ms)) emit watchdogIntervalMsChanged(ms);
}

void SessionSwitches::setDs0Groups(bool on) {
  if (assign(ds0Groups_, on)) emit ds0GroupsChanged(on);
}

void SessionSwitches::setNoRoute(int state) {
  if (assign(noRoute_, state)) emit noRouteChanged(state);
}

void SessionSwitches::setGroupColorItem(int item) {
  if (assign(groupColorItem_, item)) emit groupColorItemChanged(item);
}
