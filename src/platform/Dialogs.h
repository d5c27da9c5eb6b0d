#pragma once
// Message boxes, prompts and file dialogs go through one service so that a
// test can answer them. The program uses QtDialogs (lookout_platform_ui);
// tests use ScriptedDialogs.

#include <QString>
#include <QStringList>

#include <optional>

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Message box with an OK button; returns when it is closed.
  virtual void message(const QString &text, const QString &title = {}) = 0;
  // Yes/No question; true for Yes.
  virtual bool yesNo(const QString &text, const QString &title = {}) = 0;
  // Input prompt; nothing when cancelled.
  virtual std::optional<QString> input(const QString &prompt, const QString &title = {},
                                       const QString &defaultText = {}) = 0;
  // Password prompt (echo hidden); nothing when cancelled.
  virtual std::optional<QString> password(const QString &prompt, const QString &title = {}) = 0;
  // File dialogs: the chosen path, or nothing when cancelled. filter as in
  // "Debug files (*.dbg)".
  virtual std::optional<QString> openFile(const QString &title, const QString &filter,
                                          const QString &startPath = {}) = 0;
  virtual std::optional<QString> saveFile(const QString &title, const QString &filter,
                                          const QString &startPath = {}) = 0;
};
