#pragma once
// The broadcast messages between monitors: received "@" texts and "!" lists,
// the View menu's "&Message Broadcast Window" (`MegBst`) and the Options
// menu's "&Disable chat" (`DisableChat`). Owns the Chat window while it
// exists; the window is made when first needed.

#include <QObject>
#include <QPointer>
#include <functional>

#include "tools/Chat.h"

class Dialogs;
class QAction;
struct RunState;
struct Settings;

class ChatControl final : public QObject {
  Q_OBJECT

 public:
  struct Hooks {
    std::function<void(const QByteArray &)> send;  // SendCommand
    std::function<void(int hz, int ms)> playSound;  // PlaySound (honours Allow Sounds)
    // Why a typed text cannot go to the relay; empty when it can.
    std::function<QString(const QString &)> check;
  };

  ChatControl(QWidget *mainWindow, QAction *DisableChat, const Settings &settings,
              const RunState &state, Dialogs &dialogs, Hooks hooks, QObject *parent = nullptr);

  // "@" + text from the relay.
  void broadcastReceived(const QString &text);
  // "!" + list from the relay; ignored until start-up is done.
  void monitorsReceived(const QString &list);
  // MegBst.
  void MegBstClicked();

  // The window, nullptr while there is none.
  Chat *window() const { return chat_; }

 private:
  Chat &chat();

  QWidget *mainWindow_;
  QAction *DisableChat_;
  const Settings &settings_;
  const RunState &state_;
  Dialogs &dialogs_;
  Hooks hooks_;
  QPointer<Chat> chat_;
};
