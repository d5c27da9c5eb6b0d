#pragma once
// The collected text of the debug information window and its debug file.
//
// Texts are put on top (newest first) with a separator after each one, and
// the whole text is cut to the limit written in the window's Size box. The
// text is kept as a list of pieces, newest first, so that adding a text and
// cutting the oldest ones costs no more than the text added, however large
// the limit: the window may stay hidden while thousands of texts arrive.
//
// While a debug file is open, every text added is appended to it whole, in
// the order of arrival, before any cut.

#include <QFile>
#include <QString>
#include <QStringView>
#include <deque>

enum class DebugSeparator {
  NewLine,  // CR LF after each text
  Tab,      // TAB after each text
};

// A debug file name is taken only when it holds a "." at its third character
// or later; the bare pattern "*.dbg" and names without a dot are refused.
bool DebugFileNameAccepted(QStringView fileName);

// Number of characters kept of a text of `length` characters when the Size
// box holds `sizeText`: the leading number of the text rounded to the nearest
// whole number (halves to even); no number keeps nothing, and neither does a
// negative number.
qsizetype DebugKeptLength(QStringView sizeText, qsizetype length);

class DebugLog {
 public:
  DebugLog() = default;
  DebugLog(const DebugLog &) = delete;
  DebugLog &operator=(const DebugLog &) = delete;

  // Puts `msg` and its separator on top of the text, hands the text to the
  // debug file when one is open, then cuts the text to the Size limit.
  // False when the debug file could not be written: the file is then closed
  // and fileError() tells why; the text itself is always added.
  bool DebugPrint(const QString &msg, DebugSeparator separator, QStringView sizeText);

  // Empties the text; writes nothing to the debug file.
  void clear();

  QString text() const;
  qsizetype length() const { return length_; }
  // Characters put on top since the log was made (texts and separators),
  // cut or cleared since or not: a view that showed the text when this was
  // n finds the texts added since as the first added() - n characters.
  qint64 added() const { return added_; }

  // The last text added: with CR LF in New Line mode, alone in Tab mode.
  const QString &LastMsg() const { return lastMsg_; }
  // The last text handed to the debug file (or skipped because none was open).
  const QString &LastFileMsg() const { return lastFileMsg_; }

  // Creates the debug file anew (an existing file is emptied) and keeps it
  // open; false when it cannot be created (fileError() tells why).
  bool openFile(const QString &path);
  void closeFile();
  bool isFileOpen() const { return file_.isOpen(); }
  QString fileName() const { return file_.fileName(); }
  const QString &fileError() const { return fileError_; }

 private:
  void prepend(QString piece);
  void cutTo(qsizetype keep);
  bool textChanged();

  std::deque<QString> pieces_;  // newest first; together they are the text
  qsizetype length_ = 0;
  qint64 added_ = 0;
  mutable QString joined_;
  mutable bool joinedValid_ = true;

  QString lastMsg_;
  QString lastFileMsg_;
  bool fileWritePending_ = false;  // a text was added and not yet handed to the file
  QFile file_;
  QString fileError_;
};
