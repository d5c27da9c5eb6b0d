/*
 * The setters store only the latest value and start a zero-interval, single-shot timer. When it
 * fires, apply() writes the stored values to the label and clears them.
 */
#include "main_window/CallTextLine.h"

#include <QLabel>

#include "main_window/MonitorWidgets.h"

CallTextLine::CallTextLine(QLabel &label, QObject *parent) : QObject(parent), label_(label) {
  pass_.setSingleShot(true);
  pass_.setInterval(0);
  connect(&pass_, &QTimer::timeout, this, &CallTextLine::apply);
}

void CallTextLine::setText(const QString &text) {
  text_ = text;
  if (!pass_.isActive()) pass_.start();
}

void CallTextLine::setColours(TextColours colours) {
  colours_ = colours;
  if (!pass_.isActive()) pass_.start();
}

void CallTextLine::setSource(std::function<void()> take) { take_ = std::move(take); }

void CallTextLine::pending() {
  if (!pass_.isActive()) pass_.start();
}

void CallTextLine::apply() {
  // A source that calls setText() here restarts the timer; stopping it afterwards avoids a second
  // pass with nothing to show.
  if (take_) take_();
  pass_.stop();
  if (colours_) {
    SetBackColour(&label_, colours_->back);
    SetForeColour(&label_, colours_->text);
    colours_.reset();
  }
  if (text_) {
    if (label_.text() != *text_) label_.setText(*text_);
    text_.reset();
  }
}
