/*
 * Puts the optional operator aids over the main window and its session. The constructor makes the
 * menu items, connections, hooks and event filters once; apply() reads the choices from the
 * preferences and switches the aids on or off, and runs again after a change. Handlers that fire
 * later consult choices_, so nothing needs reconnecting. A one-second tick keeps the freshness
 * display, span colours and open legend current, while the event filter sizes and places windows.
 * The hooks and the panel overlay refer to this object or to what it owns, so the destructor takes
 * them back.
 */
#include "main_window/OperatorAidsWiring.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <utility>

#include "alarms/AlarmList.h"
#include "alarms/AlarmSubsystem.h"
#include "app/Settings.h"
#include "gateway_view/CallDetail.h"
#include "gateway_view/ChannelActions.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "operator_aids/AccessKeys.h"
#include "operator_aids/AidsPreferencesDialog.h"
#include "operator_aids/AidsStatusBar.h"
#include "operator_aids/ColourLegend.h"
#include "operator_aids/Confirmation.h"
#include "operator_aids/Freshness.h"
#include "operator_aids/LegendWindow.h"
#include "operator_aids/SpanCondition.h"
#include "operator_aids/StaleCurtain.h"
#include "operator_aids/StateFirstPainter.h"
#include "operator_aids/WindowFit.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "preferences/Preferences.h"
#include "relay/RelayLink.h"

namespace {
// Doubles as a marker: placeholders() puts the design text back only where it finds exactly this
// text.
const QString kNeverReceived = QStringLiteral("—");
constexpr int kTickMs = 1000;
// Before the window manager has framed a window, a title bar's worth.
constexpr int kUnframedTitle = 40;
// A moved window's place is saved once it has rested this long.
constexpr int kSaveDelayMs = 500;
// Windows that place themselves beside the main window give way to the
// aids' placing while this property is set.
const char *const kKeepsOwnPlace = "keepsOwnPlace";
const char *const kGraphsFollowWidth = "graphsFollowWidth";

// A window's outer rectangle; before it is framed, its size with a title.
QRect outerRect(const QWidget *w) {
  // A frame taller than the client area means the window manager has added its title. Until then
  // the two are equal, and a window 300 pixels high is reckoned as 340.
  if (w->isVisible() && w->frameGeometry().height() > w->height()) return w->frameGeometry();
  return QRect(w->pos(), w->size() + QSize(0, kUnframedTitle));
}

// Reduces the link's states to the few the freshness display tells apart. The switch has no
// default, so a compiler can warn when a state is added; Closed and Listening leave it and share
// the last return.
Freshness::Link linkOf(LinkState s) {
  switch (s) {
    case LinkState::Connected:
    case LinkState::Open:
      return Freshness::Link::Connected;
    case LinkState::ConnectionPending:
    case LinkState::ResolvingHost:
    case LinkState::HostResolved:
    case LinkState::Connecting:
      return Freshness::Link::Connecting;
    case LinkState::Error:
      return Freshness::Link::Refused;
    case LinkState::Closing:
      return Freshness::Link::ClosedByRelay;
    case LinkState::Closed:
    case LinkState::Listening:
      break;
  }
  return Freshness::Link::Closed;
}

// Takes "X" and "x" alike, but the whole caption must be that one letter.
bool isMarked(const QString &caption) { return caption.compare(u"X", Qt::CaseInsensitive) == 0; }
}  // namespace

// freshness_ is built from *ownClock_. Members are initialised in the order the class declares
// them, not the order written here, so ownClock_ has to be declared before freshness_.
OperatorAidsWiring::OperatorAidsWiring(MonitorMain &window, MonitorSession &session,
                                       Dialogs &dialogs)
    : w_(window),
      session_(session),
      dialogs_(dialogs),
      ownClock_(std::make_unique<SystemClock>()),
      freshness_(std::make_unique<Freshness>(*ownClock_)) {
  Preferences &prefs = w_.preferences();

  w_.View->addSeparator();
  menuItem_ = w_.View->addAction(QStringLiteral("&Operator aids"));
  menuItem_->setObjectName(QStringLiteral("OperatorAids"));
  menuItem_->setCheckable(true);
  preferencesItem_ = w_.View->addAction(QStringLiteral("Operator aids se&ttings…"));
  preferencesItem_->setObjectName(QStringLiteral("OperatorAidsSettings"));
  // The click only stores the choice; the aids follow through Preferences::changed below, the same
  // way as for a choice stored from elsewhere. triggered, unlike toggled, is not emitted by the
  // setChecked in apply().
  connect(menuItem_, &QAction::triggered, this,
          [&prefs](bool on) { prefs.setValue(AidsChoices::kOn, on); });
  connect(preferencesItem_, &QAction::triggered, this, [this] {
    if (!dialog_) dialog_ = new AidsPreferencesDialog(w_.preferences(), &w_);
    dialog_->show();
    dialog_->raise();
  });
  connect(&prefs, &Preferences::changed, this, [this](const QString &key) {
    // An empty key counts as a change that may concern the aids, so it applies them as well.
    if (key.isEmpty() || key.startsWith(QLatin1String("aids/"))) apply();
  });

  tick_.setInterval(kTickMs);
  connect(&tick_, &QTimer::timeout, this, &OperatorAidsWiring::onTick);
  connect(&session_.link(), &RelayLink::stateChanged, this, [this] {
    // A state missed while the choice is off does no harm: apply() calls noteLink() when it is
    // switched on.
    if (!choices_.freshness) return;
    noteLink();
    showFreshness();
  });

  // A refused password is said in words, not only by the red "E".
  connect(
      &session_.ack(), &AckIndicator::changed, this, [this](const QString &caption, Colour back) {
        // Caption and colour must both match, so an "E" on another background brings up no
        // message.
        if (choices_.confirm && caption == QLatin1String("E") && back == colours::Red)
          dialogs_.message(
              QStringLiteral("The relay refused the password: privileged commands stay locked."));
      });
  // The status bar may not exist yet: apply() makes it only once some aid is on, and then sets the
  // privileged mark from the switches itself.
  connect(w_.Privileged, &QAction::toggled, this, [this](bool on) {
    if (statusBar_) statusBar_->setPrivileged(choices_.confirm && on);
  });
  // After the session has opened the window.
  connect(w_.CallDet, &QAction::triggered, this, [this] {
    if (choices_.windows) fitCallDetails();
  });
  // Through the window's filter the child windows are noticed as they appear, and each then gets
  // this same filter.
  w_.installEventFilter(this);
  session_.panel().installEventFilter(this);
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(kSaveDelayMs);
  connect(&saveTimer_, &QTimer::timeout, this, &OperatorAidsWiring::savePlaces);
  // These three hooks capture this object; the destructor must empty them, or a later command,
  // close or height request would call into freed memory.
  session_.ConfirmCommand2 = [this](int i) { return confirmCommand2(i); };
  w_.CloseAllowed = [this] { return confirmClose(); };
  session_.SetsWindowHeight = [this](int twips) {
    // The grid is drawn larger than its twips: a window the aids sized is
    // only ever made taller by the start-up's rule.
    if (!choices_.windows) return false;
    // The answer is true even when the height stays, because false would let the start-up set it
    // and shrink the window. With the window at 900 pixels and a request worth 800, it stays at
    // 900.
    if (Twips::toPx(twips) > w_.height()) w_.SetHeightTwips(twips);
    return true;
  };

  // Items added to a menu later (by other features) get their keys when it
  // opens.
  for (QAction *a : w_.menuBar()->actions())
    if (QMenu *menu = a->menu())
      connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        if (choices_.timesAndKeys) uniqueKeysIn(menu);
      });
  connect(w_.AlarmsList->model(), &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex &, int first, int last) { stampAlarmLines(first, last); });

  // The design texts are taken before apply() runs, since apply() may replace them with the dash,
  // which would then be remembered as the design.
  placeholders_ = {{w_.UpTime, w_.UpTime->text()}, {w_.InterfaceName, w_.InterfaceName->text()}};
  apply();
}

OperatorAidsWiring::~OperatorAidsWiring() {
  // Moves still waiting for the save timer would otherwise be lost.
  savePlaces();
  // The overlay holds a plain pointer to the painter, so it comes off the panel before stateFirst_
  // is destroyed.
  if (stateFirst_) session_.panel().setOverlay({});
  session_.ConfirmCommand2 = nullptr;
  session_.SetsWindowHeight = nullptr;
  w_.CloseAllowed = nullptr;
}

StaleCurtain *OperatorAidsWiring::curtain() const { return curtain_; }
AidsPreferencesDialog *OperatorAidsWiring::preferencesDialog() const { return dialog_; }
LegendWindow *OperatorAidsWiring::legendWindow() const { return legend_; }

// The window is made once and its rows are filled anew at each call; after that onTick() refreshes
// them while it is visible.
void OperatorAidsWiring::showLegend() {
  if (!legend_) legend_ = new LegendWindow(&w_);
  legend_->setRows(colourLegend(session_.table()));
  legend_->show();
  legend_->raise();
}

// The new Freshness has neither the silence limit nor the link's state; apply() hands it both when
// the freshness choice is on.
void OperatorAidsWiring::setClock(const Clock &clock) {
  freshness_ = std::make_unique<Freshness>(clock);
  apply();
}

// Safe to repeat: parts are made only when absent, and the helpers given false undo their own
// work. The status bar comes first because showFreshness() writes to it and uniqueAccessKeys()
// includes its buttons.
void OperatorAidsWiring::apply() {
  const Preferences &prefs = w_.preferences();
  choices_ = AidsChoices::read(prefs);
  {
    const QSignalBlocker block(menuItem_);
    menuItem_->setChecked(prefs.isOn(AidsChoices::kOn));
  }
  // Made when the first aid is switched on, afterwards only shown or hidden, so its signals are
  // connected just once.
  if (choices_.any() && statusBar_ == nullptr) {
    statusBar_ = new AidsStatusBar(&w_);
    w_.setStatusBar(statusBar_);
    connect(statusBar_, &AidsStatusBar::leavePrivilegedClicked, this, [this] {
      // As the menu item does: asks the relay, which answers.
      if (session_.switches().privileged()) w_.Privileged->trigger();
    });
    connect(statusBar_, &AidsStatusBar::legendClicked, this, &OperatorAidsWiring::showLegend);
  }
  if (statusBar_) {
    statusBar_->setVisible(choices_.any());
    statusBar_->setLinkShown(choices_.freshness);
    statusBar_->setPrivileged(choices_.confirm && session_.switches().privileged());
    statusBar_->setLegendOffered(choices_.legend);
  }

  if (choices_.freshness || choices_.legend) {
    // start() on a running timer begins its interval again; without the test, a series of
    // preference changes would keep putting off the tick.
    if (!tick_.isActive()) tick_.start();
  } else {
    tick_.stop();
  }
  if (choices_.freshness) {
    freshness_->setSilenceSeconds(choices_.freshnessSeconds);
    // The curtain is made once and kept; switching the choice off only gives it an empty banner.
    if (!curtain_) {
      curtain_ = new StaleCurtain(session_.panel());
      // The lines under the panel show the same stale data.
      curtain_->alsoDim(*w_.CallText);
      curtain_->alsoDim(*w_.LastAlarm);
    }
    // The link is noted first, because the texts shown next are drawn from it.
    noteLink();
    showFreshness();
  } else if (curtain_) {
    curtain_->setBanner({});
  }
  colourSpanLabels(choices_.legend);
  uniqueAccessKeys(choices_.timesAndKeys);
  session_.alarms().list().setSeconds(choices_.timesAndKeys);
  // Debug lines: their time of day to the second in front.
  if (choices_.timesAndKeys)
    session_.view().setDebugStamp(
        [] { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")); });
  else
    session_.view().setDebugStamp({});

  ChannelPanel &panel = session_.panel();
  // Acts only when the choice differs from what is installed, so an unrelated preference change
  // does not rebuild the painter.
  if (choices_.stateFirst && !stateFirst_) {
    stateFirst_ = std::make_unique<StateFirstPainter>(session_.table(), panel);
    panel.setOverlay([painter = stateFirst_.get()](QPainter &p, const QRegion &region) {
      painter->paint(p, region);
    });
  } else if (!choices_.stateFirst && stateFirst_) {
    // The overlay goes before the painter, whose plain pointer it captured.
    panel.setOverlay({});
    stateFirst_.reset();
  }
  if (!choices_.legend && legend_) legend_->hide();
  placeholders(choices_.freshness);
  panel.setColumnNumbers(choices_.legend);
  scaleGrid();
  if (choices_.windows) sizeFirst();
  // Covers the windows placed so far, skipping those since destroyed. With the choice off the
  // properties become false, and the windows may place and size themselves again.
  for (const QPointer<QWidget> &child : std::as_const(placed_)) {
    if (!child) continue;
    child->setProperty(kKeepsOwnPlace, choices_.windows);
    child->setProperty(kGraphsFollowWidth, choices_.windows);
  }
}

// Fits the grid to the panel as it is now, both measured in pixels, so it has to run again
// whenever the panel is resized; eventFilter() sees to that.
void OperatorAidsWiring::scaleGrid() {
  ChannelPanel &panel = session_.panel();
  if (!choices_.windows) {
    panel.setScale(1.0);
    return;
  }
  const ChannelTable &table = session_.table();
  const QSize grid =
      Twips::toPx(windowfit::fittedGridTwips(table.CellOriginX(), table.CellOriginY()));
  panel.setScale(windowfit::gridScale(panel.size(), grid));
}

void OperatorAidsWiring::sizeFirst() {
  // The size is set at most once and only before the window is shown, so switching the choice on
  // later does not resize a window in use. The flag is set before the screen is looked up, so a
  // start without a screen is not tried again.
  if (firstSized_ || w_.isVisible()) return;
  firstSized_ = true;
  const QScreen *screen = w_.screen();
  if (screen == nullptr) return;
  const ChannelTable &table = session_.table();
  const QSize gridTw = windowfit::fittedGridTwips(table.CellOriginX(), table.CellOriginY());
  // The panel keeps 500 twips of the window's width beside it; the window
  // is widened for the cells' columns as they arrive, so it is taken at
  // the width they need.
  const QSize designed = w_.size().expandedTo(QSize(Twips::toPx(gridTw.width() + 500), 0));
  // designed is the larger of the present width and what the grid needs: a grid 9500 twips wide
  // asks for 10000 twips of window, while a window already wider keeps its width. Its height is
  // left as it was.
  const QSize size = windowfit::firstSize(designed, Twips::toPx(gridTw),
                                          screen->availableGeometry(), QSize(0, kUnframedTitle));
  w_.resize(size);
}

// The window is moved by the difference between the two corners, and only if there is one. An
// outer rectangle starting at x -30 that is brought to 0 moves the window 30 pixels to the right.
void OperatorAidsWiring::keepMainWindowOnScreen() {
  const QScreen *screen = w_.screen();
  if (screen == nullptr) return;
  const QRect outer = outerRect(&w_);
  const QRect kept = windowfit::clampToScreen(outer, screen->availableGeometry());
  if (kept.topLeft() != outer.topLeft()) w_.move(w_.pos() + (kept.topLeft() - outer.topLeft()));
}

// Accepts only direct children that are windows of their own, of type Window or Tool; dialogs,
// menus and tool tips have other window types and are left alone. The first test is what makes the
// cast to QWidget valid.
bool OperatorAidsWiring::isChildWindow(const QObject *o) const {
  if (!o->isWidgetType()) return false;
  const auto *w = static_cast<const QWidget *>(o);
  if (w == &w_ || !w->isWindow() || w->parentWidget() != &w_) return false;
  return w->windowType() == Qt::Window || w->windowType() == Qt::Tool;
}

// The key is built from the screen as well as the window, and falls back on the class name, so
// unnamed windows of one class on the same screen share a place.
QString OperatorAidsWiring::placeKeyFor(const QWidget *child) const {
  const QScreen *screen = child->screen();
  const QString name = child->objectName().isEmpty()
                           ? QString::fromLatin1(child->metaObject()->className())
                           : child->objectName();
  return windowfit::placeKey(name, screen ? screen->name() : QString(),
                             screen ? screen->size() : QSize());
}

// Uses the child's own screen, else the main window's, and leaves the child where it is when there
// is neither. A remembered text that yields no place counts as none.
void OperatorAidsWiring::placeChild(QWidget *child) {
  const QScreen *screen = child->screen();
  if (screen == nullptr) screen = w_.screen();
  if (screen == nullptr) return;
  const std::optional<QPoint> remembered =
      windowfit::placeFromText(w_.preferences().value(placeKeyFor(child)).toString());
  std::vector<QPoint> open;
  for (QWidget *other : w_.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    if (other != child && isChildWindow(other) && other->isVisible()) open.push_back(other->pos());
  const QRect outer = outerRect(child);
  const QPoint at = windowfit::openingPlace(remembered, w_.pos(), outer.size(), open,
                                            screen->availableGeometry());
  child->move(at);
}

void OperatorAidsWiring::savePlaces() {
  saveTimer_.stop();
  // The list is emptied before the choice is tested, so moves noted just before the windows choice
  // went off are dropped and not saved at some later time. Windows destroyed since have become
  // null and are skipped.
  const QList<QPointer<QWidget>> moved = std::exchange(moved_, {});
  if (!choices_.windows) return;
  for (const QPointer<QWidget> &child : moved)
    if (child) w_.preferences().setValue(placeKeyFor(child), windowfit::placeText(child->pos()));
}

void OperatorAidsWiring::noteLink() {
  // In demonstration mode messages come from a log, so the link's own state is not consulted.
  if (session_.settings().DemoMode) {
    freshness_->setLink(Freshness::Link::Playback);
    return;
  }
  const LinkState s = session_.link().state();
  freshness_->setLink(linkOf(s), s == LinkState::Error ? session_.link().errorText() : QString());
}

// The ring's stored count is the only word of traffic that Freshness gets from here, so it is
// passed on at every tick, before the display is drawn from it.
void OperatorAidsWiring::onTick() {
  if (choices_.freshness) {
    freshness_->tick(session_.ring().storedCount());
    showFreshness();
  }
  if (!choices_.legend) return;
  colourSpanLabels(true);
  if (legend_ && legend_->isVisible()) legend_->setRows(colourLegend(session_.table()));
}

void OperatorAidsWiring::showFreshness() {
  const Settings &s = session_.settings();
  // The cast wraps the port into 0 to 65535: a setting held as -15536 is shown as 50000. Protocol
  // 0 is TCP and every other value is shown as UDP.
  const QString relay =
      QStringLiteral("Relay %1:%2 %3")
          .arg(s.RelayIp)
          .arg(static_cast<quint16>(s.RelayTcpPort))
          .arg(s.RelayProtocol != 0 ? QStringLiteral("UDP") : QStringLiteral("TCP"));
  const bool stale = freshness_->stale();
  if (statusBar_) statusBar_->setLinkText(freshness_->statusText(relay), stale);
  if (curtain_) curtain_->setBanner(freshness_->banner());
}

// Switching on touches only labels that still have their design text, so a value already received
// stays. Switching off likewise leaves alone whatever is no longer the dash.
void OperatorAidsWiring::placeholders(bool on) {
  for (const Placeholder &p : placeholders_) {
    if (on && p.label->text() == p.design) p.label->setText(kNeverReceived);
    if (!on && p.label->text() == kNeverReceived) p.label->setText(p.design);
  }
}

void OperatorAidsWiring::colourSpanLabels(bool on) {
  // Span captions change with the relay's status messages; they are read
  // again on every tick.
  for (const auto &[span, label] : session_.table().spanLabels()) {
    QCheckBox *box = session_.panel().Trace(span);
    if (box == nullptr) continue;
    // With the aid off, or for a caption that gives no colour, there is no value here and the
    // label goes back to the application's own text colour.
    const std::optional<Colour> colour =
        on ? spanConditionColour(spanCondition(box->text())) : std::nullopt;
    const QColor classic = QApplication::palette(box).color(QPalette::WindowText);
    const QColor want = colour ? ToQColor(*colour) : classic;
    // This runs every second, so a label that already has the wanted colour is not set again. The
    // mask drops the alpha byte of the Qt colour: 0xFF102030 becomes 0x102030.
    if (box->palette().color(QPalette::WindowText) != want)
      SetForeColour(box, colour ? *colour : Colour::fromRgb(classic.rgb() & 0xFFFFFFu));
  }
}

void OperatorAidsWiring::stampAlarmLines(int first, int last) {
  // Lines listed while the choice is off get no stamp afterwards, since their moment has passed. A
  // tool tip already present is kept.
  if (!choices_.timesAndKeys) return;
  // The line's own text has its time to the second; the tool tip adds the
  // date, as the moment it was listed.
  const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate);
  for (int row = first; row <= last; ++row)
    if (QListWidgetItem *item = w_.AlarmsList->item(row); item && item->toolTip().isEmpty())
      item->setToolTip(stamp);
}

// Watches the panel, the main window and the placed child windows. Every path ends in the base
// class's filter, so the events still reach their widgets.
bool OperatorAidsWiring::eventFilter(QObject *watched, QEvent *event) {
  if (watched == &session_.panel()) {
    if (event->type() == QEvent::Resize && choices_.windows) scaleGrid();
    return QObject::eventFilter(watched, event);
  }
  if (watched == &w_) {
    // The zero timer lets the event loop go round first, so the check runs after the show event
    // has been handled.
    if (event->type() == QEvent::Show && choices_.windows)
      QTimer::singleShot(0, this, &OperatorAidsWiring::keepMainWindowOnScreen);
    // ChildAdded would come too early: Qt sends it while the child may still be under
    // construction, when the cast to CallDetail could fail. By ChildPolished its type is complete.
    if (event->type() != QEvent::ChildPolished || !choices_.windows)
      return QObject::eventFilter(watched, event);
    QObject *child = static_cast<QChildEvent *>(event)->child();
    // A call detail window is sized before it is first shown: a window
    // manager may put back the size a window was mapped with.
    if (auto *d = qobject_cast<CallDetail *>(child)) fitCallDetail(d);
    if (isChildWindow(child)) {
      auto *w = static_cast<QWidget *>(child);
      // A window is taken up once, however often it is announced, so it is neither listed twice
      // nor moved again by a later event.
      if (!placed_.contains(w)) {
        placed_.append(w);
        w->setProperty(kKeepsOwnPlace, true);
        w->setProperty(kGraphsFollowWidth, true);
        w->installEventFilter(this);
        placeChild(w);
      }
    }
    return QObject::eventFilter(watched, event);
  }
  // A placed child window.
  if (choices_.windows && watched->isWidgetType()) {
    auto *w = static_cast<QWidget *>(watched);
    switch (event->type()) {
      case QEvent::Show:
        // Shown again: where it was, still on a screen.
        if (!event->spontaneous()) placeChild(w);
        break;
      case QEvent::Move:
        // Moves of a hidden window are not noted. Each further move restarts the timer, so a drag
        // across the screen leads to one save, after it has come to rest.
        if (w->isVisible() && !moved_.contains(w)) moved_.append(w);
        if (w->isVisible()) saveTimer_.start();
        break;
      case QEvent::Hide:
        // Saved without waiting for the timer, so that placeChild() finds the latest place if the
        // window is shown again at once.
        savePlaces();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

// For windows already open; a new one is fitted when the event filter first meets it.
void OperatorAidsWiring::fitCallDetails() {
  for (CallDetail *d : w_.findChildren<CallDetail *>(QString(), Qt::FindDirectChildrenOnly))
    if (d->isVisible()) fitCallDetail(d);
}

void OperatorAidsWiring::fitCallDetail(CallDetail *d) {
  {
    const QScreen *screen = d->screen();
    if (screen == nullptr) return;
    const QRect avail = screen->availableGeometry();
    // Before the window manager has framed it, a title bar's worth.
    constexpr int kUnframedTitle = 40;
    int frame = d->frameGeometry().height() - d->height();
    if (frame <= 0 && !d->isVisible()) frame = kUnframedTitle;
    const CallInfoLine *first = d->CallInfoCh(1);
    const CallInfoLine *last = d->CallInfoCh(31);
    // QRect's bottom is the last pixel inside, hence the 1; the first line's y is repeated as the
    // margin below. With the first line at 20 and the last ending at pixel 637, 658 is wanted.
    const int wanted = last->geometry().bottom() + 1 + first->y();
    const int height = qMin(wanted, avail.height() - frame);
    // The window only ever grows here, and by no more than the screen leaves beside the frame: 680
    // available pixels and a 40-pixel frame allow 640.
    if (d->height() < height) d->resize(d->width(), height);
    // Wholly on the screen it is on.
    QRect g = d->frameGeometry();
    // On a screen spanning 0 to 1279, a window 400 wide may start at 880 at most. The inner qMax
    // keeps the upper bound from falling below the lower one, so a window wider than the screen
    // shows its left edge.
    g.moveLeft(qBound(avail.left(), g.left(), qMax(avail.left(), avail.right() - g.width() + 1)));
    g.moveTop(qBound(avail.top(), g.top(), qMax(avail.top(), avail.bottom() - g.height() + 1)));
    if (g.topLeft() != d->frameGeometry().topLeft()) d->move(g.topLeft());
  }
}

// Changes the text of a menu item or a button and remembers, for each, the caption from before the
// aids and the one they set. Later calls replace only the second, so the first stays available to
// uniqueAccessKeys(false).
void OperatorAidsWiring::setCaption(QObject *item, const QString &caption) {
  auto *action = qobject_cast<QAction *>(item);
  auto *button = qobject_cast<QAbstractButton *>(item);
  const QString now = action ? action->text() : button ? button->text() : QString();
  if (now == caption) return;
  auto it = captions_.find(item);
  if (it == captions_.end()) {
    captions_.insert(item, {now, caption});
    // The map is keyed by plain pointers, so a destroyed item has to leave it before the captions
    // are next restored.
    connect(item, &QObject::destroyed, this, [this, item] { captions_.remove(item); });
  } else {
    it->second = caption;
  }
  if (action) action->setText(caption);
  if (button) button->setText(caption);
}

// Separators stay out of both lists, which must run in step because the results are matched by
// index. Each submenu is handled by its own call, as its keys need to differ only within it.
void OperatorAidsWiring::uniqueKeysIn(QMenu *menu) {
  QList<QAction *> items;
  QStringList captions;
  for (QAction *a : menu->actions()) {
    if (a->isSeparator()) continue;
    items << a;
    captions << a->text();
  }
  const QStringList unique = accesskeys::unique(captions);
  for (qsizetype i = 0; i < items.size(); ++i) {
    setCaption(items[i], unique[i]);
    if (QMenu *sub = items[i]->menu()) uniqueKeysIn(sub);
  }
}

void OperatorAidsWiring::uniqueAccessKeys(bool on) {
  if (!on) {
    // Back to the classic captions, unless something else has changed one
    // since.
    for (auto it = captions_.cbegin(); it != captions_.cend(); ++it) {
      auto *action = qobject_cast<QAction *>(it.key());
      auto *button = qobject_cast<QAbstractButton *>(it.key());
      // An item whose text is no longer the one the aids set has been changed by something else,
      // and keeps that newer text.
      if (action && action->text() == it->second) action->setText(it->first);
      if (button && button->text() == it->second) button->setText(it->first);
    }
    captions_.clear();
    return;
  }
  // The window's Alt keys: menu titles first, then the buttons on the
  // channel view.
  QList<QObject *> items;
  QStringList captions;
  for (QAction *a : w_.menuBar()->actions()) {
    items << a;
    captions << a->text();
    if (QMenu *menu = a->menu()) uniqueKeysIn(menu);
  }
  for (QAbstractButton *b :
       std::initializer_list<QAbstractButton *>{w_.Command2[0], w_.Command2[1], w_.Command2[2],
                                                w_.Command2[3], w_.Command2[5], w_.Truncate}) {
    items << b;
    captions << b->text();
  }
  if (statusBar_) {
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{statusBar_->legendButton(),
                                                                       statusBar_->leaveButton()}) {
      items << b;
      captions << b->text();
    }
  }
  // Titles and buttons go through one call because they share the window's Alt keys; separate
  // calls could give the same key twice.
  const QStringList unique = accesskeys::unique(captions);
  for (qsizetype i = 0; i < items.size(); ++i) setCaption(items[i], unique[i]);
}

std::vector<int> OperatorAidsWiring::markedChannels() const {
  std::vector<int> marked;
  for (const auto &[ch, cell] : session_.table().cells())
    if (isMarked(cell.Sh_State.caption)) marked.push_back(ch);
  return marked;
}

// Returns the question to ask, or an empty text when the command may go ahead unasked, as it does
// for every button not listed here.
QString OperatorAidsWiring::questionFor(int i) const {
  if (!choices_.confirm) return {};
  switch (i) {
    case ChannelActions::kBusyout:
    case ChannelActions::kUnbusy: {
      const std::vector<int> marked = markedChannels();
      if (marked.empty()) return {};  // the classic beep says so
      if (i == ChannelActions::kUnbusy) return confirmation::returnToService(marked);
      // The box has three states, and the half-checked one gets its own wording through the
      // default branch.
      switch (w_.Truncate->checkState()) {
        case Qt::Unchecked:
          return confirmation::busyOut(marked, confirmation::HardSoft::Soft);
        case Qt::Checked:
          return confirmation::busyOut(marked, confirmation::HardSoft::Hard);
        default:
          return confirmation::busyOut(marked, confirmation::HardSoft::HalfChecked);
      }
    }
    case ChannelActions::kStart: {
      // A number made only of blanks counts as none, so no question is asked about it.
      const QString number = w_.PhNumber->text().trimmed();
      return number.isEmpty() ? QString() : confirmation::testCall(number);
    }
    default:
      return {};
  }
}

bool OperatorAidsWiring::confirmCommand2(int i) {
  const QString question = questionFor(i);
  // An empty question settles the result before the dialog is reached, so the command proceeds
  // without a box.
  return question.isEmpty() || dialogs_.yesNo(question, QStringLiteral("Confirm"));
}

// The question depends on whether privileged mode or recording is on at this moment. An empty one
// lets the window close at once, and otherwise the operator's answer decides.
bool OperatorAidsWiring::confirmClose() {
  if (!choices_.confirm) return true;
  const QString question =
      confirmation::close(session_.switches().privileged(), session_.switches().recording());
  return question.isEmpty() || dialogs_.yesNo(question, QStringLiteral("Close"));
}
