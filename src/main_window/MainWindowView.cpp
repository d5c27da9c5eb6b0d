/*
 * Carries what the session's view announces into the window's controls, the span check boxes and
 * the debug window. The constructor connects the view's signals group by group, and most of them
 * land in a method that writes one control or a few that belong together. showSessionState later
 * reads the values stored in the same view and sends most of them through the same methods, for a
 * window that opens after the signals have gone by. The debug window is made on first demand and
 * held in a QPointer, which reads null again once that window is destroyed.
 */
#include "main_window/MainWindowView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <limits>

#include "alarms/AlarmList.h"
#include "app/Settings.h"
#include "gateway_view/ChannelPanel.h"
#include "main_window/FittingLabel.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorWidgets.h"
#include "platform/Caption.h"
#include "session/RelaySession.h"
#include "session/SessionView.h"
#include "tools/DebugInfo.h"

namespace {

// A check box caption shows "&" as the access key mark; doubled it stands
// for itself.
QString literalAmpersands(QString text) {
  // "R&D" becomes "R&&D" and is drawn as "R&D". The parameter is a copy, so the caller's text
  // stays as it was.
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

Colour buttonFace() {
  return Colour::fromRgb(QApplication::palette().color(QPalette::Button).rgb());
}

// Unchecked leaves the switch for the last return, which also gives a value outside the three
// enumerators a defined result.
Qt::CheckState checkState(NoRouteCheck check) {
  switch (check) {
    case NoRouteCheck::Checked:
      return Qt::Checked;
    case NoRouteCheck::Grayed:
      return Qt::PartiallyChecked;
    case NoRouteCheck::Unchecked:
      break;
  }
  return Qt::Unchecked;
}

}  // namespace

// Keeps references to the window, the session, its view and its settings, so all of them must
// outlive this object. It only connects signals: values the view already holds stay unseen until
// showSessionState is called.
MainWindowView::MainWindowView(MonitorMain &window, RelaySession &session, ChannelPanel &panel,
                               Dialogs &dialogs)
    : w_(window),
      session_(session),
      view_(session.view()),
      panel_(panel),
      settings_(session.settings()),
      dialogs_(dialogs) {
  followCaptions();
  followSpans();
  followControls();
  followLinkLoad();
  connect(&session_, &RelaySession::debugText, this, &MainWindowView::DebugPrint);
}

MainWindowView::~MainWindowView() = default;

// --- Debug window ------------------------------------------------------------

void MainWindowView::setDebugStamp(std::function<QString()> stamp) {
  // Stored as well as handed on, because the debug window may not exist yet; debugInfo() gives it
  // the stored stamp when it makes one.
  debugStamp_ = std::move(stamp);
  if (debug_) debug_->Stamp = debugStamp_;
}

DebugInfo &MainWindowView::debugInfo() {
  if (!debug_) {
    debug_ = new DebugInfo(&w_, settings_.WindowTitle, dialogs_);
    debug_->Stamp = debugStamp_;
    // The main window is the context object and the only capture, so the connection does not
    // depend on this object. Hiding the debug window by hand clears the menu's check mark, which
    // would otherwise claim that it is still open.
    QObject::connect(debug_, &DebugInfo::hiddenByOperator, &w_,
                     [w = &w_] { w->ShowDebug->setChecked(false); });
  }
  return *debug_;
}

DebugInfo *MainWindowView::debugWindow() const { return debug_; }

void MainWindowView::DebugPrint(const QString &Msg) { debugInfo().DebugPrint(Msg); }

void MainWindowView::ShowDebugClicked() {
  if (w_.ShowDebug->isChecked()) {
    DebugInfo &window = debugInfo();
    window.show();
    window.raise();
    window.activateWindow();
  } else if (debug_) {
    // With no debug window yet there is nothing to hide, and none is made just for that.
    debug_->hide();
  }
}

// --- What the dispatcher reads ---------------------------------------------------

QList<int> MainWindowView::traceSpans() const { return view_.traceSpans(); }
bool MainWindowView::ds0GroupsChecked() const { return view_.ds0GroupsChecked(); }
const LinkLoad &MainWindowView::linkLoadModel() const { return view_.linkLoad(); }

void MainWindowView::alarm(const QByteArray &payload) {
  // The list is not owned here and the pointer does not clear itself, so whoever destroys the list
  // must first call SetAlarmList(nullptr).
  if (alarmList_ != nullptr) alarmList_->AlarmMessage(payload);
}

// --- Captions ------------------------------------------------------------------------

void MainWindowView::followCaptions() {
  // PendingLbl changes with every message taken; the session announces the
  // latest count once per event-loop pass.
  connect(&view_, &SessionView::pendingCountShown, this, &MainWindowView::showPendingCount);
  connect(&view_, &SessionView::mainCaptionChanged, this, &MainWindowView::showMainCaption);
  connect(&view_, &SessionView::relayVersionChanged, w_.RelayV, &QLabel::setText);
  connect(&view_, &SessionView::interfaceNameChanged, w_.InterfaceName, &QLabel::setText);
  connect(&view_, &SessionView::interfaceBwChanged, this,
          [this](const QString &text) { w_.InterfaceBW->setText(text); });
  connect(&view_, &SessionView::boxClockChanged, this, &MainWindowView::showBoxClock);
}

void MainWindowView::showPendingCount(qint32 count) {
  const QString caption = QString::number(count);
  // No zero padding: a count of 0 gives "0", which differs from the designed "0000" and so
  // replaces it.
  if (w_.PendingLbl->text() != caption) w_.PendingLbl->setText(caption);
}

void MainWindowView::showBoxClock(const QString &text) {
  w_.BoxClock->setText(text);
  // The clock label is built hidden and appears with its first text.
  w_.BoxClock->show();
}

void MainWindowView::showMainCaption(const QString &caption) {
  // Every status carries the caption: a title written again makes the
  // window manager redraw the frame.
  if (mainCaptionSink_) {
    // The sink gets every caption, repeats included; the comparison guards only the direct write
    // to the title.
    mainCaptionSink_(caption);
  } else if (w_.windowTitle() != caption) {
    w_.setWindowTitle(caption);
  }
}

// --- Span check boxes ----------------------------------------------------------------

QCheckBox *MainWindowView::trace(int span) const {
  // Without this test the cast would wrap: span 65537 would become 1 and change another span's
  // box. Callers must expect nullptr, both from here and from the panel.
  if (span < std::numeric_limits<qint16>::min() || span > std::numeric_limits<qint16>::max())
    return nullptr;
  return panel_.Trace(static_cast<qint16>(span));
}

void MainWindowView::followSpans() {
  connect(&view_, &SessionView::spanCaptionChanged, this, &MainWindowView::showSpanCaption);
  connect(&view_, &SessionView::spanBackgroundChanged, this, &MainWindowView::showSpanBackground);
  connect(&view_, &SessionView::spanLabelsHidden, this, &MainWindowView::hideSpanLabels);
}

void MainWindowView::showSpanCaption(int span, const QString &text) {
  if (QCheckBox *box = trace(span)) {
    const QString caption = literalAmpersands(text);
    // The box returns its text with the ampersands still doubled, so the comparison has to use the
    // doubled caption; a raw "R&D" would never match.
    if (box->text() != caption) box->setText(caption);
  }
}

void MainWindowView::showSpanBackground(int span, TraceBack back) {
  // Everything but Red goes back to the palette's button colour, read afresh on each call.
  if (QCheckBox *box = trace(span))
    SetBackColour(box, back == TraceBack::Red ? colours::Red : buttonFace());
}

void MainWindowView::hideSpanLabels() {
  for (const int span : view_.traceSpans())
    if (QCheckBox *box = trace(span)) box->hide();
}

// --- NoRoute, privileged mode and the menus --------------------------------------------

void MainWindowView::followControls() {
  connect(&view_, &SessionView::noRouteChanged, this,
          [this](Colour background, const QString &caption) {
            SetBackColour(w_.NoRoute, background);
            w_.NoRoute->setText(literalAmpersands(caption));
          });
  connect(&view_, &SessionView::noRouteBackgroundChanged, this,
          [this](Colour background) { SetBackColour(w_.NoRoute, background); });
  // Changes the colour alone and leaves the caption as it stands; the signal above sets both.
  connect(&view_, &SessionView::noRouteCheckChanged, this,
          [this](NoRouteCheck check) { w_.NoRoute->setCheckState(checkState(check)); });
  connect(&view_, &SessionView::privilegedChanged, this, &MainWindowView::showPrivileged);
  connect(&view_, &SessionView::actionsMenuWasDisabled, this, &MainWindowView::disableActionsMenu);
  connect(&view_, &SessionView::busyControlsWereHidden, this, &MainWindowView::hideBusyControls);
}

void MainWindowView::showPrivileged(bool on) {
  w_.Privileged->setChecked(on);
  // These are the same four controls that the window builds disabled, and they follow the mode
  // both ways. The casts give the braced list a single element type, without which the loop would
  // not compile.
  for (QWidget *control :
       {static_cast<QWidget *>(w_.Command2[0]), static_cast<QWidget *>(w_.Command2[1]),
        static_cast<QWidget *>(w_.Command2[5]), static_cast<QWidget *>(w_.PhNumber)})
    control->setEnabled(on);
}

void MainWindowView::disableActionsMenu() {
  w_.Actions->setEnabled(false);
  // The menu's own action is its entry in the menu bar; both are disabled together, and nothing in
  // this class enables them again.
  w_.Actions->menuAction()->setEnabled(false);
}

// One way only: no method of this class shows these three controls again.
void MainWindowView::hideBusyControls() {
  w_.Command2[0]->hide();
  w_.Command2[1]->hide();
  w_.Truncate->hide();
}

// --- Link load ---------------------------------------------------------------------

void MainWindowView::followLinkLoad() {
  connect(&view_, &SessionView::linkLoadChanged, this, &MainWindowView::showLinkLoad);
}

void MainWindowView::showLinkLoad(bool hasUpTime, const QString &upTime) {
  // Without an up time the old text stays. The bandwidth and the bars do not come with the signal
  // but are read from the view, which must therefore hold the new values before it emits.
  if (hasUpTime && upTime != w_.UpTime->text()) w_.UpTime->setText(upTime);
  if (view_.interfaceBw() != w_.InterfaceBW->text()) w_.InterfaceBW->setText(view_.interfaceBw());
  // Moving a bar's edge only schedules its repaint.
  const LinkLoad &load = view_.linkLoad();
  for (size_t d = 0; d < 3; ++d) {
    if (w_.Avg_Tot[d]->widthTwips() != load.Avg_Tot[d])
      w_.Avg_Tot[d]->setWidthTwips(load.Avg_Tot[d]);
    if (w_.Avg_5min[d]->widthTwips() != load.Avg_5min[d])
      w_.Avg_5min[d]->setWidthTwips(load.Avg_5min[d]);
  }
}

// --- A session that already ran -------------------------------------------------------

void MainWindowView::showSessionState() {
  // What the relay has not sent yet keeps the window's designed text.
  showPendingCount(view_.pendingCount());
  // The caption from the session comes first, then the title from the settings. If both are empty,
  // the title given in the window's constructor remains.
  if (!view_.mainCaption().isEmpty())
    showMainCaption(view_.mainCaption());
  else if (!settings_.WindowTitle.isEmpty())
    w_.setWindowTitle(literalCaption(settings_.WindowTitle));
  if (!view_.relayVersion().isEmpty()) w_.RelayV->setText(view_.relayVersion());
  if (!view_.interfaceName().isEmpty()) w_.InterfaceName->setText(view_.interfaceName());
  if (!view_.interfaceBw().isEmpty()) w_.InterfaceBW->setText(view_.interfaceBw());
  if (!view_.boxClock().isEmpty()) showBoxClock(view_.boxClock());
  showLinkLoad(!view_.upTime().isEmpty(), view_.upTime());

  // The background is applied even to a span with no caption yet. The hidden flag can only hide a
  // box; when it is false, the box's visibility is left alone.
  for (const auto &[span, caption] : view_.spanCaptions()) {
    if (!caption.caption.isEmpty()) showSpanCaption(span, caption.caption);
    showSpanBackground(span, caption.back);
    if (caption.hidden)
      if (QCheckBox *box = trace(span)) box->hide();
  }

  // An empty caption means that nothing has been announced, so the designed colour and text both
  // stay. The check state below is applied either way.
  if (!view_.noRouteCaption().isEmpty()) {
    SetBackColour(w_.NoRoute, view_.noRouteBackground());
    w_.NoRoute->setText(literalAmpersands(view_.noRouteCaption()));
  }
  w_.NoRoute->setCheckState(checkState(view_.noRouteCheck()));
  showPrivileged(view_.privileged());
  if (view_.actionsMenuDisabled()) disableActionsMenu();
  if (view_.busyControlsHidden()) hideBusyControls();
}
