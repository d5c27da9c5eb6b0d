#pragma once
// The window's side of the broadcast messages between monitors: received
// "@" texts (with their chime) and "!" lists go into the relay's broadcast
// log and bring up its window, the View menu's "&Message Broadcast Window"
// (`MegBst`) shows it, the Options menu's "&Disable chat" (`DisableChat`)
// keeps it hidden, and the log's notices are shown as message boxes. Owns the
// Chat window while it exists; the window is made when first needed.

#include <QObject>
#include <QPointer>
#include <functional>

#include "tools/Chat.h"

class BroadcastLog;
class Dialogs;
class QAction;
struct Settings;

class ChatControl final : public QObject {
  Q_OBJECT

 public:
  // playSound: PlaySound (honours Allow Sounds).
  ChatControl(QWidget *mainWindow, QAction *DisableChat, const Settings &settings,
              BroadcastLog &log, Dialogs &dialogs, std::function<void(int hz, int ms)> playSound,
              QObject *parent = nullptr);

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
  BroadcastLog &log_;
  Dialogs &dialogs_;
  std::function<void(int hz, int ms)> playSound_;
  QPointer<Chat> chat_;
};
