#pragma once
// The broadcast messages between the monitors of one relay: the texts
// received ("@" from the relay), newest first, the relay's list of connected
// monitors ("!"), taken only once start-up is done, and the texts the
// operator broadcasts. No widget: the broadcast window follows the change
// signals, and a text that cannot be sent comes out as a notice.

#include <QObject>
#include <QStringList>
#include <functional>

struct RunState;

class BroadcastLog final : public QObject {
  Q_OBJECT

 public:
  struct Link {
    std::function<void(const QByteArray &)> send;  // SendCommand
    // Why a typed text cannot go to the relay; empty when it can.
    std::function<QString(const QString &)> check;
  };
  // What a notice is about; its text is what the operator reads.
  enum class Notice : unsigned char {
    NotSent,  // the typed text cannot go to the relay as it is
  };

  BroadcastLog(const RunState &state, Link link, QObject *parent = nullptr);
  ~BroadcastLog() override;

  // A received text goes on top.
  void add(const QString &text);
  // The received texts, newest first.
  const QStringList &received() const { return received_; }
  void clearReceived();

  // Monitor lists are taken once start-up is done.
  bool monitorsAllowed() const;
  // The list replaces the one before; false (nothing kept) before start-up
  // is done.
  bool setMonitors(const QString &list);
  const QString &monitors() const { return monitors_; }
  // Asks the relay for its list of connected monitors.
  void askMonitors();

  // The typed text to every monitor ("@" + text); false, with a notice and
  // nothing sent, when the link cannot carry it.
  bool broadcast(const QString &text);

  // The window that showed them was closed: the received texts and the
  // list go with it.
  void forget();

 signals:
  void added(const QString &text);
  void receivedCleared();
  void monitorsChanged(const QString &list);
  void notice(BroadcastLog::Notice kind, const QString &text);

 private:
  const RunState &state_;
  Link link_;
  QStringList received_;
  QString monitors_;
};
