// The main window as built: top strip, controls of both tabs, menus, timers,
// the resize rules applied to the widgets, the load and the unload.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/Settings.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/HostInfo.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "platform/VbText.h"
#include "relay/Dispatcher.h"
#include "relay/RelayLink.h"
#include "tools/MessageLogRecorder.h"

namespace {

// 5 twips to the pixel: every designed value converts exactly.
constexpr int kDpi = 288;

// The action reached from the menu bar through the captions of path.
QAction *menuAction(QMenuBar *bar, const QStringList &path) {
  // Holds the menu level being searched. It starts with the menu bar's own items and moves one
  // submenu down after each match.
  QList<QAction *> actions = bar->actions();
  QAction *found = nullptr;
  for (const QString &caption : path) {
    // Cleared for each caption, so that a miss at a deeper level returns nullptr and not the
    // parent menu matched just before.
    found = nullptr;
    // Captions are compared whole, with their "&" marks. If two items on one level share a
    // caption, the last one wins.
    for (QAction *a : actions)
      if (a->text() == caption) found = a;
    if (found == nullptr) return nullptr;
    // An item without a submenu leaves the level as it was, so a path has to end at its first
    // plain item. {"&Options", "&Log File", "&Play Log File"} goes down twice and stops at the
    // third caption.
    if (found->menu() != nullptr) actions = found->menu()->actions();
  }
  // An empty path never enters the loop and also gives nullptr.
  return found;
}

// Compares the position in every case but the size only on request, because labels sized to their
// text have a width that depends on the fonts of the machine.
bool near(const QRect &got, const QRect &expected, bool sizeToo) {
  return got.topLeft() == expected.topLeft() && (!sizeToo || got.size() == expected.size());
}

// Formats a rectangle for the failure messages of QVERIFY2, which takes ready text and prints no
// values by itself.
QString show(const QRect &r) {
  return QStringLiteral("(%1,%2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Resizes w so that its client area is client (twips).
void resizeClient(MonitorMain &w, QSize client) {
  // The rules are stated for the client area, while resize() sets the whole window, so the menu
  // bar's height is added in pixels. At 5 twips to the pixel, 12000 x 8000 becomes a central
  // widget of 2400 x 1600.
  const QSize px = Twips::toPx(client);
  w.resize(px.width(), px.height() + w.menuBar()->height());
  // Makes sure that the window took the size. A failure here is recorded but returns only from
  // this helper, and the calling test runs on with the wrong size.
  QCOMPARE(w.centralWidget()->size(), px);
}

}  // namespace

// Each test function, and each row of a data-driven one, gets its own window: init() builds it and
// cleanup() deletes it. The window is neither loaded nor shown by init(), so most checks see the
// designed state, and a test that needs more calls Load() or show() itself. A test that calls
// Load() must first announce the message box that the load brings up.
class TestMonitorMain : public QObject {
  Q_OBJECT
 private slots:
  // Runs once before the first init(), so that every window is built with the same scale.
  void initTestCase() { Twips::setDpi(kDpi); }
  void init();
  void cleanup();

  void designedWindow();
  void topStrip_data();
  void topStrip();
  void filledBoxes_data();
  void filledBoxes();
  void everyLabelIsPlainText();
  void channelTabControls_data();
  void channelTabControls();
  void alarmsTabControls();
  void menuTree_data();
  void menuTree();
  void timers_data();
  void timers();
  void checkMarksMirrorSwitches_data();
  void checkMarksMirrorSwitches();
  void load();
  void resizeFollowsRules();
  void resizeKeepsShownTab();
  void channelPanelTakesPlaceholderPlace();
  void closingEndsProgram();
  void altHSharedByHardSoftAndHelp();

 private:
  // Settings and dialogs belong to the test object and so outlive each window built with them.
  Settings settings_;
  ScriptedDialogs dialogs_;
  MonitorMain *w_ = nullptr;
  // The status of each EndProgram call since init(), in order.
  QList<int> endStatus_;
};

// Qt Test calls this before every data row as well, so no row sees settings, statuses or widgets
// left by the one before.
void TestMonitorMain::init() {
  settings_ = Settings{};
  // No relay here: the load plays back instead of connecting.
  settings_.DemoMode = true;
  endStatus_.clear();
  w_ = new StandaloneMonitor(settings_, dialogs_);
  // Only records the status, so a test can close the window and go on to check what the closing
  // left behind.
  w_->EndProgram = [this](int status) { endStatus_ << status; };
}

// Runs after a failed test too. The failing macros return early from the test function, so
// deleting the window there would be skipped.
void TestMonitorMain::cleanup() {
  delete w_;
  w_ = nullptr;
}

// Checks the window as constructed, with no load and no show. The title still has its designed
// text with the trailing space, and 12090 twips stand for exactly 2418 pixels.
void TestMonitorMain::designedWindow() {
  QCOMPARE(w_->windowTitle(), QStringLiteral("Monitor "));
  QCOMPARE(w_->WidthTwips(), 12090);
  QCOMPARE(w_->HeightTwips(), 8865);
  QCOMPARE(w_->SSTab1->count(), 2);
  QCOMPARE(w_->SSTab1->tabText(0), QStringLiteral("Channel Status"));
  QCOMPARE(w_->SSTab1->tabText(1), QStringLiteral("Alarms"));
  QCOMPARE(w_->SSTab1->currentIndex(), 0);
}

void TestMonitorMain::topStrip_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("twips");  // width 0: sized to its text, position only
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("family");  // empty: not checked
  QTest::addColumn<double>("points");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<bool>("visible");

  const QString arial = QStringLiteral("Arial");
  // Marks the rows whose font is left to the system. In these rows topStrip() skips the family,
  // the points and the bold flag together, so their 0.0 and false are fillers and not
  // expectations.
  const QString any;
  QTest::newRow("AckLbl") << "AckLbl" << QRect(45, 45, 555, 255) << QString() << any << 0.0 << false
                          << true;
  QTest::newRow("PendingLbl") << "PendingLbl" << QRect(675, 90, 345, 195) << "0000" << any << 0.0
                              << false << true;
  QTest::newRow("Label3") << "Label3" << QRect(135, 270, 1860, 210) << "Ack    Pending Watchdog"
                          << arial << 8.25 << false << true;
  QTest::newRow("Label9") << "Label9" << QRect(2070, 270, 3030, 195)
                          << "In   BW usage  Out      CRC errors   BW :" << arial << 8.25 << false
                          << true;
  QTest::newRow("InterfaceName") << "InterfaceName" << QRect(4590, 45, 1230, 240) << "NIC A" << any
                                 << 0.0 << false << true;
  QTest::newRow("InterfaceBW") << "InterfaceBW" << QRect(4905, 270, 525, 195) << "10" << any << 0.0
                               << false << true;
  QTest::newRow("Label6") << "Label6" << QRect(5490, 270, 1785, 225) << "KHz     yy ww d hh mm"
                          << arial << 8.25 << false << true;
  QTest::newRow("UpTime") << "UpTime" << QRect(5985, 45, 1290, 255) << "00/01/3/14:23" << arial
                          << 9.0 << true << true;
  // The one label of the strip that is expected to start hidden.
  QTest::newRow("Recording") << "Recording" << QRect(7560, 270, 885, 225) << "Recording" << any
                             << 0.0 << false << false;
  // With width 0 only the position 8685, 0 is compared. The same holds for the other rows that end
  // in 0, 0.
  QTest::newRow("Label1") << "Label1" << QRect(8685, 0, 0, 0) << "Lookout" << arial << 15.75 << true
                          << true;
  QTest::newRow("lblPlatform") << "lblPlatform" << QRect(9945, 0, 0, 0) << "Mon." << arial << 12.0
                               << true << true;
  QTest::newRow("lblVersion") << "lblVersion" << QRect(10845, 0, 0, 0) << QString() << arial << 12.0
                              << true << true;
  QTest::newRow("Label8") << "Label8" << QRect(9945, 225, 0, 0) << "Relay V" << arial << 12.0
                          << true << true;
  QTest::newRow("RelayV") << "RelayV" << QRect(10845, 225, 735, 285) << QString() << arial << 12.0
                          << true << true;
  // Ends at 10645 + 195 = 10840, one pixel (5 twips) before lblVersion starts at 10845, so the "V"
  // stands directly in front of the version.
  QTest::newRow("Label5") << "Label5" << QRect(10645, 0, 195, 240) << "V" << arial << 12.0 << true
                          << true;
}

void TestMonitorMain::topStrip() {
  QFETCH(QString, name);
  QFETCH(QRect, twips);
  QFETCH(QString, text);
  QFETCH(QString, family);
  QFETCH(double, points);
  QFETCH(bool, bold);
  QFETCH(bool, visible);

  auto *label = w_->findChild<QLabel *>(name);
  QVERIFY(label != nullptr);
  // The expected positions are relative to the central widget, so a label moved into another
  // container would make them meaningless.
  QCOMPARE(label->parentWidget(), w_->centralWidget());
  const QRect got = GeometryTwips(label);
  QVERIFY2(near(got, twips, twips.width() > 0), qPrintable(show(got)));
  QCOMPARE(label->text(), text);
  // The window is not shown here, and isVisible() would be false for every label. isVisibleTo()
  // tells whether the label would appear together with the window.
  QCOMPARE(label->isVisibleTo(w_), visible);
  if (!family.isEmpty()) {
    QCOMPARE(label->font().family(), family);
    QCOMPARE(label->font().pointSizeF(), points);
    QCOMPARE(label->font().bold(), bold);
  }
}

void TestMonitorMain::filledBoxes_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<quint32>("rgb");

  QTest::newRow("WD_Back") << "WD_Back" << QRect(1125, 90, 825, 165) << 0xFFFFFFu;
  // Has the same rectangle as WD_Back, so before the load the progress box has its full width.
  QTest::newRow("WD_Progress") << "WD_Progress" << QRect(1125, 90, 825, 165) << 0xC0C0C0u;
  // The three groups are 855 twips apart: a box of 825 and a gap of 30.
  const std::array<int, 3> x = {1980, 2835, 3690};
  const std::array<quint32, 3> bars = {0xFF8000u, 0x80FFFFu, 0xFF80FFu};
  for (int d = 0; d < 3; ++d) {
    // std::array takes an unsigned index, while the object names are built from the plain int.
    const auto i = static_cast<size_t>(d);
    const QByteArray n = QByteArray::number(d);
    QTest::newRow("Avg_Back(" + n + ")")
        << QStringLiteral("Avg_Back(%1)").arg(d) << QRect(x[i], 90, 825, 165) << 0xFFFFFFu;
    // Both bars start with width 0 and fit inside the back box, which spans 90 to 255: this one
    // from 90 to 165, Avg_5min from 180 to 255, with 15 twips between them.
    QTest::newRow("Avg_Tot(" + n + ")")
        << QStringLiteral("Avg_Tot(%1)").arg(d) << QRect(x[i], 90, 0, 75) << bars[i];
    QTest::newRow("Avg_5min(" + n + ")")
        << QStringLiteral("Avg_5min(%1)").arg(d) << QRect(x[i], 180, 0, 75) << bars[i];
  }
}

void TestMonitorMain::filledBoxes() {
  QFETCH(QString, name);
  QFETCH(QRect, twips);
  QFETCH(quint32, rgb);

  auto *box = w_->findChild<FilledBox *>(name);
  QVERIFY(box != nullptr);
  // Checked twice: the twips that the box reports itself, then the real widget geometry converted
  // back to twips. The two could drift apart if only one of them were updated.
  QCOMPARE(box->geometryTwips(), twips);
  // The size is compared even for a width of 0, which here means an empty bar and not "position
  // only" as in topStrip().
  QVERIFY2(near(GeometryTwips(box), twips, true), qPrintable(show(GeometryTwips(box))));
  QCOMPARE(box->colour().rgb, rgb);
}

// A QLabel left at its default guesses the format and would render text with tags as rich text.
// Labels show text that comes from the relay, so each one must be set to plain text. A new label
// without that setting fails here under its object name.
void TestMonitorMain::everyLabelIsPlainText() {
  const QList<QLabel *> labels = w_->findChildren<QLabel *>();
  // Keeps the loop below from passing on an empty or nearly empty list. The search is recursive
  // and takes in the labels of both tabs.
  QVERIFY(labels.size() >= 20);
  for (const QLabel *l : labels)
    QVERIFY2(l->textFormat() == Qt::PlainText, qPrintable(l->objectName()));
}

// The four controls expected to be disabled, Command2(0), Command2(1), Command2(5) and PhNumber,
// are those that the "+E" message enables in tst_mainwindowview.cpp. A privileged control added
// here needs a matching entry there.
void TestMonitorMain::channelTabControls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("visible");
  QTest::addColumn<QString>("toolTip");

  QTest::newRow("Command2(0)") << "Command2(0)"
                               << "&Busyout" << false << true << QString();
  QTest::newRow("Command2(1)") << "Command2(1)"
                               << "U&nbusy" << false << true << QString();
  QTest::newRow("Command2(2)") << "Command2(2)"
                               << "&Unmark All" << true << true << QString();
  QTest::newRow("Command2(3)") << "Command2(3)"
                               << "&Ping" << true << true << QString();
  QTest::newRow("Command2(5)") << "Command2(5)"
                               << "St&art" << false << true << QString();
  QTest::newRow("Truncate") << "Truncate"
                            << "&Hard/Soft" << true << true
                            << "Check for hard busyout, uncheck for soft";
  QTest::newRow("PhNumber") << "PhNumber" << QString() << false << true << QString();
  QTest::newRow("NoRoute") << "NoRoute"
                           << "DstUnk 1" << true << true
                           << "Click to send detailed info on failed attempts to the Debug Window";
  QTest::newRow("StatsButton") << "StatsButton"
                               << "Stats" << true << true << QString();
  // Starts hidden, and a "T" message from the relay makes it visible.
  QTest::newRow("BoxClock") << "BoxClock" << QString() << true << false << "Vantix local time";
  QTest::newRow("CallText") << "CallText"
                            << "Call Information" << true << true << QString();
  QTest::newRow("LastAlarm") << "LastAlarm"
                             << "Last Alarm" << true << true << QString();
  QTest::newRow("Label2") << "Label2"
                          << "Trace" << true << true << QString();
  QTest::newRow("TestCallLabel") << "TestCallLabel"
                                 << "Test Call             Ph Number" << true << true << QString();
}

void TestMonitorMain::channelTabControls() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(bool, enabled);
  QFETCH(bool, visible);
  QFETCH(QString, toolTip);

  // Searching from the page and not from the window also proves that the control is on this tab.
  QWidget *page = w_->SSTab1->page(MonitorMain::kStatusTab);
  auto *c = page->findChild<QWidget *>(name);
  QVERIFY(c != nullptr);
  // Buttons, labels and line edits share no common text() in QWidget, so the caption is read by
  // type. Check boxes count as buttons. A control of another type would leave the text empty.
  QString text;
  if (auto *b = qobject_cast<QAbstractButton *>(c)) text = b->text();
  if (auto *l = qobject_cast<QLabel *>(c)) text = l->text();
  if (auto *e = qobject_cast<QLineEdit *>(c)) text = e->text();
  QCOMPARE(text, caption);
  QCOMPARE(c->isEnabled(), enabled);
  // Asked relative to the page, so the answer does not depend on whether the window or this tab is
  // shown.
  QCOMPARE(c->isVisibleTo(page), visible);
  QCOMPARE(c->toolTip(), toolTip);
  // Everything on this tab sits below the tab strip.
  QVERIFY(c->y() >= w_->SSTab1->stripHeight());
}

void TestMonitorMain::alarmsTabControls() {
  QWidget *page = w_->SSTab1->page(MonitorMain::kAlarmsTab);
  QCOMPARE(w_->AlarmsList->parentWidget(), page);
  QCOMPARE(w_->AlarmsList->selectionMode(), QAbstractItemView::ExtendedSelection);
  QCOMPARE(w_->Command1->parentWidget(), page);
  QCOMPARE(w_->Command1->text(), QStringLiteral("Clear"));
  QCOMPARE(w_->MaxListCount->parentWidget(), page);
  // The limit is kept as text in this box. The list settles one line above it: in the storm test
  // of tst_monitoralarms.cpp a limit of 2000 leaves 2001 lines.
  QCOMPARE(w_->MaxListCount->text(), QStringLiteral("200"));
  QCOMPARE(w_->MaxListCount->toolTip(),
           QStringLiteral("After max count the earliest alarms will be erased"));
  QCOMPARE(w_->MaxCountLable->text(), QStringLiteral("Alarm list max events"));

  // Design states that the table does not give as captions.
  QVERIFY(w_->Command2[4] == nullptr);
  // The check box starts in the third state, neither hard nor soft.
  QCOMPARE(w_->Truncate->checkState(), Qt::PartiallyChecked);
  QCOMPARE(w_->NoRoute->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
  QCOMPARE(w_->NoRoute->palette().color(QPalette::WindowText), QColor(Qt::white));
  QCOMPARE(w_->LastAlarm->palette().color(QPalette::WindowText), QColor(0xC0, 0x00, 0x00));
  QCOMPARE(w_->LastAlarm->palette().color(QPalette::Window), QColor(Qt::white));
  QVERIFY(w_->LastAlarm->font().bold());
  QVERIFY(w_->LastAlarm->wordWrap());
  // The layout rows in tst_mainlayout.cpp expect these same two heights after every resize, as the
  // rules change only the place and the width of the two lines.
  QCOMPARE(GeometryTwips(w_->CallText).height(), 255);
  QCOMPARE(GeometryTwips(w_->LastAlarm).height(), 250);
}

void TestMonitorMain::menuTree_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QStringList>("path");
  QTest::addColumn<bool>("checkable");
  QTest::addColumn<bool>("checked");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("visible");

  // The name serves both as the row's title and as the key by which menuTree() finds the window's
  // member, so it must match an entry there. The four flags stand in the order checkable, checked,
  // enabled, visible.
  const auto row = [](const char *name, QStringList path, bool checkable, bool checked,
                      bool enabled, bool visible) {
    QTest::newRow(name) << QString::fromLatin1(name) << path << checkable << checked << enabled
                        << visible;
  };
  // Written with their "&" marks, because menuAction() compares complete captions.
  const QString actions = QStringLiteral("&Actions"), options = QStringLiteral("&Options"),
                view = QStringLiteral("&View"), help = QStringLiteral("&Help");
  const QString logFile = QStringLiteral("&Log File"), page = QStringLiteral("&E-mail Page"),
                masks = QStringLiteral("&Alarm Masks for Paging and Sounds"),
                group = QStringLiteral("&Group Colors"), forMenu = QStringLiteral("&For"),
                summary = QStringLiteral("24 hour &Summary");

  row("ResetFerryman", {actions, QStringLiteral("&Reset Ferryman")}, false, false, true, true);
  row("Privileged", {options, QStringLiteral("Enable &Privileged Commands")}, true, false, true,
      true);
  row("PlayLog", {options, logFile, QStringLiteral("&Play Log File")}, true, false, true, true);
  row("LogMsgs", {options, logFile, QStringLiteral("&Record Log File")}, true, false, true, true);
  row("EnablePager", {options, page, QStringLiteral("Enable &Pager")}, true, false, true, true);
  row("PromptAddresses", {options, page, QStringLiteral("&e-mail Addresses")}, false, false, false,
      true);
  row("TestPage", {options, QStringLiteral("&Test Watchdog page")}, false, false, true, true);
  row("PageNumberMask", {options, masks, QStringLiteral("Alarm &Number Mask")}, false, false, true,
      true);
  row("PageStringMask", {options, masks, QStringLiteral("Alarm String &Mask")}, false, false, true,
      true);
  row("PageStrAllow", {options, masks, QStringLiteral("Alarm String &Allow")}, false, false, true,
      true);
  row("AllowSounds", {options, QStringLiteral("&Allow Sounds")}, true, false, true, true);
  row("DisableChat", {options, QStringLiteral("&Disable chat")}, true, false, true, true);
  // PeerID and Ds0Groups are alternatives, with PeerID chosen at the start. Triggering Ds0Groups
  // unchecks it.
  row("PeerID", {options, group, forMenu, QStringLiteral("PeerID's")}, true, true, true, true);
  row("Ds0Groups", {options, group, forMenu, QStringLiteral("&Ds0 Groups")}, true, false, true,
      true);
  // Neither colour item is checked at the start: no mode counts as chosen until one of them is
  // triggered, and until then the panel keeps its own grey.
  row("GroupColors(0)", {options, group, QStringLiteral("&No Color")}, true, false, true, true);
  row("GroupColors(1)", {options, group, QStringLiteral("&Scroll a color")}, true, false, true,
      true);
  row("MakeIniFile", {options, QStringLiteral("&Make &ini file with current settings")}, false,
      false, true, true);
  // A hidden item cannot be triggered: Qt reports it disabled while hidden.
  row("ResetConfig", {options, QStringLiteral("Reset Confi&guration")}, false, false, false, false);
  row("RefreshInfo", {view, QStringLiteral("Refresh &Info")}, false, false, true, true);
  row("Refresh", {view, QStringLiteral("&ReQuery")}, false, false, true, true);
  row("CallDet", {view, QStringLiteral("Show &Call Detail Window")}, false, false, true, true);
  row("ShowDebug", {view, QStringLiteral("Show &debug info window")}, true, false, true, true);
  row("Summary24", {view, summary, QStringLiteral("Show a &Live Summary")}, false, false, true,
      true);
  row("FileSumm", {view, summary, QStringLiteral("Show Summary from &File")}, false, false, true,
      true);
  row("MegBst", {view, QStringLiteral("&Message Broadcast Window")}, false, false, true, true);
  row("OpenManual", {help, QStringLiteral("&Open Lookout Web Manual")}, false, false, true, true);
  row("About", {help, QStringLiteral("&About")}, false, false, true, true);
}

void TestMonitorMain::menuTree() {
  QFETCH(QString, name);
  QFETCH(QStringList, path);
  QFETCH(bool, checkable);
  QFETCH(bool, checked);
  QFETCH(bool, enabled);
  QFETCH(bool, visible);

  // Maps the row's name to the pointer that the rest of the program uses. A name missing here
  // gives a null pointer, which fails the comparison with the action found in the menu.
  const QHash<QString, QAction *> members = {
      {QStringLiteral("ResetFerryman"), w_->ResetFerryman},
      {QStringLiteral("Privileged"), w_->Privileged},
      {QStringLiteral("PlayLog"), w_->PlayLog},
      {QStringLiteral("LogMsgs"), w_->LogMsgs},
      {QStringLiteral("EnablePager"), w_->EnablePager},
      {QStringLiteral("PromptAddresses"), w_->PromptAddresses},
      {QStringLiteral("TestPage"), w_->TestPage},
      {QStringLiteral("PageNumberMask"), w_->PageNumberMask},
      {QStringLiteral("PageStringMask"), w_->PageStringMask},
      {QStringLiteral("PageStrAllow"), w_->PageStrAllow},
      {QStringLiteral("AllowSounds"), w_->AllowSounds},
      {QStringLiteral("DisableChat"), w_->DisableChat},
      {QStringLiteral("PeerID"), w_->PeerID},
      {QStringLiteral("Ds0Groups"), w_->Ds0Groups},
      {QStringLiteral("GroupColors(0)"), w_->GroupColors[0]},
      {QStringLiteral("GroupColors(1)"), w_->GroupColors[1]},
      {QStringLiteral("MakeIniFile"), w_->MakeIniFile},
      {QStringLiteral("ResetConfig"), w_->ResetConfig},
      {QStringLiteral("RefreshInfo"), w_->RefreshInfo},
      {QStringLiteral("Refresh"), w_->Refresh},
      {QStringLiteral("CallDet"), w_->CallDet},
      {QStringLiteral("ShowDebug"), w_->ShowDebug},
      {QStringLiteral("Summary24"), w_->Summary24},
      {QStringLiteral("FileSumm"), w_->FileSumm},
      {QStringLiteral("MegBst"), w_->MegBst},
      {QStringLiteral("OpenManual"), w_->OpenManual},
      {QStringLiteral("About"), w_->About},
  };
  QAction *a = menuAction(w_->menuBar(), path);
  QVERIFY2(a != nullptr, qPrintable(path.join(QStringLiteral(" / "))));
  // Compares pointers and not captions, so an item that looks right but is a different object from
  // the member is caught.
  QCOMPARE(a, members.value(name));
  QCOMPARE(a->isCheckable(), checkable);
  QCOMPARE(a->isChecked(), checked);
  QCOMPARE(a->isEnabled(), enabled);
  QCOMPARE(a->isVisible(), visible);
}

void TestMonitorMain::checkMarksMirrorSwitches_data() {
  QTest::addColumn<QString>("item");
  QTest::newRow("AllowSounds") << "AllowSounds";
  QTest::newRow("EnablePager") << "EnablePager";
  QTest::newRow("Privileged") << "Privileged";
}

void TestMonitorMain::checkMarksMirrorSwitches() {
  // A check mark shows its switch, and a change of either is seen in the
  // other at once.
  QFETCH(QString, item);
  SessionSwitches &sw = w_->session().switches();
  // Each getter reads the switch anew at every call, so the same function can be used before and
  // after a change.
  const QHash<QString, std::pair<QAction *, std::function<bool()>>> items = {
      {QStringLiteral("AllowSounds"), {w_->AllowSounds, [&] { return sw.soundsAllowed(); }}},
      {QStringLiteral("EnablePager"), {w_->EnablePager, [&] { return sw.pagerOn(); }}},
      {QStringLiteral("Privileged"), {w_->Privileged, [&] { return sw.privileged(); }}}};
  // value() returns a copy, and binding it to a const reference keeps that copy alive to the end
  // of the function.
  const auto &[action, value] = items.value(item);
  QVERIFY(!action->isChecked());
  QVERIFY(!value());
  // From the menu to the switch. setChecked() emits toggled but not triggered, so the link must
  // also work without a click.
  action->setChecked(true);
  QVERIFY(value());
  // From the switch back to the menu. Just one of these three lines applies to a row. The item is
  // checked at this point, so the last check fails if the switch does not reach it.
  if (item == u"AllowSounds") sw.setSoundsAllowed(false);
  if (item == u"EnablePager") sw.setPagerOn(false);
  if (item == u"Privileged") sw.setPrivileged(false);
  QVERIFY(!action->isChecked());
}

// The intervals are in milliseconds. Only Timer2 and Timer3 are expected to run right after the
// load; the other three have their interval but wait to be started.
void TestMonitorMain::timers_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("interval");
  QTest::addColumn<bool>("singleShot");
  QTest::addColumn<bool>("activeAfterLoad");

  QTest::newRow("Timer2") << "Timer2" << 5000 << false << true;
  QTest::newRow("Timer3") << "Timer3" << 1500 << false << true;
  QTest::newRow("StatsTimer") << "StatsTimer" << 60000 << false << false;
  QTest::newRow("BlinkTimer") << "BlinkTimer" << 500 << false << false;
  QTest::newRow("LogPlayTimer") << "LogPlayTimer" << 10 << false << false;
}

void TestMonitorMain::timers() {
  QFETCH(QString, name);
  QFETCH(int, interval);
  QFETCH(bool, singleShot);
  QFETCH(bool, activeAfterLoad);

  const QHash<QString, QTimer *> timers = {
      {QStringLiteral("Timer2"), &w_->Timer2},
      {QStringLiteral("Timer3"), &w_->Timer3},
      {QStringLiteral("StatsTimer"), &w_->StatsTimer},
      {QStringLiteral("BlinkTimer"), &w_->BlinkTimer},
      {QStringLiteral("LogPlayTimer"), &w_->session().messageLog().LogPlayTimer}};
  QTimer *t = timers.value(name);
  // Construction alone must not start a timer. Only Load() may do so.
  QVERIFY(!t->isActive());
  // Has to be announced before Load(), because the message box is answered inside that call.
  dialogs_.expectMessage();  // "No Log File": there is no log to play
  w_->Load({});
  // Read after the load, so the check holds whether the interval is set on construction or by
  // Load().
  QCOMPARE(t->interval(), interval);
  QCOMPARE(t->isSingleShot(), singleShot);
  QCOMPARE(t->isActive(), activeAfterLoad);
}

void TestMonitorMain::load() {
  // The callback passed to Load() must run exactly once, neither skipped nor repeated.
  int splashUnloads = 0;
  // The times before and after the load bracket the moment at which the list line is written. The
  // second may change in between, so the line may carry either of the two.
  const QDateTime before = QDateTime::currentDateTime();
  dialogs_.expectMessage();  // "No Log File": there is no log to play
  w_->Load([&] { ++splashUnloads; });
  const QDateTime after = QDateTime::currentDateTime();

  QCOMPARE(splashUnloads, 1);
  // Demonstration mode without a log: "No Log File", then the link opens
  // again as after every playback; DataRec waits for messages and Timer1 for
  // a reply.
  MonitorSession &session = w_->session();
  QCOMPARE(dialogs_.asked().last().text, QStringLiteral("No Log File"));
  // Opening the link takes the event loop, so any state but Closed is accepted here.
  QVERIFY(session.link().state() != LinkState::Closed);
  QVERIFY(!session.dispatcher().dataRecActive());
  QVERIFY(!session.ack().timer1Enabled());
  QCOMPARE(w_->lblVersion->text(), HostInfo::VersionText());
  // The label is empty before the load and sized to its text, so it must grow when the version is
  // set or the text would stay cut off.
  QVERIFY(w_->lblVersion->width() > 0);

  QCOMPARE(w_->AlarmsList->count(), 1);
  const QString line = w_->AlarmsList->item(0)->text();
  const QString prefix = QStringLiteral("Alarm list started on ");
  QVERIFY2(line == prefix + vb::generalDate(before) || line == prefix + vb::generalDate(after),
           qPrintable(line));

  // Each box sits at the same left edge and has the same width as the Avg boxes of its index. 2000
  // twips at a step of 40 make 50 rows, and 49 is the last index. All three boxes stay hidden
  // after the load.
  for (size_t d = 0; d < 3; ++d) {
    TimeRegBox *box = w_->TimeReg[d];
    QCOMPARE(box->geometryTwips(), QRect(std::array{1980, 2835, 3690}[d], 225, 825, 2000));
    QCOMPARE(box->rowStep(), 40);
    // The line takes the colour of the bar with the same index, for example 0xFF8000 for index 0.
    QCOMPARE(box->lineColour(), w_->Avg_Tot[d]->colour());
    QCOMPARE(box->element(49), 0);
    QVERIFY(!box->isVisibleTo(w_));
  }
}

void TestMonitorMain::resizeFollowsRules() {
  // A hidden widget gets its resize event only when it is shown, so without this the layout rules
  // would not run at each resize below.
  w_->show();
  // The strip's height depends on the style and the font, so it is read here and the expected
  // values are written in terms of it.
  const int t = w_->TabStripHeightTwips();
  QVERIFY(t > 0);

  // Client 12000 x 8000: the layout example, whatever the tab strip's height.
  resizeClient(*w_, QSize(12000, 8000));
  // The tab starts at 500 and is 8000 - 400 = 7600 high. CallText then begins at 7600 - 510 - 200
  // = 6890, LastAlarm at 7600 - 255 - 150 = 7195, and both are 12000 - 600 = 11400 wide.
  QCOMPARE(w_->SSTab1->geometry(), Twips::toPx(QRect(0, 500, 12000, 7600)));
  QCOMPARE(w_->CallText->geometry(), Twips::toPx(QRect(100, 6890, 11400, 255)));
  QCOMPARE(w_->LastAlarm->geometry(), Twips::toPx(QRect(100, 7195, 11400, 250)));
  // With a strip of 300 this gives top 860 and height 5990, as in tst_mainlayout.cpp. For any
  // strip the panel ends at 6850, which is 40 twips above CallText.
  QCOMPARE(w_->Picture1->geometry(), Twips::toPx(QRect(100, t + 560, 11500, 6890 - t - 600)));
  // Only the size is compared, since the list keeps its designed top. With a strip of 300 the
  // height is 7600 - 300 - 750 = 6550.
  QCOMPARE(w_->AlarmsList->size(), Twips::toPx(QSize(11500, 7600 - t - 750)));

  // The panel widens the window by ten cells: panel and both lines follow.
  const int panelWidth = w_->Picture1->width();
  const int callWidth = w_->CallText->width();
  const int alarmWidth = w_->LastAlarm->width();
  const QPoint buttonAt = w_->Command2[3]->pos();
  // Ten cells of 345 twips, or 690 pixels. The panel and the two lines must grow by just this
  // much, while the buttons and the top strip stay where they are.
  w_->SetWidthTwips(w_->WidthTwips() + 3450);
  QCOMPARE(w_->Picture1->width(), panelWidth + Twips::toPx(3450));
  QCOMPARE(w_->CallText->width(), callWidth + Twips::toPx(3450));
  QCOMPARE(w_->LastAlarm->width(), alarmWidth + Twips::toPx(3450));
  QCOMPARE(w_->Command2[3]->pos(), buttonAt);
  QCOMPARE(w_->Label1->pos(), Twips::toPx(QPoint(8685, 0)));

  // Too small for the lines and the panel: they keep their last geometry.
  const QRect panelBefore = w_->Picture1->geometry();
  // The lines would be 450 - 600 = -150 wide and the panel 450 - 500 = -50, so these steps are
  // skipped. The tab has a valid width and still follows.
  resizeClient(*w_, QSize(450, 8000));
  QCOMPARE(w_->Picture1->geometry(), panelBefore);
  QCOMPARE(w_->SSTab1->width(), Twips::toPx(450));
}

// Laying out both tabs must not switch to the other one, and the tab in the background must be
// laid out as well, so that it is right when the user turns to it.
void TestMonitorMain::resizeKeepsShownTab() {
  w_->show();
  w_->SSTab1->setCurrentIndex(MonitorMain::kAlarmsTab);
  QVERIFY(w_->AlarmsList->isVisible());

  // Picture1 is on the tab that is not shown, but its geometry can still be read and compared.
  const QRect hiddenPanel = w_->Picture1->geometry();
  resizeClient(*w_, QSize(14000, 9000));
  QCOMPARE(w_->SSTab1->currentIndex(), MonitorMain::kAlarmsTab);
  QVERIFY(w_->AlarmsList->isVisible());
  QVERIFY(!w_->Picture1->isVisible());
  // Both tabs were laid out.
  QVERIFY(w_->Picture1->geometry() != hiddenPanel);
  QCOMPARE(w_->Picture1->width(), Twips::toPx(14000 - 500));
  QCOMPARE(w_->AlarmsList->width(), Twips::toPx(14000 - 500));
}

void TestMonitorMain::channelPanelTakesPlaceholderPlace() {
  // Taken before the exchange, because Picture1 points to the new panel afterwards.
  const QRect place = w_->Picture1->geometry();
  // Created without a parent. The page becomes its parent in SetChannelPanel(), so it is deleted
  // together with the window.
  auto *panel = new QWidget;
  w_->SetChannelPanel(panel);
  QCOMPARE(w_->Picture1, panel);
  QCOMPARE(panel->parentWidget(), w_->SSTab1->page(MonitorMain::kStatusTab));
  QCOMPARE(panel->geometry(), place);
  // Exactly one widget may carry the name after the exchange, or a search by name could find the
  // wrong one.
  QCOMPARE(w_->findChildren<QWidget *>(QStringLiteral("Picture1")).size(), 1);

  w_->show();
  // A later resize must reach the new panel and not the widget it replaced: 15000 - 500 = 14500
  // twips.
  resizeClient(*w_, QSize(15000, 8000));
  QCOMPARE(panel->width(), Twips::toPx(15000 - 500));

  // The legend keeps its own size at the legend's place.
  auto *legend = new QLabel(QStringLiteral("legend"));
  const QPoint legendPlace = w_->Legend->pos();
  w_->SetLegend(legend);
  QCOMPARE(w_->Legend, legend);
  // Unlike the panel, which is fitted to the old rectangle, the legend takes over only the
  // position and has the size it asks for itself.
  QCOMPARE(legend->geometry(), QRect(legendPlace, legend->sizeHint()));
  QCOMPARE(w_->findChildren<QWidget *>(QStringLiteral("Legend")).size(), 1);
}

void TestMonitorMain::closingEndsProgram() {
  dialogs_.expectMessage();  // "No Log File": there is no log to play
  w_->Load({});
  w_->show();
  // A message in flight and a running Timer1 stop with the window.
  MonitorSession &session = w_->session();
  session.ack().enableTimer1();
  session.ring().store("Ilate");
  // No events are handled between store() and this line, so the message is still waiting and the
  // checks after the close really test that the dispatcher is stopped.
  QVERIFY(session.dispatcher().dataRecActive());

  // Must be set up before close(), because a spy sees only signals emitted after its creation.
  QSignalSpy unloading(w_, &MonitorMain::Unloading);
  w_->close();
  QCOMPARE(unloading.size(), 1);
  // Comparing the whole list also catches a second call, not just a wrong status.
  QCOMPARE(endStatus_, QList<int>{0});
  for (const QTimer *t : {&w_->Timer2, &w_->Timer3, &w_->StatsTimer, &w_->BlinkTimer,
                          &session.messageLog().LogPlayTimer})
    QVERIFY(!t->isActive());
  QVERIFY(!session.dispatcher().dataRecActive());
  QVERIFY(!session.ack().timer1Enabled());
  // The load left the link open, so this shows that the closing shut it.
  QCOMPARE(session.link().state(), LinkState::Closed);
}

void TestMonitorMain::altHSharedByHardSoftAndHelp() {
  // "&Help" and "&Hard/Soft" both give Alt+H: the presses take turns, the
  // first putting the focus on the check box without changing it, the
  // second opening the Help menu.
  w_->show();
  w_->activateWindow();
  // Shortcuts and keyboard focus work only in the active window, and activation is up to the
  // window system, so the test has to wait for it.
  QVERIFY(QTest::qWaitForWindowActive(w_));
  const Qt::CheckState before = w_->Truncate->checkState();

  QTest::keyClick(w_, Qt::Key_H, Qt::AltModifier);
  // With a shortcut shared by two widgets Qt does not activate either but moves on to the next at
  // each press. Truncate therefore gets the focus and keeps its state.
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w_->Truncate));
  QCOMPARE(w_->Truncate->checkState(), before);
  QVERIFY(!w_->Help->isVisible());

  QTest::keyClick(w_, Qt::Key_H, Qt::AltModifier);
  // Retried while events run, as the menu may open only after the key press has returned.
  QTRY_VERIFY(w_->Help->isVisible());
  // An open popup takes the keyboard and mouse input, so it is closed before the test ends.
  w_->Help->close();
  QCOMPARE(w_->Truncate->checkState(), before);
}

// Creates the QApplication that widgets need, unlike QTEST_APPLESS_MAIN, which is enough for the
// pure layout rules.
QTEST_MAIN(TestMonitorMain)
#include "tst_monitormain.moc"
