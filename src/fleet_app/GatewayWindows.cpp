/*
 * Takes each gateway's session on a round trip. open() asks the host to lend it, made() builds the
 * window once it arrives, and closed() deletes the window and gives the session back. The window
 * works directly on the session, so it must be gone before the session returns to its own thread.
 * The entries of open_ keep a gateway from having two requests or two windows at a time.
 */
#include "fleet_app/GatewayWindows.h"

#include <QEvent>
#include <QTimer>

#include "fleet_host/FleetRuntime.h"
#include "fleet_host/GatewayHost.h"
#include "session/RelaySession.h"

GatewayWindows::GatewayWindows(FleetRuntime &runtime, Factory factory, QObject *parent)
    : QObject(parent), runtime_(runtime), factory_(std::move(factory)) {}

GatewayWindows::~GatewayWindows() { closeAll(); }

void GatewayWindows::open(int gateway) {
  GatewayHost *host = runtime_.host(gateway);
  if (host == nullptr || !factory_) return;
  Open &o = open_[gateway];
  if (o.window) {
    if (o.window->isMinimized()) o.window->showNormal();
    o.window->show();
    o.window->raise();
    o.window->activateWindow();
    return;
  }
  // A second click while the session is on its way must not connect again, or one loan would make
  // two windows.
  if (o.asked) return;
  o.asked = true;
  // Connected before lend() so the answer cannot be missed, and for one answer only, so that the
  // next opening does not run this handler too.
  connect(
      host, &GatewayHost::lent, this,
      [this, gateway](RelaySession *session) {
        if (session != nullptr) made(gateway, *session);
      },
      Qt::SingleShotConnection);
  host->lend();
}

void GatewayWindows::made(int gateway, RelaySession &session) {
  Open &o = open_[gateway];
  o.asked = false;
  QWidget *w = factory_(session);
  if (w == nullptr) {
    // The session goes home at once, and with asked already cleared the next open() tries afresh.
    if (GatewayHost *host = runtime_.host(gateway)) host->giveBack();
    return;
  }
  o.window = w;
  w->setProperty("lookoutGateway", gateway);
  w->installEventFilter(this);
  emit opened(gateway, w);
}

bool GatewayWindows::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Close) {
    const QVariant gateway = watched->property("lookoutGateway");
    if (gateway.isValid()) {
      // After the close has been handled: the window goes, the session home.
      const int g = gateway.toInt();
      // Deleting the window here would destroy it while its event is still being delivered. The
      // window may also refuse the close, which closed() tells from its still being visible.
      QTimer::singleShot(0, this, [this, g] { closed(g); });
    }
  }
  return QObject::eventFilter(watched, event);
}

void GatewayWindows::closed(int gateway) {
  auto it = open_.find(gateway);
  if (it == open_.end()) return;
  // Closed and shown again before this ran: it stays.
  if (it->second.window && it->second.window->isVisible()) return;
  delete it->second.window.data();
  open_.erase(it);
  if (GatewayHost *host = runtime_.host(gateway)) host->giveBack();
}

void GatewayWindows::closeAll() {
  for (auto &[gateway, o] : open_) {
    if (o.window) {
      o.window->removeEventFilter(this);
      delete o.window.data();
    }
    // Done for entries without a window too, as their session may already have been asked for.
    if (GatewayHost *host = runtime_.host(gateway)) host->giveBack();
  }
  open_.clear();
}

QWidget *GatewayWindows::window(int gateway) const {
  auto it = open_.find(gateway);
  return it == open_.end() ? nullptr : it->second.window.data();
}
