#pragma once
// The DataRec tick: takes one message from the ring, records it when the
// message log is recording, and routes it by its type letter. While messages
// are pending the ticks run back to back; DataRec stops when the ring is
// empty and starts again when a message is stored.

#include <QByteArray>
#include <QObject>
#include <QTimer>

class AckIndicator;
class Clock;
class MessageRing;
class MonitorView;
struct Settings;

class Dispatcher : public QObject {
  Q_OBJECT

 public:
  Dispatcher(MessageRing &ring, AckIndicator &ack, MonitorView &view, const Settings &settings,
             const Clock &clock, QObject *parent = nullptr);
  ~Dispatcher() override;

  // Tick of DataRec: takes and handles at most one message.
  void tick();
  bool dataRecActive() const { return DataRec.isActive(); }
  // Stops DataRec at the end of the program; a message stored afterwards
  // starts it again.
  void stop() { DataRec.stop(); }

 private:
  void wake();
  void handle(const QByteArray &text);
  void positiveReply(const QByteArray &payload);
  void negativeReply(const QByteArray &payload);
  void status(const QByteArray &payload);
  void clock(const QByteArray &payload);

  MessageRing &ring_;
  AckIndicator &ack_;
  MonitorView &view_;
  const Settings &settings_;
  const Clock &clock_;
  QTimer DataRec;
};
