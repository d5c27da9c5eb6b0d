#pragma once
// The gateways' own windows over the fleet: the classic main window of one
// gateway, opened from its tile. Its relay session is lent to the window's
// thread while the window exists (the window reads and drives it directly,
// as the one-gateway program does) and goes back to its own thread when the
// window is closed: the window goes, the session runs on, and opening it
// again makes a new window over the same session, as the operator left it.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class FleetRuntime;
class RelaySession;

class GatewayWindows final : public QObject {
  Q_OBJECT

 public:
  // Makes the window over a session (lent to this thread).
  using Factory = std::function<QWidget *(RelaySession &session)>;

  GatewayWindows(FleetRuntime &runtime, Factory factory, QObject *parent = nullptr);
  ~GatewayWindows() override;

  // Shows the gateway's window: raised when it is open, else made once its
  // session has come to this thread. Nothing for a gateway that does not run.
  void open(int gateway);
  // The gateway's window while it is open.
  QWidget *window(int gateway) const;
  // Every window goes and every session goes home (before the runtime stops).
  void closeAll();

 signals:
  void opened(int gateway, QWidget *window);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void made(int gateway, RelaySession &session);
  void closed(int gateway);

  FleetRuntime &runtime_;
  Factory factory_;
  struct Open {
    QPointer<QWidget> window;
    bool asked = false;  // the session was asked to come
  };
  std::map<int, Open> open_;
};
