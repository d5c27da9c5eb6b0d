#include "tools/DebugInfo.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QWindow>

#include "platform/Dialogs.h"
#include "platform/Twips.h"

namespace {

// Layout in twips, inside the area below the menu bar.
constexpr QRect kClearBox{120, 120, 1095, 375};
constexpr QRect kLabel1Box{1335, 180, 1215, 255};
constexpr QRect kSizeBox{2550, 120, 975, 375};
constexpr QRect kToFileBox{3720, 120, 1095, 375};
constexpr QRect kHideBox{4935, 120, 1095, 375};
constexpr QRect kDebugTextBox{120, 615, 7200, 3600};
constexpr QSize kWindowSize{7560, 4800};
// Placement against the main window's top-left corner.
constexpr int kBelowMain = 1000;
constexpr int kRightOfMain = 500;
// What the window's outer size keeps beside DebugText.
constexpr int kBelowText = 900;
constexpr int kRightOfText = 200;
// While visible, DebugText is redrawn at most this often.
constexpr int kRefreshMs = 100;

QRect px(const QRect &twips) { return Twips::toPx(twips); }

}  // namespace

DebugInfo::DebugInfo(QWidget *mainWindow, const QString &windowTitle, Dialogs &dialogs)
    : QMainWindow(mainWindow, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mainWindow_(mainWindow),
      dialogs_(dialogs),
      dialogFileName_(QStringLiteral("*.dbg")) {
  setObjectName(QStringLiteral("DebugInfo"));
  const QString mainCaption = mainWindow ? mainWindow->windowTitle() : QString();
  setWindowTitle(QStringLiteral("Debug Information ") + mainCaption.mid(windowTitle.size()));

  auto *area = new QWidget(this);
  setCentralWidget(area);

  Clear = new QPushButton(QStringLiteral("Clear"), area);
  Clear->setObjectName(QStringLiteral("Clear"));
  Clear->setGeometry(px(kClearBox));

  Label1 = new QLabel(QStringLiteral("Size in bytes"), area);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setTextFormat(Qt::PlainText);
  Label1->setGeometry(px(kLabel1Box));

  Size = new QLineEdit(QStringLiteral("5000"), area);
  Size->setObjectName(QStringLiteral("Size"));
  Size->setAlignment(Qt::AlignCenter);
  Size->setGeometry(px(kSizeBox));

  ToFile = new QCheckBox(QStringLiteral("To File"), area);
  ToFile->setObjectName(QStringLiteral("ToFile"));
  ToFile->setGeometry(px(kToFileBox));

  Hide = new QPushButton(QStringLiteral("Hide"), area);
  Hide->setObjectName(QStringLiteral("Hide"));
  Hide->setGeometry(px(kHideBox));

  DebugText = new QPlainTextEdit(area);
  DebugText->setObjectName(QStringLiteral("DebugText"));
  DebugText->setReadOnly(true);
  DebugText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  DebugText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  DebugText->setToolTip(QStringLiteral("Debug information received"));
  DebugText->setGeometry(px(kDebugTextBox));
  // The selection stays as visible without focus as with it.
  QPalette palette = DebugText->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  DebugText->setPalette(palette);
  DebugText->installEventFilter(this);

  View = menuBar()->addMenu(QStringLiteral("&View"));
  View->setObjectName(QStringLiteral("View"));
  auto *separators = new QActionGroup(this);
  separators->setExclusive(true);
  Tabs = View->addAction(QStringLiteral("&Tabs"));
  Tabs->setObjectName(QStringLiteral("Tabs"));
  Tabs->setCheckable(true);
  separators->addAction(Tabs);
  NewLine = View->addAction(QStringLiteral("&New Line"));
  NewLine->setObjectName(QStringLiteral("NewLine"));
  NewLine->setCheckable(true);
  NewLine->setChecked(true);
  separators->addAction(NewLine);

  resize(Twips::toPx(kWindowSize) + QSize(0, menuBar()->sizeHint().height()));

  refreshTimer_.setSingleShot(true);
  refreshTimer_.setInterval(kRefreshMs);
  connect(&refreshTimer_, &QTimer::timeout, this, [this] {
    if (textStale_ && isVisible()) {
      refreshNow();
      refreshTimer_.start();
    }
  });

  connect(Clear, &QPushButton::clicked, this, &DebugInfo::onClear);
  connect(Hide, &QPushButton::clicked, this, &DebugInfo::onHide);
  connect(ToFile, &QCheckBox::clicked, this, &DebugInfo::onToFileClicked);
  if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    connect(gui, &QGuiApplication::focusWindowChanged, this, &DebugInfo::onFocusWindowChanged);
}

void DebugInfo::DebugPrint(const QString &msg) {
  const DebugSeparator separator =
      Tabs->isChecked() ? DebugSeparator::Tab : DebugSeparator::NewLine;
  const QString path = log_.fileName();
  const QString text = Stamp ? Stamp() + msg : msg;
  if (!log_.DebugPrint(text, separator, Size->text())) {
    // The file is already closed; the operator learns of it once this
    // caller has returned.
    ToFile->setChecked(false);
    const QString error = log_.fileError();
    QTimer::singleShot(0, this, [this, path, error] { reportWriteFailure(path, error); });
  }
  scheduleRefresh();
}

void DebugInfo::onClear() {
  log_.clear();
  DebugText->clear();
  textStale_ = false;
}

void DebugInfo::onHide() {
  hide();
  emit hiddenByOperator();
}

void DebugInfo::onToFileClicked(bool checked) {
  if (!checked) {
    log_.closeFile();
    return;
  }
  const std::optional<QString> chosen =
      dialogs_.saveFile(QStringLiteral("Debug log file path"),
                        QStringLiteral("Debug log files (*.dbg)"), dialogFileName_);
  // Cancelling opens nothing: the file chosen last time is kept as it is.
  if (!chosen) {
    stopFile();
    return;
  }
  dialogFileName_ = *chosen;
  if (!DebugFileNameAccepted(*chosen)) {
    stopFile();
    return;
  }
  if (!log_.openFile(*chosen)) {
    stopFile();
    dialogs_.message(QStringLiteral("The debug file could not be created, so To File is off.\n") +
                         *chosen + QLatin1Char('\n') + log_.fileError(),
                     QStringLiteral("Debug Information"));
  }
}

void DebugInfo::stopFile() {
  log_.closeFile();
  ToFile->setChecked(false);
}

void DebugInfo::reportWriteFailure(const QString &path, const QString &error) {
  dialogs_.message(QStringLiteral("Writing the debug file failed, so To File is off.\n") + path +
                       QLatin1Char('\n') + error,
                   QStringLiteral("Debug Information"));
}

bool DebugInfo::eventFilter(QObject *watched, QEvent *event) {
  if (watched == DebugText && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Control && key->modifiers().testFlag(Qt::ControlModifier))
      copySelection();
  }
  return QMainWindow::eventFilter(watched, event);
}

void DebugInfo::copySelection() {
  QClipboard *clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  clipboard->clear();
  // The text box shows each line break as a paragraph separator; the
  // collected text holds CR LF there.
  QString selected = DebugText->textCursor().selectedText();
  selected.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
  if (!selected.isEmpty()) clipboard->setText(selected);
}

void DebugInfo::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) placeAtMainWindow();
  applyResizeRule();
  if (textStale_) refreshNow();
}

// The window is placed against the main window whenever it is activated from
// another window of the program (not from a dialog, a menu or another program).
void DebugInfo::onFocusWindowChanged(QWindow *now) {
  QWindow *mine = windowHandle();
  if (now && now == mine && lastFocusWindow_ && lastFocusWindow_ != mine &&
      lastFocusWindow_->type() == Qt::Window)
    placeAtMainWindow();
  lastFocusWindow_ = now;
}

void DebugInfo::placeAtMainWindow() {
  // A window placed by the operator aids keeps the place they gave it.
  if (!mainWindow_ || property("keepsOwnPlace").toBool()) return;
  move(mainWindow_->pos() + Twips::toPx(QPoint(kRightOfMain, kBelowMain)));
}

void DebugInfo::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  applyResizeRule();
}

void DebugInfo::closeEvent(QCloseEvent *event) {
  // A close from the window manager (there is no close box, but a key may
  // ask for it) only hides the window; the program may still close it.
  if (event->spontaneous()) {
    event->ignore();
    onHide();
    return;
  }
  QMainWindow::closeEvent(event);
}

// DebugText follows the window's outer size (title bar and menu bar
// included); a size that comes out negative is left as it was.
void DebugInfo::applyResizeRule() {
  if (!DebugText) return;
  const QRect outer = frameGeometry();
  QRect box = DebugText->geometry();
  const int height = Twips::fromPx(outer.height()) - Twips::fromPx(DebugText->y()) - kBelowText;
  const int width = Twips::fromPx(outer.width()) - Twips::fromPx(DebugText->x()) - kRightOfText;
  if (height >= 0) box.setHeight(Twips::toPx(height));
  if (width >= 0) box.setWidth(Twips::toPx(width));
  DebugText->setGeometry(box);
}

void DebugInfo::scheduleRefresh() {
  textStale_ = true;
  if (!isVisible() || refreshTimer_.isActive()) return;
  refreshNow();
  refreshTimer_.start();
}

void DebugInfo::refreshNow() {
  DebugText->setPlainText(log_.text());
  textStale_ = false;
}
