#pragma once
// Test double of the Dialogs service: answers come from a script the test
// writes beforehand, and every question asked is recorded. A question that
// has no scripted answer, or whose kind differs from the next scripted one,
// is a test fault: the failure handler runs (by default qFatal, so the test
// stops loudly instead of waiting for an operator) and a neutral answer
// (No, cancelled) is returned if the handler returns.

#include <QList>
#include <deque>
#include <functional>

#include "platform/Dialogs.h"

class ScriptedDialogs final : public Dialogs {
 public:
  enum class Kind { Message, YesNo, Input, Password, OpenFile, SaveFile };

  struct Question {
    Kind kind;
    QString text;   // message, question or prompt; the title for file dialogs
    QString title;  // title; the filter for file dialogs
    QString extra;  // default text of an input prompt; start path of a file dialog
  };

  ScriptedDialogs();

  // Script, in the order the questions will come.
  void expectMessage();
  void answerYesNo(bool yes);
  void answerInput(std::optional<QString> answer);
  void answerPassword(std::optional<QString> answer);
  void answerOpenFile(std::optional<QString> path);
  void answerSaveFile(std::optional<QString> path);

  const QList<Question> &asked() const { return asked_; }
  // Scripted answers not used yet.
  int remaining() const { return static_cast<int>(script_.size()); }

  // Replaces the default failure handler (qFatal).
  void setFailureHandler(std::function<void(const QString &)> handler);

  static QString kindName(Kind kind);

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
  struct Answer {
    Kind kind;
    bool yes = false;
    std::optional<QString> text;
  };

  // Records the question and takes the next answer; nothing after a fault.
  std::optional<Answer> take(Question question);

  std::deque<Answer> script_;
  QList<Question> asked_;
  std::function<void(const QString &)> onFailure_;
};
