/*
 * Keeps a single tray icon in step with the wall model's totals and the operator's choice. A
 * change of totals starts a short timer, so a burst of changes ends in one update(), while a
 * changed preference updates at once. The icon is made, redrawn and taken away in update() alone,
 * apart from the destructor, and the static helpers work out its colour and tool tip from the
 * totals.
 */
#include "fleet_app/FleetTray.h"

#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QSystemTrayIcon>
#include <cstdio>

#include "alarm_handling/AlarmHandlingChoices.h"
#include "preferences/Preferences.h"

FleetTray::FleetTray(FleetWallModel &model, Preferences &preferences, QObject *parent)
    : QObject(parent),
      trayAvailable([] { return QSystemTrayIcon::isSystemTrayAvailable(); }),
      model_(model),
      preferences_(preferences) {
  pace_.setSingleShot(true);
  pace_.setInterval(kPaceMs);
  connect(&pace_, &QTimer::timeout, this, &FleetTray::update);
  connect(&model_, &FleetWallModel::totalsChanged, this, [this] {
    // A running timer is left alone, since restarting it under a steady stream of changes would
    // put the update off for ever. Changes at 0, 100 and 200 ms give one update at about 250 ms.
    if (on_ && !pace_.isActive()) pace_.start();
  });
  connect(&preferences_, &Preferences::changed, this, [this](const QString &key) {
    if (key.isEmpty() || key == AlarmHandlingChoices::kTray) follow();
  });
  on_ = AlarmHandlingChoices::of(preferences_).tray;
  // The first look once the event loop runs (a test may still say whether
  // its desktop has a tray).
  if (on_) pace_.start();
}

// The icon is made without a parent, so nothing else deletes it.
FleetTray::~FleetTray() { delete tray_; }

void FleetTray::follow() {
  on_ = AlarmHandlingChoices::of(preferences_).tray;
  update();
}

void FleetTray::update() {
  // A direct call does the work of a pending timer, which would otherwise repeat it.
  pace_.stop();
  if (!on_) {
    delete tray_;
    tray_ = nullptr;
    return;
  }
  if (!trayAvailable || !trayAvailable()) {
    if (!saidNoTray_) {
      saidNoTray_ = true;
      std::fprintf(stderr, "lookout: no system tray: the tray icon is not shown\n");
      std::fflush(stderr);
    }
    // The choice stays on, so each later update asks again and the icon can still appear once the
    // desktop has a tray.
    return;
  }
  const FleetWallModel::Totals totals = model_.totals();
  const WorstState worst = worstOf(totals);
  if (!tray_) {
    tray_ = new QSystemTrayIcon;
    // Other activations, such as a middle click or the context menu, do not raise the wall.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
      if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) emit raiseWanted();
    });
    tray_->setIcon(iconOf(worst));
    shown_ = worst;
  } else if (worst != shown_) {
    tray_->setIcon(iconOf(worst));
    shown_ = worst;
  }
  const QString tip = tipOf(totals);
  if (tray_->toolTip() != tip) tray_->setToolTip(tip);
  if (!tray_->isVisible()) tray_->show();
}

WorstState FleetTray::worstOf(const FleetWallModel::Totals &totals) {
  // Relies on the values of WorstState rising from best to worst: the highest one with a gateway
  // in it wins.
  for (int s = kWorstStates - 1; s >= 0; --s)
    if (totals.byState[static_cast<size_t>(s)] > 0) return static_cast<WorstState>(s);
  return WorstState::Starting;
}

QString FleetTray::tipOf(const FleetWallModel::Totals &totals) {
  QStringList lines;
  lines << QStringLiteral("Lookout: %1 gateway%2, worst: %3")
               .arg(totals.gateways)
               .arg(totals.gateways == 1 ? QString() : QStringLiteral("s"))
               .arg(gatewaystate::nameOf(worstOf(totals)));
  QStringList states;
  // Stops short of Ok, which is added after the loop so that it ends the list: 2 silent and 22 ok
  // read "2 silent, 22 ok".
  for (int s = kWorstStates - 1; s > static_cast<int>(WorstState::Ok); --s)
    if (const int n = totals.byState[static_cast<size_t>(s)]; n > 0)
      states << QStringLiteral("%1 %2").arg(n).arg(
          gatewaystate::nameOf(static_cast<WorstState>(s)));
  if (const int ok = totals.count(WorstState::Ok); ok > 0)
    states << QStringLiteral("%1 ok").arg(ok);
  if (!states.isEmpty()) lines << states.join(QStringLiteral(", "));
  lines << QStringLiteral("%1 calls in progress, %2 unacknowledged alarms")
               .arg(totals.calls)
               .arg(totals.unacknowledged);
  return lines.join(QLatin1Char('\n'));
}

QIcon FleetTray::iconOf(WorstState state) {
  const Colour fill = gatewaystate::fillOf(state);
  const QColor colour(fill.red(), fill.green(), fill.blue());
  QPixmap pixmap(32, 32);
  // A new pixmap's contents are undefined, and the corners outside the rounded square are never
  // painted.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour.darker(160), 2));
  p.setBrush(colour);
  // The pen is 2 wide and centred on the edge, so the outline reaches from 1 to 31 and is not cut
  // off by the 32 pixel pixmap.
  p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
  p.end();
  return QIcon(pixmap);
}
