#pragma once
// The acknowledgement indicator: the label AckLbl (caption = letter of the
// last reply, never cleared; background = outcome) and the one-shot Timer1
// that returns it to grey a second later. Shared by the relay link (yellow
// while a refresh starts) and the dispatcher (green/red replies). The window
// paints what changed() reports and greys the NoRoute box on rested().

#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/Colour.h"

class AckIndicator : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTimer1Ms = 1000;

  explicit AckIndicator(QObject *parent = nullptr);

  QString caption() const { return caption_; }
  Colour background() const { return background_; }

  // Caption and background together ("shows S on green").
  void show(const QString &letter, Colour background);
  // Background only; the caption stays.
  void setBackground(Colour background);

  // Starts Timer1. Enabling it while it runs starts the second again, so
  // every reply stays visible for a full second.
  void enableTimer1();
  bool timer1Enabled() const { return Timer1.isActive(); }
  // Stops Timer1 without a tick (the end of the program).
  void stopTimer1() { Timer1.stop(); }

  // Tick of Timer1: grey background, Timer1 off, rested() for the window.
  void onTimer1();

 signals:
  void changed(const QString &caption, Colour background);
  void rested();

 private:
  QString caption_;
  Colour background_ = colours::Grey;
  QTimer Timer1;
};
