#pragma once
// Chat: the "Message Broadcast" window over the relay's broadcast log.
// `Received` shows the received texts, newest on top; Enter in `ToSend`
// broadcasts the typed text; `MonConnected` shows the relay's list of
// connected monitors. The window is created when first needed and discarded
// when the operator closes it (the log forgets its texts then).

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>

class BroadcastLog;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class Chat final : public QWidget {
  Q_OBJECT

 public:
  // `mainWindow` places the window and owns it; `log` holds what it shows
  // and is asked for the monitors' list on creation.
  Chat(QWidget *mainWindow, const QString &windowTitle, BroadcastLog &log);

  QLabel *Label1 = nullptr;  // "Messages Received"
  QPlainTextEdit *Received = nullptr;
  QLabel *Label2 = nullptr;  // "Messages to Broadcast"
  QPlainTextEdit *ToSend = nullptr;
  QLabel *Label3 = nullptr;  // "Conected Monitors"
  QPlainTextEdit *MonConnected = nullptr;
  QPushButton *ClearButton = nullptr;

  // Designed client size, in twips.
  static constexpr int kWidth = 6240;
  static constexpr int kHeight = 4200;
  // Offset of the window from the main window's top-left corner, in twips.
  static constexpr int kBelowMain = 1000;
  static constexpr int kRightOfMain = 1500;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  bool event(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void sendTyped();
  void copySelection();
  // A received text on top of Received, followed by a line end.
  void addReceived(const QString &text);

  QPointer<QWidget> mainWindow_;
  BroadcastLog &log_;
  // Sizes and places the resize rule works from, in twips, kept as 16-bit
  // numbers: window width and height, Received width and height, ToSend top
  // and width, MonConnected height and left, ClearButton left, Label3 left,
  // Label2 top.
  std::array<qint16, 11> kept_{};
  bool sized_ = false;
};
