#include "relay/AckIndicator.h"

AckIndicator::AckIndicator(QObject *parent) : QObject(parent) {
  Timer1.setParent(this);  // moves with the indicator to another thread
  Timer1.setSingleShot(true);
  Timer1.setInterval(kTimer1Ms);
  connect(&Timer1, &QTimer::timeout, this, &AckIndicator::onTimer1);
}

void AckIndicator::show(const QString &letter, Colour background) {
  caption_ = letter;
  background_ = background;
  emit changed(caption_, background_);
}

void AckIndicator::setBackground(Colour background) {
  background_ = background;
  emit changed(caption_, background_);
}

void AckIndicator::enableTimer1() { Timer1.start(); }

// The stop matters when this is called directly: it cancels a timeout still pending.
void AckIndicator::onTimer1() {
  Timer1.stop();
  setBackground(colours::Grey);
  emit rested();
}
