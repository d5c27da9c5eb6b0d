/*
 * Connects relay messages and the menu to one Chat window that is built on demand. Every use goes
 * through chat(), which makes a new window when the last one has been closed, so no reference to
 * it should be kept between calls.
 */
#include "tools/ChatControl.h"

#include <QAction>

#include "app/RunState.h"
#include "app/Settings.h"
#include "platform/Dialogs.h"

ChatControl::ChatControl(QWidget *mainWindow, QAction *DisableChat, const Settings &settings,
                         const RunState &state, Dialogs &dialogs, Hooks hooks, QObject *parent)
    : QObject(parent),
      mainWindow_(mainWindow),
      DisableChat_(DisableChat),
      settings_(settings),
      state_(state),
      dialogs_(dialogs),
      hooks_(std::move(hooks)) {}

Chat &ChatControl::chat() {
  if (!chat_) {
    chat_ = new Chat(mainWindow_, settings_.WindowTitle, hooks_.send, hooks_.check);
    connect(chat_, &Chat::notSent, this, [this](const QString &why) { dialogs_.message(why); });
  }
  return *chat_;
}

void ChatControl::broadcastReceived(const QString &text) {
  if (hooks_.playSound) {
    for (const int hz : {440, 622, 880}) hooks_.playSound(hz, 50);
  }
  Chat &window = chat();
  // The text is stored even while chat is disabled, so it is there when the window is next shown.
  window.addReceived(text);
  if (!DisableChat_->isChecked()) window.show();
}

void ChatControl::monitorsReceived(const QString &list) {
  // Checked before chat(), so an early list does not create the window.
  if (!state_.ChatAllowed) return;
  chat().setMonitors(list);
}

void ChatControl::MegBstClicked() {
  if (DisableChat_->isChecked()) return;
  Chat &window = chat();
  window.show();
  window.raise();
  window.activateWindow();
}
