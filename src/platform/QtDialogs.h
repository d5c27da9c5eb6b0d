#pragma once
// The real Dialogs service: Qt message boxes, input prompts and file
// dialogs, all modal. Texts are shown as plain text, whatever they contain.

#include <QPointer>
#include <QWidget>

#include "platform/Dialogs.h"

class QtDialogs final : public Dialogs {
 public:
  explicit QtDialogs(QWidget *parent = nullptr);

  // Window the dialogs are centred on and modal to; may be null.
  void setParent(QWidget *parent) { parent_ = parent; }

  void message(const QString &text, const QString &title = {}) override;
  bool yesNo(const QString &text, const QString &title = {}) override;
  std::optional<QString> input(const QString &prompt, const QString &title = {},
                               const QString &defaultText = {}) override;
  std::optional<QString> password(const QString &prompt, const QString &title = {}) override;
  std::optional<QString> openFile(const QString &title, const QString &filter,
                                  const QString &startPath = {}) override;
  std::optional<QString> saveFile(const QString &title, const QString &filter,
                                  const QString &startPath = {}) override;

 private:
  std::optional<QString> prompt(const QString &prompt, const QString &title,
                                const QString &defaultText, bool hidden);

  QPointer<QWidget> parent_;
};
