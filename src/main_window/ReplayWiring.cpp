#include "main_window/ReplayWiring.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSignalBlocker>

#include "alarm_handling/AlarmHandling.h"
#include "alarms/AlarmSubsystem.h"
#include "gateway_view/ChannelPanel.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "preferences/Preferences.h"
#include "relay/Dispatcher.h"
#include "relay/MessageRing.h"
#include "replay/ReplayBar.h"
#include "replay/ReplayEngine.h"
#include "tools/MessageLogRecorder.h"

ReplayWiring::ReplayWiring(MonitorMain &window, MonitorSession &session, Dialogs &dialogs)
    : w_(window), session_(session), dialogs_(dialogs), replayed_(session.ring()) {
  session_.alarmHandling().setReplayed([this] { return replayedOffset(); });
  Preferences &prefs = w_.preferences();
  menuItem_ = new QAction(QStringLiteral("Repla&y controls"), w_.Options);
  menuItem_->setObjectName(QStringLiteral("ReplayControls"));
  menuItem_->setCheckable(true);
  w_.Options->insertAction(w_.EmailPageAdmin->menuAction(), menuItem_);
  connect(menuItem_, &QAction::triggered, this, [&prefs](bool on) { prefs.setValue(kBarOn, on); });
  connect(&prefs, &Preferences::changed, this, [this](const QString &key) {
    if (key.isEmpty() || key == kBarOn) apply();
  });
  apply();
}

ReplayWiring::~ReplayWiring() {
  session_.alarmHandling().setReplayed({});
  session_.messageLog().setDriver({});
  if (bar_) delete bar_;
}

replay::ReplayBar *ReplayWiring::bar() const { return bar_; }

void ReplayWiring::apply() {
  const bool on = w_.preferences().isOn(kBarOn);
  menuItem_->setChecked(on);
  if (on)
    session_.messageLog().setDriver(
        {[this](const QString &path) { return start(path); }, [this] { stop(); }});
  else
    session_.messageLog().setDriver({});
}

void ReplayWiring::drain() {
  MessageRing &ring = session_.ring();
  while (ring.pendingCount() > 0) session_.dispatcher().tick();
}

bool ReplayWiring::start(const QString &path) {
  if (!engine_) {
    replay::ReplayEngine::Hooks hooks;
    // The engine has moved its position to the record it feeds.
    hooks.play = [this](const QByteArray &text) {
      replayed_.storing(engine_->positionMs());
      session_.ring().store(text);
    };
    hooks.rebuild = [this](const QByteArray &text) {
      replayed_.storing(engine_->positionMs());
      session_.ring().store(text);
      drain();
    };
    hooks.backlog = [this] {
      return static_cast<qsizetype>(session_.ring().pendingCount()) +
             session_.ring().overflowCount();
    };
    // What was played before the seek is handled before the log starts
    // again, over the state the monitor had before the log.
    hooks.reset = [this] {
      drain();
      restoreSnapshot();
    };
    // States kept on the way through the log, to go back from the nearest
    // one rather than from the first record.
    hooks.keep = [this]() -> std::any { return current(); };
    hooks.putBack = [this](const std::any &state) {
      drain();
      putBack(std::any_cast<const Snapshot &>(state));
    };
    // The alarms a seek passes over are listed, not sounded or paged: the
    // operator is looking for a moment, and the room heard them when they
    // happened. The menu items come back as they were.
    hooks.seeking = [this](bool on) {
      // The switches go off quietly: their menu items keep their marks.
      SessionSwitches &sw = session_.switches();
      const QSignalBlocker quiet(&sw);
      if (on) {
        heldSounds_ = heldSounds_ || sw.soundsAllowed();
        heldPager_ = heldPager_ || sw.pagerOn();
        sw.setSoundsAllowed(false);
        sw.setPagerOn(false);
        return;
      }
      if (heldSounds_) sw.setSoundsAllowed(true);
      if (heldPager_) sw.setPagerOn(true);
      heldSounds_ = heldPager_ = false;
    };
    engine_ = std::make_unique<replay::ReplayEngine>(session_.clock(), std::move(hooks));
    connect(engine_.get(), &replay::ReplayEngine::finished, this,
            [this] { session_.messageLog().endOfLog(); });
  }
  drain();
  takeSnapshot();
  if (!engine_->open(path)) {
    snapshot_.reset();
    return false;
  }
  if (!bar_) bar_ = new replay::ReplayBar(*engine_, dialogs_, &w_);
  bar_->show();
  bar_->raise();
  return true;
}

void ReplayWiring::stop() {
  if (bar_) bar_->hide();
  if (engine_) engine_->close();
  snapshot_.reset();
}

void ReplayWiring::takeSnapshot() { snapshot_ = current(); }

void ReplayWiring::restoreSnapshot() {
  if (snapshot_) putBack(*snapshot_);
}

ReplayWiring::Snapshot ReplayWiring::current() {
  Snapshot s;
  s.table = session_.table().contents();
  for (const auto &[span, label] : s.table.spanLabels)
    if (const QCheckBox *box = session_.panel().Trace(span)) s.spanCaptions[span] = box->text();
  s.alarms = session_.alarms().list().mark();
  return s;
}

void ReplayWiring::putBack(const Snapshot &s) {
  session_.table().restore(s.table);
  for (const auto &[span, caption] : s.spanCaptions)
    if (QCheckBox *box = session_.panel().Trace(span); box && box->text() != caption)
      box->setText(caption);
  session_.alarms().list().rollBack(s.alarms);
}
