#pragma once
// Chat: the "Message Broadcast" window. Broadcast texts received from the
// relay go on top of `Received`; Enter in `ToSend` broadcasts the typed text
// ("@" + text); `MonConnected` shows the relay's list of connected monitors.
// The window is created when first needed and discarded when the operator
// closes it (its texts with it).

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class Chat final : public QWidget {
  Q_OBJECT

 public:
  // `mainWindow` places the window and owns it; `send` sends a command to the
  // relay ("!" on creation, "@" + text on Enter); `check` tells why a typed
  // text cannot go to the relay (empty when it can).
  Chat(QWidget *mainWindow, const QString &windowTitle,
       std::function<void(const QByteArray &)> send,
       std::function<QString(const QString &)> check);

  // A broadcast text: put on top of Received, followed by a line end.
  void addReceived(const QString &text);
  // The connected monitors' list replaces MonConnected.
  void setMonitors(const QString &list);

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

 signals:
  // A typed text could not go to the relay; the operator is told.
  void notSent(const QString &why);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  bool event(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void sendTyped();
  void copySelection();

  QPointer<QWidget> mainWindow_;
  std::function<void(const QByteArray &)> send_;
  std::function<QString(const QString &)> check_;
  // Sizes and places the resize rule works from, in twips, kept as 16-bit
  // numbers: window width and height, Received width and height, ToSend top
  // and width, MonConnected height and left, ClearButton left, Label3 left,
  // Label2 top.
  std::array<qint16, 11> kept_{};
  bool sized_ = false;
};
