/*
 * Builds the main window's controls at designed twip positions, keeps the resizable ones fitted to
 * the client area and decides what closing the window ends. The constructor makes the top strip,
 * tabs, menus and timers, lays them out once and only then creates the MonitorSession, which is
 * handed the finished window. Relayout feeds the previous layout_ into MainLayout, so each layout
 * builds on the one before. After construction comes either Load, for a fresh session, or
 * ShowRunningSession, for one already under way; the latter also makes closing leave that session
 * running.
 */
#include "main_window/MonitorMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "alarms/Watchdog.h"
#include "main_window/DesignedTabPlaces.h"
#include "main_window/DesktopServices.h"
#include "main_window/FittingLabel.h"
#include "main_window/MonitorLoad.h"
#include "main_window/MonitorMenus.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "platform/Twips.h"
#include "preferences/Preferences.h"
#include "session/RelaySession.h"
#include "tools/EndProgram.h"

namespace {

// Used for AckLbl and also as the first background of NoRoute, so a change here shows in both.
constexpr Colour kAckGrey = Colour::fromRgb(0x808080);
constexpr Colour kWatchdogBar = Colour::fromRgb(0xC0C0C0);
constexpr Colour kBoxBack = Colour::fromRgb(0xFFFFFF);
constexpr Colour kUpTimeBack = Colour::fromRgb(0xC0C000);
constexpr Colour kRecordingText = Colour::fromRgb(0xFF0000);
constexpr Colour kProductText = Colour::fromRgb(0x0000FF);
constexpr Colour kLastAlarmText = Colour::fromRgb(0xC00000);
constexpr Colour kPanelBack = Colour::fromRgb(0xC0C0C0);
// One colour for each load column: its Avg_Tot and Avg_5min bars share it, and its registry strip
// copies it from Avg_Tot.
constexpr std::array<Colour, 3> kLoadBarColours = {
    Colour::fromRgb(0xFF8000), Colour::fromRgb(0x80FFFF), Colour::fromRgb(0xFF80FF)};
// Left edges in twips, 855 apart: a box is 825 wide, which leaves a gap of 30. The registry strips
// use the same values and so line up with their bars.
constexpr std::array<int, 3> kLoadBarX = {1980, 2835, 3690};
QFont arial(double points, bool bold = false) {
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// Names a label and gives it a text it shows as plain text.
template <class Label>
Label *plain(Label *l, const char *name, const QString &text) {
  l->setText(text);
  l->setObjectName(QLatin1String(name));
  // QLabel otherwise guesses the format and would render a text that looks like markup as rich
  // text.
  l->setTextFormat(Qt::PlainText);
  l->setFont(arial(8.25));
  // Font and alignment are only defaults here; callers that need others must set them after this
  // call.
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

// A label that shows plain text only.
QLabel *plainLabel(QWidget *parent, const char *name, const QString &text) {
  return plain(new QLabel(parent), name, text);
}

// A plain label for a text from the relay that may not fit it.
FittingLabel *fittingLabel(QWidget *parent, const char *name, const QString &text,
                           FittingLabel::Keep keep) {
  return plain(new FittingLabel(keep, parent), name, text);
}

// A sunken single border; boxes with a border are a line high and centre
// their text vertically so that it clears the border.
void singleBorder(QLabel *l) {
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setLineWidth(1);
}

}  // namespace

// Timer2 and Timer3 belong to the relay session, which is why closeEvent treats them apart from
// the window's own two timers. layout_ starts from the designed geometry because MainLayout keeps
// whatever it does not compute.
MonitorMain::MonitorMain(RelaySession &relay, DesktopServices &services, Dialogs &dialogs,
                         QWidget *parent)
    : QMainWindow(parent),
      relay_(relay),
      services_(services),
      EndProgram(EndProgramNow),
      Timer2(relay.Timer2),
      Timer3(relay.Timer3),
      layout_(DesignedMainLayout()) {
  setObjectName(QStringLiteral("MonitorMain"));
  setWindowTitle(QStringLiteral("Monitor "));
  client_ = new MainClient(this);
  setCentralWidget(client_);
  BuildTopStrip();
  BuildTabs();
  BuildMonitorMenus(*this);
  BuildTimers();
  resize(Twips::toPx(QSize(kDesignWidth, kDesignHeight)));
  // Set only once every control exists: Relayout places the tab control, the labels and the
  // strips, and an earlier resize would reach pointers not yet set.
  client_->onResize = [this] { Relayout(); };
  // Size the client area now, so that the window is laid out before it is
  // first shown.
  if (layout() != nullptr) layout()->activate();
  Relayout();
  session_ = std::make_unique<MonitorSession>(*this, relay_, dialogs);
}

MonitorMain::~MonitorMain() {
  // The client area is a child widget and is destroyed after this class's own members, so a late
  // resize must no longer reach Relayout. The session is then released while the controls it was
  // given still exist.
  client_->onResize = nullptr;
  session_.reset();
}

Preferences &MonitorMain::preferences() { return services_.preferences(); }

// --- Construction ------------------------------------------------------------

void MonitorMain::BuildTopStrip() {
  QWidget *c = client_;

  AckLbl = plainLabel(c, "AckLbl", QString());
  PlaceTwips(AckLbl, QRect(45, 45, 555, 255));
  singleBorder(AckLbl);
  AckLbl->setAlignment(Qt::AlignCenter);
  SetBackColour(AckLbl, kAckGrey);

  PendingLbl = plainLabel(c, "PendingLbl", QStringLiteral("0000"));
  // A size smaller than the other labels' so that four digits fit the box.
  PendingLbl->setFont(arial(7.5));
  PlaceTwips(PendingLbl, QRect(675, 90, 345, 195));
  PendingLbl->setAlignment(Qt::AlignRight | Qt::AlignTop);

  WD_Back = new FilledBox(kBoxBack, QRect(1125, 90, 825, 165), c);
  WD_Back->setObjectName(QStringLiteral("WD_Back"));
  // Made after WD_Back with the same rectangle. Later siblings are stacked on top, so swapping the
  // two would cover the bar.
  WD_Progress = new FilledBox(kWatchdogBar, QRect(1125, 90, 825, 165), c);
  WD_Progress->setObjectName(QStringLiteral("WD_Progress"));

  for (size_t d = 0; d < 3; ++d) {
    const int x = kLoadBarX[d];
    Avg_Back[d] = new FilledBox(kBoxBack, QRect(x, 90, 825, 165), c);
    Avg_Back[d]->setObjectName(QStringLiteral("Avg_Back(%1)").arg(d));
    // Both bars start with no width and grow from the left edge of the box. The upper one covers
    // 90 to 165 and the lower one 180 to 255, which is exactly the bottom of the box (90 + 165),
    // with 15 twips between them.
    Avg_Tot[d] = new FilledBox(kLoadBarColours[d], QRect(x, 90, 0, 75), c);
    Avg_Tot[d]->setObjectName(QStringLiteral("Avg_Tot(%1)").arg(d));
    Avg_5min[d] = new FilledBox(kLoadBarColours[d], QRect(x, 180, 0, 75), c);
    Avg_5min[d]->setObjectName(QStringLiteral("Avg_5min(%1)").arg(d));
  }

  // A single label captions three boxes and blanks do the spacing, so a change of wording or font
  // moves the words away from their boxes.
  Label3 = plainLabel(c, "Label3", QStringLiteral("Ack    Pending Watchdog"));
  PlaceTwips(Label3, QRect(135, 270, 1860, 210));

  Label9 = plainLabel(c, "Label9", QStringLiteral("In   BW usage  Out      CRC errors   BW :"));
  PlaceTwips(Label9, QRect(2070, 270, 3030, 195));
  Label9->setToolTip(
      QStringLiteral("Double click on the progress indicators to see a time registry."));

  InterfaceName = plainLabel(c, "InterfaceName", QStringLiteral("NIC A"));
  PlaceTwips(InterfaceName, QRect(4590, 45, 1230, 240));
  singleBorder(InterfaceName);
  InterfaceName->setAlignment(Qt::AlignCenter);

  InterfaceBW = fittingLabel(c, "InterfaceBW", QStringLiteral("10"), FittingLabel::Keep::Whole);
  // Label9 reaches from 2070 to 5100 while this box starts at 4905, an overlap of 195 twips, so
  // the label is told which caption lies to its left.
  InterfaceBW->setCaptionOnLeft(Label9);
  PlaceTwips(InterfaceBW, QRect(4905, 270, 525, 195));
  InterfaceBW->setAlignment(Qt::AlignRight | Qt::AlignTop);
  InterfaceBW->setToolTip(QStringLiteral("Full Duplex bandwidth in KHz"));

  Label6 = plainLabel(c, "Label6", QStringLiteral("KHz     yy ww d hh mm"));
  PlaceTwips(Label6, QRect(5490, 270, 1785, 225));

  UpTime = plainLabel(c, "UpTime", QStringLiteral("00/01/3/14:23"));
  UpTime->setFont(arial(9, true));
  PlaceTwips(UpTime, QRect(5985, 45, 1290, 255));
  singleBorder(UpTime);
  UpTime->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  SetBackColour(UpTime, kUpTimeBack);
  UpTime->setToolTip(QStringLiteral("Vantix local time"));

  Recording = plainLabel(c, "Recording", QStringLiteral("Recording"));
  PlaceTwips(Recording, QRect(7560, 270, 885, 225));
  SetForeColour(Recording, kRecordingText);
  Recording->hide();

  Label1 = plainLabel(c, "Label1", QStringLiteral("Lookout"));
  Label1->setFont(arial(15.75, true));
  SetForeColour(Label1, kProductText);
  // Only the position counts here; adjustSize() then takes the size from the text, so the font has
  // to be set before it.
  PlaceTwips(Label1, QRect(8685, 0, 0, 0));
  Label1->adjustSize();

  lblPlatform = plainLabel(c, "lblPlatform", QStringLiteral("Mon."));
  lblPlatform->setFont(arial(12, true));
  PlaceTwips(lblPlatform, QRect(9945, 0, 0, 0));
  lblPlatform->adjustSize();

  lblVersion = plainLabel(c, "lblVersion", QString());
  lblVersion->setFont(arial(12, true));
  PlaceTwips(lblVersion, QRect(10845, 0, 0, 0));
  // The text is still empty; the load step that fills in the version calls adjustSize() again.
  lblVersion->adjustSize();

  Label8 = plainLabel(c, "Label8", QStringLiteral("Relay V"));
  Label8->setFont(arial(12, true));
  PlaceTwips(Label8, QRect(9945, 225, 0, 0));
  Label8->adjustSize();

  RelayV = plainLabel(c, "RelayV", QString());
  RelayV->setFont(arial(12, true));
  // Has a fixed size, unlike its neighbours, because its text arrives later through a plain
  // setText with no adjustSize() after it.
  PlaceTwips(RelayV, QRect(10845, 225, 735, 285));

  Label5 = plainLabel(c, "Label5", QStringLiteral("V"));
  Label5->setFont(arial(12, true));
  PlaceTwips(Label5, QRect(10645, 0, 195, 240));
}

void MonitorMain::BuildTabs() {
  SSTab1 = new TabControl(client_);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  QWidget *status = SSTab1->addTab(QStringLiteral("Channel Status"));
  QWidget *alarms = SSTab1->addTab(QStringLiteral("Alarms"));

  // "Channel Status"
  Picture1 = new QWidget(status);
  // A plain widget that holds the place until SetChannelPanel puts the real panel there.
  Picture1->setObjectName(QStringLiteral("Picture1"));
  SetBackColour(Picture1, kPanelBack);

  // Index 4 has no name and gets no button, so code that walks Command2 must skip it. In the
  // captions "&" marks the access key: "U&nbusy" answers to Alt+N.
  const std::array<const char *, 6> names = {"Command2(0)", "Command2(1)", "Command2(2)",
                                             "Command2(3)", nullptr,       "Command2(5)"};
  const std::array<QString, 6> captions = {QStringLiteral("&Busyout"),
                                           QStringLiteral("U&nbusy"),
                                           QStringLiteral("&Unmark All"),
                                           QStringLiteral("&Ping"),
                                           QString(),
                                           QStringLiteral("St&art")};
  for (size_t i = 0; i < Command2.size(); ++i) {
    if (names[i] == nullptr) continue;
    Command2[i] = new QPushButton(captions[i], status);
    Command2[i]->setObjectName(QLatin1String(names[i]));
  }
  // These three and PhNumber stay disabled until the session reports privileged mode.
  Command2[0]->setEnabled(false);
  Command2[1]->setEnabled(false);
  Command2[5]->setEnabled(false);

  Truncate = new QCheckBox(QStringLiteral("&Hard/Soft"), status);
  Truncate->setObjectName(QStringLiteral("Truncate"));
  // The box starts in the middle state, which is neither the hard nor the soft choice named in the
  // tool tip.
  Truncate->setTristate(true);
  Truncate->setCheckState(Qt::PartiallyChecked);
  Truncate->setToolTip(QStringLiteral("Check for hard busyout, uncheck for soft"));

  PhNumber = new QLineEdit(status);
  PhNumber->setObjectName(QStringLiteral("PhNumber"));
  PhNumber->setEnabled(false);

  NoRoute = new QCheckBox(QStringLiteral("DstUnk 1"), status);
  NoRoute->setObjectName(QStringLiteral("NoRoute"));
  // A third state is needed because the session can report this check as Grayed.
  NoRoute->setTristate(true);
  SetBackColour(NoRoute, kAckGrey);
  SetForeColour(NoRoute, colours::White);
  NoRoute->setToolTip(
      QStringLiteral("Click to send detailed info on failed attempts to the Debug Window"));

  StatsButton = new QPushButton(QStringLiteral("Stats"), status);
  StatsButton->setObjectName(QStringLiteral("StatsButton"));

  BoxClock = fittingLabel(status, "BoxClock", QString(), FittingLabel::Keep::Start);
  BoxClock->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  BoxClock->setToolTip(QStringLiteral("Vantix local time"));
  BoxClock->hide();

  Legend = new QWidget(status);
  Legend->setObjectName(QStringLiteral("Legend"));

  Label2 = plainLabel(status, "Label2", QStringLiteral("Trace"));
  Label7 = plainLabel(status, "Label7", QStringLiteral("Marked channels"));
  TestCallLabel =
      plainLabel(status, "TestCallLabel", QStringLiteral("Test Call             Ph Number"));

  CallText = plainLabel(status, "CallText", QStringLiteral("Call Information"));
  // A default QFont drops the Arial set by plainLabel, and the label goes back to the font it
  // inherits.
  CallText->setFont(QFont());
  singleBorder(CallText);
  CallText->setAlignment(Qt::AlignCenter);
  CallText->setAutoFillBackground(true);

  LastAlarm = plainLabel(status, "LastAlarm", QStringLiteral("Last Alarm"));
  LastAlarm->setFont(QFont());
  // Read after the reset above, so that bold is added to the inherited font and not to Arial.
  QFont bold = LastAlarm->font();
  bold.setBold(true);
  LastAlarm->setFont(bold);
  singleBorder(LastAlarm);
  LastAlarm->setAlignment(Qt::AlignCenter);
  LastAlarm->setWordWrap(true);
  SetBackColour(LastAlarm, colours::White);
  SetForeColour(LastAlarm, kLastAlarmText);

  // "Alarms"
  AlarmsList = new QListWidget(alarms);
  AlarmsList->setObjectName(QStringLiteral("AlarmsList"));
  AlarmsList->setSelectionMode(QAbstractItemView::ExtendedSelection);

  Command1 = new QPushButton(QStringLiteral("Clear"), alarms);
  Command1->setObjectName(QStringLiteral("Command1"));

  MaxCountLable = plainLabel(alarms, "MaxCountLable", QStringLiteral("Alarm list max events"));
  MaxCountLable->setAlignment(Qt::AlignRight | Qt::AlignTop);

  MaxListCount = new QLineEdit(QStringLiteral("200"), alarms);
  MaxListCount->setObjectName(QStringLiteral("MaxListCount"));
  MaxListCount->setToolTip(QStringLiteral("After max count the earliest alarms will be erased"));

  // The registry strips drop down over the tab control.
  for (size_t d = 0; d < 3; ++d) {
    // Children of client_ like the tab control, because only siblings can be raised above one
    // another; inside a page they would be clipped to it.
    TimeReg[d] = new TimeRegBox(QRect(kLoadBarX[d], 225, 825, kTimeRegHeight), client_);
    TimeReg[d]->setObjectName(QStringLiteral("TimeReg(%1)").arg(d));
    TimeReg[d]->setLineColour(Avg_Tot[d]->colour());
    TimeReg[d]->hide();
  }
}

void MonitorMain::BuildTimers() {
  // Only the intervals are set here, one minute and half a second; nothing is started. A coarse
  // timer may be off by about 5 percent, which is 3 seconds in a minute, hence the precise type.
  StatsTimer.setInterval(60000);
  BlinkTimer.setInterval(500);
  for (QTimer *t : {&StatsTimer, &BlinkTimer}) t->setTimerType(Qt::PreciseTimer);
}

// --- Load ------------------------------------------------------------------

void MonitorMain::ShowRunningSession() {
  // From here on, closing this window stops its own timers only and leaves the session alone.
  closeEndsRun_ = false;
  ::ShowRunningSession(*this);
  session_->ShowRunningState();
  // Shown last, so that the window first appears with the session's current values and not with
  // its designed texts.
  show();
}

void MonitorMain::Load(const std::function<void()> &unloadSplash) {
  LoadMonitor(*this, unloadSplash);
}

// --- Panel and legend ----------------------------------------------------------

void MonitorMain::SetChannelPanel(QWidget *panel) {
  // Handing in the current panel again must do nothing, since the widget in Picture1 is deleted
  // further down.
  if (panel == nullptr || panel == Picture1) return;
  QWidget *page = SSTab1->page(kStatusTab);
  // The page becomes the panel's owner. Changing the parent hides a widget, which is why show()
  // follows.
  panel->setParent(page);
  panel->setGeometry(Picture1->geometry());
  panel->setObjectName(QStringLiteral("Picture1"));
  panel->show();
  // The old widget goes at once, after its geometry has been copied; pointers to it taken earlier
  // must not be used again.
  delete Picture1;
  Picture1 = panel;
  Relayout();
}

void MonitorMain::SetLegend(QWidget *legend) {
  if (legend == nullptr || legend == Legend) return;
  legend->setParent(SSTab1->page(kStatusTab));
  // The legend's place; its own size when it has one.
  QRect place = Legend->geometry();
  // A plain widget without a layout has an invalid size hint (-1, -1) and then takes the size of
  // the legend it replaces.
  if (legend->sizeHint().isValid()) place.setSize(legend->sizeHint());
  legend->setGeometry(place);
  legend->setObjectName(QStringLiteral("Legend"));
  legend->show();
  delete Legend;
  Legend = legend;
}

// --- Size and resize -------------------------------------------------------

int MonitorMain::WidthTwips() const { return Twips::fromPx(width()); }
int MonitorMain::HeightTwips() const { return Twips::fromPx(height()); }
void MonitorMain::SetWidthTwips(int twips) {
  // Zero and negative sizes are ignored, and the other dimension keeps its present pixel value.
  if (twips > 0) resize(Twips::toPx(twips), height());
}
void MonitorMain::SetHeightTwips(int twips) {
  if (twips > 0) resize(width(), Twips::toPx(twips));
}

int MonitorMain::TabStripHeightTwips() const { return Twips::fromPx(SSTab1->stripHeight()); }

void MonitorMain::Relayout() {
  const int t = TabStripHeightTwips();
  designedtab::placeItems(*this, t);
  // MainLayout changes only the width and height of AlarmsList, so its top has to follow the tab
  // strip here, before the call.
  layout_.AlarmsList.moveTop(t + designedtab::kAlarmsListY);
  // The result is stored as the input of the next pass, so a skipped step keeps the last good
  // rectangle. With a client height of 300 twips, SSTab1 would be 300 - 400 = -100 high; it keeps
  // its earlier rectangle, and the later steps work from that one.
  layout_ = MainLayout(layout_, Twips::fromPx(client_->size()), t);
  PlaceTwips(SSTab1, layout_.SSTab1);
  PlaceTwips(CallText, layout_.CallText);
  PlaceTwips(LastAlarm, layout_.LastAlarm);
  PlaceTwips(Picture1, layout_.Picture1);
  PlaceTwips(AlarmsList, layout_.AlarmsList);
  for (TimeRegBox *box : TimeReg) box->raise();
}

// --- Unload ----------------------------------------------------------------

void MonitorMain::closeEvent(QCloseEvent *event) {
  // Closing the main window ends the program: nothing is saved and no
  // further event or timer tick runs.
  if (CloseAllowed && !CloseAllowed()) {
    // A refused close leaves everything running: no timer has been stopped yet. Without a
    // CloseAllowed callback, closing is always allowed.
    event->ignore();
    return;
  }
  event->accept();
  if (!closeEndsRun_) {
    // The session's timers and link are not the window's to stop.
    for (QTimer *t : {&StatsTimer, &BlinkTimer}) t->stop();
    // Returns before Unloading and EndProgram, so the program and its session go on after this
    // window.
    return;
  }
  // The order matters: timers stop first, so that no tick falls into the work done on Unloading,
  // and EndProgram comes last because nothing after it can be relied on to run.
  for (QTimer *t : {&Timer2, &Timer3, &StatsTimer, &BlinkTimer}) t->stop();
  emit Unloading();
  if (EndProgram) EndProgram(0);
}
