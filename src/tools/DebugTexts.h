#pragma once
// The debug texts of one relay session: the DebugLog and what decides how a
// text goes into it (the separator the debug window's View menu chooses, the
// limit its Size box holds, the stamp the operator aids put before each
// text) and the debug file. It lives with the session, so a session with no
// window keeps its texts; the debug window is a view over it and edits its
// options.
//
// A view follows it at its own pace: `waiting` is emitted when a text
// arrives while none waits, and again only after the view said it showed the
// text (shown()), so a flood of texts costs a view one call per frame.

#include <QObject>
#include <QString>
#include <functional>

#include "tools/DebugLog.h"

class DebugTexts final : public QObject {
  Q_OBJECT

 public:
  // The Size box's first text.
  static constexpr const char *kDefaultSize = "5000";

  explicit DebugTexts(QObject *parent = nullptr);

  // Puts `msg`, led by the stamp when one is set, on top of the text, cut
  // to the limit; a failing debug file is closed and reported.
  void print(const QString &msg);
  // Empties the text (the file keeps what it has).
  void clear();

  DebugSeparator separator() const { return separator_; }
  void setSeparator(DebugSeparator separator) { separator_ = separator; }
  // The limit as the Size box holds it (see DebugKeptLength); it cuts the
  // text when the next one is added.
  const QString &sizeText() const { return sizeText_; }
  void setSizeText(const QString &text) { sizeText_ = text; }
  // When set, what each text is prefixed with; unset by default.
  std::function<QString()> stamp;

  const DebugLog &log() const { return log_; }
  // For opening and closing the debug file.
  DebugLog &log() { return log_; }

  // A view has shown everything added so far: the next text emits
  // `waiting` again.
  void shown() { waitingSent_ = false; }

 signals:
  // A text arrived and none was waiting for the view.
  void waiting();
  void cleared();
  // Writing `path` failed; the file is closed already.
  void fileWriteFailed(const QString &path, const QString &error);

 private:
  DebugLog log_;
  DebugSeparator separator_ = DebugSeparator::NewLine;
  QString sizeText_ = QString::fromLatin1(kDefaultSize);
  bool waitingSent_ = false;
};
