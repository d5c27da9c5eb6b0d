/*
 * Builds the window from sizes in twips, then moves content one way: an input changes page_, and
 * applyNow copies the page's lines into lines_. Channel messages go through applySoon and its
 * timer, while scrolling, keys and reloads apply at once. The constructor calls Load last, because
 * Load uses the scroll bar, the lines and ScrollVal.
 */
#include "gateway_view/CallDetail.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <array>

#include "gateway_view/ChannelTable.h"
#include "gateway_view/LinePanelStyle.h"
#include "platform/Twips.h"
#include "platform/VbText.h"

namespace {

constexpr int kScrollWidth = 255;
constexpr int kLineLeft = kScrollWidth + 60;
constexpr int kLineTop = 60;
const QRect kScrollVal(kLineLeft, kLineTop, 735, 375);

// One style for the lines of every window, so that each look is kept once;
// it lasts as long as the application.
LinePanelStyle *sharedLineStyle() {
  // The QPointer clears itself when the application deletes the style, so a later call makes a new
  // one instead of returning a dangling pointer.
  static QPointer<LinePanelStyle> style;
  if (!style) {
    style = new LinePanelStyle;
    style->setParent(QCoreApplication::instance());
  }
  return style;
}

}  // namespace

CallDetail::CallDetail(const ChannelTable &table, const QString &windowTitle, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Window),
      page_(table),
      caption_(QStringLiteral("Call Detail ") + windowTitle),
      mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("CallDetail"));
  // The window is still hidden, so Qt holds the resize event back until it is shown; resizeEvent
  // uses children that do not exist yet.
  resize(Twips::toPx(QSize(kDesignWidth, kDesignHeight)));

  VScroll1 = new QScrollBar(Qt::Vertical, this);
  VScroll1->setObjectName(QStringLiteral("VScroll1"));
  VScroll1->setGeometry(0, 0, Twips::toPx(kScrollWidth), height());
  VScroll1->installEventFilter(this);

  // Line n at kLineTop + (n - 1) * kLinePitch twips, where that many twips
  // fall in pixels.
  const QRect first = Twips::toPx(QRect(kLineLeft, kLineTop, kLineWidth, kLineHeight));
  std::array<int, CallDetailPage::kLines> tops{};
  for (int n = 1; n <= CallDetailPage::kLines; ++n)
    tops[size_t(n - 1)] = Twips::toPx(kLineTop + (n - 1) * kLinePitch) - first.y();
  lines_ = new CallDetailLines(tops, first.height(), this);
  lines_->setGeometry(first.x(), first.y(), first.width(), tops.back() + first.height());
  lines_->installEventFilter(this);
  lineStyle_ = sharedLineStyle();
  // setStyle takes no ownership, so a window that closes leaves the style to the others.
  lines_->setStyle(lineStyle_);

  ScrollVal = new QLineEdit(this);
  ScrollVal->setObjectName(QStringLiteral("ScrollVal"));
  ScrollVal->setReadOnly(true);
  ScrollVal->setAlignment(Qt::AlignCenter);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(13.5);
  font.setBold(true);
  ScrollVal->setFont(font);
  QPalette yellow = ScrollVal->palette();
  yellow.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0x00));
  ScrollVal->setPalette(yellow);
  ScrollVal->setGeometry(Twips::toPx(kScrollVal));
  ScrollVal->setFocusPolicy(Qt::NoFocus);
  ScrollVal->hide();

  frame_.setSingleShot(true);
  frame_.setInterval(kFrameMs);
  connect(&frame_, &QTimer::timeout, this, &CallDetail::applyNow);

  connect(VScroll1, &QScrollBar::valueChanged, this, &CallDetail::scrolled);
  // Letting go of the thumb need not change the value, so valueChanged may stay silent; this
  // second call, with the slider no longer down, hides ScrollVal.
  connect(VScroll1, &QScrollBar::sliderReleased, this, [this] { scrolled(VScroll1->value()); });
  Load();
}

void CallDetail::Load() {
  // 1. Widths as designed, in twips.
  page_.setWidths(Twips::fromPx(width()), Twips::fromPx(lines_->width()));
  // 2. Caption.
  setWindowTitle(caption_);
  // 3. Scroll range, fixed from here on, and the first span.
  loading_ = true;
  page_.Load();
  VScroll1->setRange(page_.scrollMinimum(), page_.scrollMaximum());
  VScroll1->setPageStep(100);
  VScroll1->setSingleStep(1);
  VScroll1->setValue(VScroll1->minimum());
  loading_ = false;
  // 4. The span's number.
  ScrollVal->setText(vb::numberText(qint64{page_.Span}));
  ScrollVal->hide();
  // 5. The lines.
  applyNow();
}

void CallDetail::InitPage() {
  page_.InitPage();
  applyNow();
}

void CallDetail::CallText(qint16 span, qint16 ds0, const QString &text) {
  if (page_.CallText(span, ds0, text)) applySoon();
}

void CallDetail::LineColoured(qint16 span, qint16 ds0, TextColours colours) {
  if (page_.LineColoured(span, ds0, colours)) applySoon();
}

void CallDetail::applySoon() {
  // A running timer is not restarted, or steady messages could put the update off for ever.
  // Changes at 0, 5 and 12 ms all show at about 16 ms.
  if (!frame_.isActive()) frame_.start();
}

void CallDetail::applyNow() {
  // This call takes whatever is pending, so a waiting frame has nothing left to do.
  frame_.stop();
  for (int n = 1; n <= CallDetailPage::kLines; ++n) lines_->setLine(n, page_.line(n));
}

void CallDetail::scrolled(int value) {
  // Setting the range and value in Load can emit valueChanged; Load fills the lines itself once it
  // is done.
  if (loading_) return;
  if (VScroll1->isSliderDown()) {
    // The thumb is being dragged: the span follows and shows beside it.
    page_.ScrollTo(value);
    showScrollVal();
  } else {
    page_.ScrollTo(value);
    ScrollVal->hide();
    ScrollVal->setText(vb::numberText(qint64{page_.Span}));
  }
  applyNow();
}

void CallDetail::showScrollVal() {
  ScrollVal->setText(vb::numberText(qint64{page_.Span}));
  ScrollVal->show();
  ScrollVal->raise();
}

bool CallDetail::key(QKeyEvent *e) {
  // Keys and characters page without moving the scroll bar.
  if (e->key() == Qt::Key_PageUp) {
    page_.PageUp();
  } else if (e->key() == Qt::Key_PageDown) {
    page_.PageDown();
  } else if (e->text() == QStringLiteral("!")) {
    page_.StepBack();
  } else if (e->text() == QStringLiteral("\"")) {
    page_.StepOn();
  } else {
    return false;
  }
  applyNow();
  return true;
}

bool CallDetail::eventFilter(QObject *watched, QEvent *e) {
  // The window sees keys before its lines and its scroll bar.
  if (e->type() == QEvent::KeyPress && key(static_cast<QKeyEvent *>(e))) return true;
  return QWidget::eventFilter(watched, e);
}

bool CallDetail::event(QEvent *e) {
  // Reached when the window has the focus or a child ignored the key. A key the filter took never
  // gets here, so one press pages once.
  if (e->type() == QEvent::KeyPress && key(static_cast<QKeyEvent *>(e))) return true;
  if (e->type() == QEvent::WindowActivate) placeBesideMainWindow();
  return QWidget::event(e);
}

void CallDetail::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  if (page_.Resized(Twips::fromPx(width()))) {
    lines_->resize(Twips::toPx(page_.LineWidth()), lines_->height());
  }
  VScroll1->resize(VScroll1->width(), height());
}

void CallDetail::placeBesideMainWindow() {
  // A window placed by the operator aids keeps the place they gave it.
  if (!mainWindow_ || property("keepsOwnPlace").toBool()) return;
  // Runs at each activation, so a window moved by hand goes back beside the main window.
  move(mainWindow_->pos() + Twips::toPx(QPoint(500, 1000)));
}
