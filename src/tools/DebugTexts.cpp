/*
 * Puts texts into the log and turns the outcome into signals.
 */
#include "tools/DebugTexts.h"

DebugTexts::DebugTexts(QObject *parent) : QObject(parent) {}

void DebugTexts::print(const QString &msg) {
  const QString path = log_.fileName();
  const QString text = stamp ? stamp() + msg : msg;
  const bool written = log_.DebugPrint(text, separator_, sizeText_);
  if (!waitingSent_) {
    // Set before emitting, so a slot calling shown() directly rearms it.
    waitingSent_ = true;
    emit waiting();
  }
  if (!written) emit fileWriteFailed(path, log_.fileError());
}

void DebugTexts::clear() {
  log_.clear();
  emit cleared();
}
