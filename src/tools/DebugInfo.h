#pragma once
// DebugInfo: the modeless debug information window, a view over the debug
// texts of a relay session (DebugTexts): newest first, cut to the limit in
// its Size box, and while "To File" is checked written to a debug file in
// arrival order. The Size box and the View menu set the texts' options.
// It has no close box: its Hide button (or the main window's menu) hides it.
//
// While it is shown, DebugText follows the texts at the display's pace: at
// most once a frame it puts on top, in one insertion, what arrived since
// the last frame and takes off the bottom what the limit cut.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "tools/DebugTexts.h"

class Dialogs;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QWindow;

class DebugInfo final : public QMainWindow {
  Q_OBJECT

 public:
  // `mainWindow` is the window this one is placed against and whose caption,
  // without its first windowTitle.size() characters, ends this caption; it
  // also owns this window. Dialogs answers the file dialog and messages.
  // `texts` (a session's) must outlive the window.
  DebugInfo(QWidget *mainWindow, const QString &windowTitle, Dialogs &dialogs, DebugTexts &texts);
  // A window over texts of its own.
  DebugInfo(QWidget *mainWindow, const QString &windowTitle, Dialogs &dialogs);
  ~DebugInfo() override;

  // Puts `msg` on top of the collected text; never shows the window.
  void DebugPrint(const QString &msg);
  DebugTexts &texts() { return texts_; }

  // The collected text (also while the window is hidden and not yet redrawn).
  QString collectedText() const { return texts_.log().text(); }
  const QString &LastMsg() const { return texts_.log().LastMsg(); }
  bool isFileOpen() const { return texts_.log().isFileOpen(); }
  // DebugText's updates since the window was made.
  qint64 refreshes() const { return refreshes_; }

  // DebugText follows the texts at most once in this many ms.
  static constexpr int kFrameMs = 16;

  QPushButton *Clear = nullptr;
  QLabel *Label1 = nullptr;
  QLineEdit *Size = nullptr;
  QCheckBox *ToFile = nullptr;
  QPushButton *Hide = nullptr;
  QPlainTextEdit *DebugText = nullptr;
  QMenu *View = nullptr;
  QAction *Tabs = nullptr;
  QAction *NewLine = nullptr;

 signals:
  // The operator hid the window (Hide, or a close from the window manager);
  // the main window unchecks ShowDebug.
  void hiddenByOperator();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

 private:
  void onClear();
  void onHide();
  void onToFileClicked(bool checked);
  void stopFile();
  void reportWriteFailure(const QString &path, const QString &error);
  void copySelection();
  void placeAtMainWindow();
  void onFocusWindowChanged(QWindow *now);
  void applyResizeRule();
  void scheduleRefresh();
  void refreshNow();
  void onCleared();
  void onFileWriteFailed(const QString &path, const QString &error);

  std::unique_ptr<DebugTexts> ownTexts_;
  DebugTexts &texts_;
  QPointer<QWidget> mainWindow_;
  Dialogs &dialogs_;
  // File name the save dialog shows next: the pattern, then the last choice.
  QString dialogFileName_;
  QPointer<QWindow> lastFocusWindow_;

  // DebugText shows the collected text as it was when texts_.log().added()
  // was shownAdded_; while hidden it follows only when shown again.
  QString shown_;
  qint64 shownAdded_ = 0;
  QTimer frame_;
  QElapsedTimer sinceRefresh_;
  qint64 refreshes_ = 0;
};
