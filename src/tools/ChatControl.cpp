/*
 * Routes relay messages and the menu click to the broadcast log and its Chat window, and shows the
 * log's notices as dialogs. The window comes from chat(), which makes one when there is none.
 * Closing it deletes it, which clears chat_ and tells the log to forget its texts.
 */
#include "tools/ChatControl.h"

#include <QAction>

#include "app/Settings.h"
#include "platform/Dialogs.h"
#include "tools/BroadcastLog.h"

ChatControl::ChatControl(QWidget *mainWindow, QAction *DisableChat, const Settings &settings,
                         BroadcastLog &log, Dialogs &dialogs,
                         std::function<void(int hz, int ms)> playSound, QObject *parent)
    : QObject(parent),
      mainWindow_(mainWindow),
      DisableChat_(DisableChat),
      settings_(settings),
      log_(log),
      dialogs_(dialogs),
      playSound_(std::move(playSound)) {
  connect(&log_, &BroadcastLog::notice, this,
          [this](BroadcastLog::Notice, const QString &text) { dialogs_.message(text); });
}

Chat &ChatControl::chat() {
  if (!chat_) {
    chat_ = new Chat(mainWindow_, settings_.WindowTitle, log_);
    // Closing the window discards it and what it showed.
    connect(chat_, &QObject::destroyed, this, [this] { log_.forget(); });
  }
  return *chat_;
}

void ChatControl::broadcastReceived(const QString &text) {
  if (playSound_) {
    for (const int hz : {440, 622, 880}) playSound_(hz, 50);
  }
  // Made before the add and even while chat is disabled, so the text reaches the box through the
  // added signal although a new window stays hidden.
  Chat &window = chat();
  log_.add(text);
  if (!DisableChat_->isChecked()) window.show();
}

void ChatControl::monitorsReceived(const QString &list) {
  if (!log_.monitorsAllowed()) return;
  chat();
  log_.setMonitors(list);
}

void ChatControl::MegBstClicked() {
  if (DisableChat_->isChecked()) return;
  Chat &window = chat();
  window.show();
  window.raise();
  window.activateWindow();
}
