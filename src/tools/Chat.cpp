/*
 * Shows a broadcast log in a top-level window and passes the operator's typed texts to it. The
 * constructor places the controls from fixed twip numbers, records their geometry in kept_,
 * replays the texts the log holds and then follows its signals, so the boxes are only views of the
 * log. Enter in ToSend reaches the log through eventFilter. A later resize adds the change in
 * window size to kept_ and places the controls from it, so kept_ must be filled before sized_ is
 * set.
 */
#include "tools/Chat.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "platform/Caption.h"
#include "platform/Twips.h"
#include "tools/BroadcastLog.h"

namespace {

// Indexes into kept_, whose 11 elements match the 11 names; the last, kLabel2Top, is 10, so a name
// added here needs a larger array.
enum Kept {
  kWinW,
  kWinH,
  kReceivedW,
  kReceivedH,
  kToSendTop,
  kToSendW,
  kMonH,
  kMonLeft,
  kClearLeft,
  kLabel3Left,
  kLabel2Top
};

// 16-bit as the rule keeps them; sums wrap instead of failing.
qint16 k16(int v) { return static_cast<qint16>(v); }

QPlainTextEdit *textBox(QWidget *parent, const char *name, bool readOnly) {
  auto *box = new QPlainTextEdit(parent);
  box->setObjectName(QLatin1String(name));
  box->setReadOnly(readOnly);
  box->setVerticalScrollBarPolicy(readOnly ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  return box;
}

QLabel *label(QWidget *parent, const char *name, const QString &text) {
  auto *l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace

Chat::Chat(QWidget *mainWindow, const QString &windowTitle, BroadcastLog &log)
    : QWidget(mainWindow, Qt::Window), mainWindow_(mainWindow), log_(log) {
  setObjectName(QStringLiteral("Chat"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(literalCaption(QStringLiteral("Chat ") + windowTitle));

  Label1 = label(this, "Label1", QStringLiteral("Messages Received"));
  Label1->setGeometry(Twips::toPx(QRect(120, 90, 3000, 240)));
  Received = textBox(this, "Received", true);
  Received->setGeometry(Twips::toPx(QRect(120, 360, 3960, 2400)));
  Label3 = label(this, "Label3", QStringLiteral("Conected Monitors"));
  Label3->setGeometry(Twips::toPx(QRect(4200, 90, 1900, 240)));
  MonConnected = textBox(this, "MonConnected", true);
  MonConnected->setGeometry(Twips::toPx(QRect(4200, 360, 1920, 2400)));
  Label2 = label(this, "Label2", QStringLiteral("Messages to Broadcast"));
  Label2->setGeometry(Twips::toPx(QRect(120, 2880, 3000, 240)));
  ToSend = textBox(this, "ToSend", false);
  ToSend->setGeometry(Twips::toPx(QRect(120, 3150, 3960, 900)));
  ClearButton = new QPushButton(QStringLiteral("Clear"), this);
  ClearButton->setObjectName(QStringLiteral("ClearButton"));
  ClearButton->setGeometry(Twips::toPx(QRect(4200, 3150, 1215, 375)));
  connect(ClearButton, &QPushButton::clicked, &log_, &BroadcastLog::clearReceived);

  ToSend->installEventFilter(this);
  Received->installEventFilter(this);
  resize(Twips::toPx(QSize(kWidth, kHeight)));

  // The sizes the first resize compares with.
  kept_[kWinW] = k16(Twips::fromPx(width()));
  // Read back from the pixel geometry instead of taken from the design numbers, so rounding in the
  // twip conversion is already in the values a resize compares with.
  kept_[kWinH] = k16(Twips::fromPx(height()));
  kept_[kReceivedW] = k16(Twips::fromPx(Received->width()));
  kept_[kReceivedH] = k16(Twips::fromPx(Received->height()));
  kept_[kToSendTop] = k16(Twips::fromPx(ToSend->y()));
  kept_[kToSendW] = k16(Twips::fromPx(ToSend->width()));
  kept_[kMonH] = k16(Twips::fromPx(MonConnected->height()));
  kept_[kMonLeft] = k16(Twips::fromPx(MonConnected->x()));
  kept_[kClearLeft] = k16(Twips::fromPx(ClearButton->x()));
  kept_[kLabel3Left] = k16(Twips::fromPx(Label3->x()));
  kept_[kLabel2Top] = k16(Twips::fromPx(Label2->y()));
  sized_ = true;

  // What the log holds, oldest first so that the newest ends on top.
  for (auto it = log_.received().crbegin(); it != log_.received().crend(); ++it) addReceived(*it);
  MonConnected->setPlainText(log_.monitors());
  connect(&log_, &BroadcastLog::added, this, &Chat::addReceived);
  connect(&log_, &BroadcastLog::receivedCleared, Received, &QPlainTextEdit::clear);
  connect(&log_, &BroadcastLog::monitorsChanged, MonConnected, &QPlainTextEdit::setPlainText);

  // Asked last, when monitorsChanged is already connected, so an answer can reach MonConnected
  // however soon it comes.
  log_.askMonitors();
}

void Chat::addReceived(const QString &text) {
  // A cursor separate from the box's own, so text the operator has selected in Received is not
  // replaced by the insertion.
  QTextCursor top(Received->document());
  top.movePosition(QTextCursor::Start);
  top.insertText(text + QLatin1Char('\n'));
}

bool Chat::event(QEvent *e) {
  if (e->type() == QEvent::WindowActivate) {
    if (mainWindow_) move(mainWindow_->pos() + Twips::toPx(QPoint(kRightOfMain, kBelowMain)));
    ToSend->setFocus();
  }
  return QWidget::event(e);
}

bool Chat::eventFilter(QObject *watched, QEvent *e) {
  if (e->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(e);
    if (watched == ToSend && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      sendTyped();
      return true;  // no line break
    }
    // Handled here and consumed, so the box's own copy does not run afterwards and replace the
    // clipboard content.
    if (watched == Received && key->matches(QKeySequence::Copy)) {
      copySelection();
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void Chat::sendTyped() {
  // A text the link cannot carry as typed stays in the box; the log tells
  // the operator why.
  if (log_.broadcast(ToSend->toPlainText())) ToSend->clear();
}

void Chat::copySelection() {
  const QString selected = Received->textCursor().selectedText();
  // The selection marks line ends as paragraph separators.
  QString plain = selected;
  plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  QApplication::clipboard()->setText(plain);
}

// The controls keep their distances to the right and bottom edges.
void Chat::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  if (!sized_) return;
  const int w = Twips::fromPx(width());
  const int h = Twips::fromPx(height());
  // w is a full int while the kept width may have wrapped, yet the difference still works because
  // k16 drops multiples of 65536: 33000 is kept as -32536, a next width of 33015 gives 65551, and
  // adding that moves a kept 4200 to 4215.
  const int dW = w - kept_[kWinW];
  const int dH = h - kept_[kWinH];
  kept_[kWinW] = k16(w);
  kept_[kWinH] = k16(h);
  // Widths and left edges take dW, heights and tops take dH. Going from 6240 to 6840 gives dW 600,
  // so a Received width of 3960 becomes 4560 and a MonConnected left of 4200 becomes 4800, which
  // keeps the gap between them.
  for (const int i : {kReceivedW, kToSendW}) kept_[i] = k16(kept_[i] + dW);
  for (const int i : {kReceivedH, kToSendTop, kMonH, kLabel2Top}) kept_[i] = k16(kept_[i] + dH);
  for (const int i : {kMonLeft, kClearLeft, kLabel3Left}) kept_[i] = k16(kept_[i] + dW);

  // A zero or negative number leaves that part of the geometry alone. kept_ goes on counting below
  // zero, so a control shrunk that far holds its last size and finds its proper distance again
  // once the window grows back.
  auto place = [](QWidget *c, int left, int top, int width, int height) {
    QRect r = c->geometry();
    if (left > 0) r.moveLeft(Twips::toPx(left));
    if (top > 0) r.moveTop(Twips::toPx(top));
    if (width > 0) r.setWidth(Twips::toPx(width));
    if (height > 0) r.setHeight(Twips::toPx(height));
    c->setGeometry(r);
  };
  place(Received, 0, 0, kept_[kReceivedW], kept_[kReceivedH]);
  place(ToSend, 0, kept_[kToSendTop], kept_[kToSendW], 0);
  place(MonConnected, kept_[kMonLeft], 0, 0, kept_[kMonH]);
  place(ClearButton, kept_[kClearLeft], 0, 0, 0);
  place(Label3, kept_[kLabel3Left], 0, 0, 0);
  place(Label2, 0, kept_[kLabel2Top], 0, 0);
}
