#pragma once
// DebugInfo: the modeless debug information window. It collects diagnostic
// texts newest first (DebugPrint), cut to the limit in its Size box, and while
// "To File" is checked writes every text to a debug file in arrival order.
// It has no close box: its Hide button (or the main window's menu) hides it.

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

#include "tools/DebugLog.h"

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
  DebugInfo(QWidget *mainWindow, const QString &windowTitle, Dialogs &dialogs);

  // Puts `msg` on top of the collected text; never shows the window.
  void DebugPrint(const QString &msg);
  // When set, what each text is prefixed with (the operator aids' time of
  // day to the second); unset by default.
  std::function<QString()> Stamp;

  // The collected text (also while the window is hidden and not yet redrawn).
  QString collectedText() const { return log_.text(); }
  const QString &LastMsg() const { return log_.LastMsg(); }
  bool isFileOpen() const { return log_.isFileOpen(); }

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

  QPointer<QWidget> mainWindow_;
  Dialogs &dialogs_;
  DebugLog log_;
  // File name the save dialog shows next: the pattern, then the last choice.
  QString dialogFileName_;
  QPointer<QWindow> lastFocusWindow_;

  // DebugText shows the collected text; while hidden it is redrawn only when
  // shown again, while visible at most once per refresh interval.
  QTimer refreshTimer_;
  bool textStale_ = false;
};
