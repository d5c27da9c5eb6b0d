#pragma once
// The maintenance actions on marked channels: the command buttons above the
// channel panel (Busyout, Unbusy, Unmark All, Ping, Start), the ping of one
// channel by the right mouse button, and the failed-call details switch.
//
// The busyout, unbusy and ping loop walks the cells in ascending channel
// order and waits 10 ms with events running after each marked cell, so
// status messages and further clicks are handled meanwhile; it reads each
// cell when it reaches it. Commands leave through the send function; the
// window's controls are read through the queries the session sets.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class ChannelTable;

class ChannelActions : public QObject {
  Q_OBJECT

 public:
  // Indexes of the buttons Command2(i).
  static constexpr int kBusyout = 0;
  static constexpr int kUnbusy = 1;
  static constexpr int kUnmarkAll = 2;
  static constexpr int kPing = 3;
  static constexpr int kStart = 5;

  // Values of a three-state check box.
  static constexpr int kUnchecked = 0;
  static constexpr int kChecked = 1;
  static constexpr int kGrayed = 2;

  using Send = std::function<void(const QByteArray &command)>;
  using Beep = std::function<void(int frequency, int ms)>;
  using Wait = std::function<void(int ms)>;

  // `noRouteWanted` is the main window's NoRouteWanted flag; it must outlive
  // the actions.
  ChannelActions(ChannelTable &table, bool &noRouteWanted, QObject *parent = nullptr);

  void setSend(Send send) { send_ = std::move(send); }
  // The tone played when a button finds nothing marked (it sounds whether
  // or not sounds are allowed).
  void setBeep(Beep beep) { beep_ = std::move(beep); }
  // Default: the platform's Yield.
  void setWait(Wait wait) { wait_ = std::move(wait); }
  // The value of Truncate ("&Hard/Soft") and the text of PhNumber.
  void setTruncateQuery(std::function<int()> query) { truncate_ = std::move(query); }
  void setPhoneNumberQuery(std::function<QString()> query) { phoneNumber_ = std::move(query); }
  // Why a typed text cannot be sent (empty when it can), and how the
  // operator is told.
  void setTypedTextCheck(std::function<QString(const QString &what, const QString &text)> check) {
    typedTextCheck_ = std::move(check);
  }
  void setTell(std::function<void(const QString &)> tell) { tell_ = std::move(tell); }

  // Click on Command2(i).
  void Command2Click(int i);
  // Right-button release on the state box of `ch`.
  void PingChannel(qint16 ch);

  // Mouse release on NoRoute: `v` is the box's value at that moment. Sends
  // the failed-call details command and updates NoRouteWanted; the box then
  // shows grayed until the relay answers.
  void NoRouteRelease(int v);
  // The value NoRoute has at a release: `before` is its value at the press;
  // a click flips a checked or unchecked box and leaves a grayed one grayed
  // (which repeats the wish); a release without a click leaves it.
  static int noRouteValueAtRelease(int before, bool clicked);

  // The far-end address in a call text of the form "N -> address": the
  // address up to the first blank after it (to the end when there is none);
  // empty for a text of any other form.
  static QString farEndAddress(const QString &callText);

  bool NoRouteWanted() const { return noRouteWanted_; }

 private:
  void markedLoop(int i);
  void Start();

  ChannelTable &table_;
  bool &noRouteWanted_;
  Send send_;
  Beep beep_;
  Wait wait_;
  std::function<int()> truncate_;
  std::function<QString()> phoneNumber_;
  std::function<QString(const QString &, const QString &)> typedTextCheck_;
  std::function<void(const QString &)> tell_;
};
