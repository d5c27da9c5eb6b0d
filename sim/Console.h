#pragma once
// The simulator's console: lines on stdin are commands (see Action.h), and
// stdout carries the "listening" line and one "recv" line per command
// received, each written and flushed as a whole line.
//
// Stdin reaching its end is not a reason to stop: the simulator keeps
// serving, so it can run in the background. When stdout is a pipe it is
// written without blocking; lines wait in memory while the reader is slow,
// up to a limit beyond which they are dropped, so a reader that stops
// reading never stalls the relay.

#include <QByteArray>
#include <QObject>

#include "Action.h"

class QSocketNotifier;

namespace sim {

class Console : public QObject {
  Q_OBJECT

 public:
  explicit Console(QObject *parent = nullptr);
  ~Console() override;

  // Starts reading commands from stdin (nothing happens when stdin is closed).
  void startInput();
  void writeLine(const QByteArray &line);

 signals:
  // `gateways`: those a line starting with "@LIST" is for; empty: every one.
  void actionRequested(const sim::Action &action, const QList<sim::GatewayRange> &gateways);

 private:
  void onReadable();
  void onWritable();
  void takeLine(QByteArray line);
  void flushOut();

  QSocketNotifier *in_ = nullptr;
  QSocketNotifier *out_ = nullptr;
  QByteArray inBuf_;
  bool skippingLine_ = false;  // inside an overlong input line
  QByteArray outBuf_;
  bool outBroken_ = false;
  qint64 dropped_ = 0;
};

}  // namespace sim
