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
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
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
QRect px(const QRect &twips) { return Twips::toPx(twips); }

// Characters the text box holds for text.mid(from): it takes CR LF as one
// line break, and a LF whose CR stays before `from` as part of that break.
int boxLength(QStringView text, qsizetype from) {
  qsizetype n = 0;
  qsizetype i = from;
  if (i > 0 && i < text.size() && text[i - 1] == u'\r' && text[i] == u'\n') ++i;
  for (; i < text.size(); ++i, ++n)
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  return static_cast<int>(n);
}

}  // namespace

DebugInfo::DebugInfo(QWidget *mainWindow, const QString &windowTitle, Dialogs &dialogs)
    : DebugInfo(mainWindow, windowTitle, dialogs, *new DebugTexts) {
  ownTexts_.reset(&texts_);
}

DebugInfo::~DebugInfo() = default;

DebugInfo::DebugInfo(QWidget *mainWindow, const QString &windowTitle, Dialogs &dialogs,
                     DebugTexts &texts)
    : QMainWindow(mainWindow, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      texts_(texts),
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

  Size = new QLineEdit(texts_.sizeText(), area);
  Size->setObjectName(QStringLiteral("Size"));
  Size->setAlignment(Qt::AlignCenter);
  Size->setGeometry(px(kSizeBox));

  ToFile = new QCheckBox(QStringLiteral("To File"), area);
  ToFile->setObjectName(QStringLiteral("ToFile"));
  ToFile->setGeometry(px(kToFileBox));
  ToFile->setChecked(texts_.log().isFileOpen());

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
  // Nobody can undo in a read-only box; kept, every update would stay.
  DebugText->setUndoRedoEnabled(false);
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
  separators->addAction(NewLine);
  (texts_.separator() == DebugSeparator::Tab ? Tabs : NewLine)->setChecked(true);

  resize(Twips::toPx(kWindowSize) + QSize(0, menuBar()->sizeHint().height()));

  frame_.setSingleShot(true);
  frame_.setTimerType(Qt::PreciseTimer);
  connect(&frame_, &QTimer::timeout, this, [this] {
    if (isVisible()) refreshNow();
  });
  connect(&texts_, &DebugTexts::waiting, this, &DebugInfo::scheduleRefresh);
  connect(&texts_, &DebugTexts::cleared, this, &DebugInfo::onCleared);
  connect(&texts_, &DebugTexts::fileWriteFailed, this, &DebugInfo::onFileWriteFailed);
  connect(Size, &QLineEdit::textChanged, this,
          [this](const QString &text) { texts_.setSizeText(text); });
  connect(Tabs, &QAction::toggled, this, [this](bool on) {
    texts_.setSeparator(on ? DebugSeparator::Tab : DebugSeparator::NewLine);
  });
  shownAdded_ = texts_.log().added() - texts_.log().length();

  connect(Clear, &QPushButton::clicked, this, &DebugInfo::onClear);
  connect(Hide, &QPushButton::clicked, this, &DebugInfo::onHide);
  connect(ToFile, &QCheckBox::clicked, this, &DebugInfo::onToFileClicked);
  if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    connect(gui, &QGuiApplication::focusWindowChanged, this, &DebugInfo::onFocusWindowChanged);
}

void DebugInfo::DebugPrint(const QString &msg) { texts_.print(msg); }

void DebugInfo::onFileWriteFailed(const QString &path, const QString &error) {
  // The file is already closed; the operator learns of it once the caller
  // of the text has returned.
  ToFile->setChecked(false);
  QTimer::singleShot(0, this, [this, path, error] { reportWriteFailure(path, error); });
}

void DebugInfo::onClear() { texts_.clear(); }

void DebugInfo::onCleared() {
  DebugText->clear();
  shown_.clear();
  shownAdded_ = texts_.log().added();
}

void DebugInfo::onHide() {
  hide();
  emit hiddenByOperator();
}

void DebugInfo::onToFileClicked(bool checked) {
  if (!checked) {
    texts_.log().closeFile();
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
  if (!texts_.log().openFile(*chosen)) {
    stopFile();
    dialogs_.message(QStringLiteral("The debug file could not be created, so To File is off.\n") +
                         *chosen + QLatin1Char('\n') + texts_.log().fileError(),
                     QStringLiteral("Debug Information"));
  }
}

void DebugInfo::stopFile() {
  texts_.log().closeFile();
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
  refreshNow();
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

// Like the repaints of the main window: through at once when a frame has
// passed since the last update, otherwise at the end of this frame.
void DebugInfo::scheduleRefresh() {
  if (!isVisible() || frame_.isActive()) return;
  if (!sinceRefresh_.isValid() || sinceRefresh_.elapsed() >= kFrameMs) {
    refreshNow();
    return;
  }
  frame_.start(static_cast<int>(kFrameMs - sinceRefresh_.elapsed()));
}

void DebugInfo::refreshNow() {
  frame_.stop();
  texts_.shown();
  const DebugLog &log = texts_.log();
  if (log.added() == shownAdded_ && log.length() == shown_.size()) return;
  const QString now = log.text();
  sinceRefresh_.start();
  ++refreshes_;
  // What the box shows already is, cut by the limit, what follows the texts
  // added since: those go on top and the cut part comes off the bottom. Any
  // other change (a cleared log refilled past the box) redraws it whole.
  const qint64 fresh = log.added() - shownAdded_;
  const qsizetype kept = now.size() - fresh;
  shownAdded_ = log.added();
  if (fresh <= 0 || kept <= 0 || kept > shown_.size() ||
      QStringView(now).mid(fresh) != QStringView(shown_).left(kept)) {
    DebugText->setPlainText(now);
    shown_ = now;
    return;
  }
  QTextDocument *doc = DebugText->document();
  const int end = doc->characterCount() - 1;
  const int cut = boxLength(shown_, kept);
  if (cut > end) {  // the box no longer holds what it was given
    DebugText->setPlainText(now);
    shown_ = now;
    return;
  }
  // Two edits, not one edit block: a block would make one change of the
  // whole document, laid out anew.
  QTextCursor edit(doc);
  edit.setPosition(end - cut);
  edit.setPosition(end, QTextCursor::KeepAnchor);
  edit.removeSelectedText();
  edit.setPosition(0);
  edit.insertText(now.left(fresh));
  shown_ = now;
  // As a text set anew: the caret and the view at the top, nothing selected.
  DebugText->setTextCursor(QTextCursor(doc));
  DebugText->verticalScrollBar()->setValue(0);
}
