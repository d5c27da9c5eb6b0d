/*
 * Replays a queue of prepared answers in place of real dialogs. The test fills script_ through the
 * expect and answer methods, then the code under test asks its questions, which all pass through
 * take(). That method logs the question, checks its kind against the front of the queue and hands
 * the answer back for the caller to unpack. Order therefore matters across all kinds of dialog,
 * not just within one.
 */
#include "platform/ScriptedDialogs.h"

#include <QtGlobal>
#include <utility>

ScriptedDialogs::ScriptedDialogs()
    : onFailure_([](const QString &why) { qFatal("%s", qUtf8Printable(why)); }) {}

void ScriptedDialogs::expectMessage() { script_.push_back({Kind::Message, false, {}}); }
void ScriptedDialogs::answerYesNo(bool yes) { script_.push_back({Kind::YesNo, yes, {}}); }
void ScriptedDialogs::answerInput(std::optional<QString> answer) {
  script_.push_back({Kind::Input, false, std::move(answer)});
}
void ScriptedDialogs::answerPassword(std::optional<QString> answer) {
  script_.push_back({Kind::Password, false, std::move(answer)});
}
void ScriptedDialogs::answerOpenFile(std::optional<QString> path) {
  script_.push_back({Kind::OpenFile, false, std::move(path)});
}
void ScriptedDialogs::answerSaveFile(std::optional<QString> path) {
  script_.push_back({Kind::SaveFile, false, std::move(path)});
}

// The handler must be callable, since take() invokes it without a check and an empty std::function
// throws std::bad_function_call.
void ScriptedDialogs::setFailureHandler(std::function<void(const QString &)> handler) {
  onFailure_ = std::move(handler);
}

QString ScriptedDialogs::kindName(Kind kind) {
  switch (kind) {
    case Kind::Message:
      return QStringLiteral("message");
    case Kind::YesNo:
      return QStringLiteral("yes/no question");
    case Kind::Input:
      return QStringLiteral("input prompt");
    case Kind::Password:
      return QStringLiteral("password prompt");
    case Kind::OpenFile:
      return QStringLiteral("open file dialog");
    case Kind::SaveFile:
      return QStringLiteral("save file dialog");
  }
  return QString();
}

// The question is recorded before any check, so asked() also lists those that failed.
std::optional<ScriptedDialogs::Answer> ScriptedDialogs::take(Question question) {
  asked_.append(question);
  if (script_.empty()) {
    // Both values go into one arg() call, so a "%1" inside the question text is not replaced in
    // turn.
    onFailure_(QStringLiteral("Unscripted %1: \"%2\"").arg(kindName(question.kind), question.text));
    return std::nullopt;
  }
  Answer next = script_.front();
  // A mismatch leaves the scripted answer in the queue. With one input answer scripted, a yes/no
  // question fails and returns false, remaining() stays 1, and a following input() still receives
  // that answer.
  if (next.kind != question.kind) {
    onFailure_(QStringLiteral("Scripted a %1 but got a %2: \"%3\"")
                   .arg(kindName(next.kind), kindName(question.kind), question.text));
    return std::nullopt;
  }
  script_.pop_front();
  return next;
}

void ScriptedDialogs::message(const QString &text, const QString &title) {
  take({Kind::Message, text, title, {}});
}

bool ScriptedDialogs::yesNo(const QString &text, const QString &title) {
  const auto a = take({Kind::YesNo, text, title, {}});
  // A fault and a scripted No both come out as false.
  return a && a->yes;
}

std::optional<QString> ScriptedDialogs::input(const QString &prompt, const QString &title,
                                              const QString &defaultText) {
  const auto a = take({Kind::Input, prompt, title, defaultText});
  // A fault gives the same nullopt as a scripted cancel; asked() and the failure handler tell them
  // apart.
  return a ? a->text : std::nullopt;
}

std::optional<QString> ScriptedDialogs::password(const QString &prompt, const QString &title) {
  const auto a = take({Kind::Password, prompt, title, {}});
  return a ? a->text : std::nullopt;
}

std::optional<QString> ScriptedDialogs::openFile(const QString &title, const QString &filter,
                                                 const QString &startPath) {
  // The dialog title takes the text slot, so it is what a failure message quotes.
  const auto a = take({Kind::OpenFile, title, filter, startPath});
  return a ? a->text : std::nullopt;
}

std::optional<QString> ScriptedDialogs::saveFile(const QString &title, const QString &filter,
                                                 const QString &startPath) {
  const auto a = take({Kind::SaveFile, title, filter, startPath});
  return a ? a->text : std::nullopt;
}
