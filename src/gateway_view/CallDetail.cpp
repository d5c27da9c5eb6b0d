#include "gateway_view/CallDetail.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include "gateway_view/ChannelTable.h"
#include "gateway_view/LinePanelStyle.h"
#include "platform/Twips.h"
#include "platform/VbText.h"

namespace {

constexpr int kScrollWidth = 255;
constexpr int kLineLeft = kScrollWidth + 60;
constexpr int kLineTop = 60;
const QRect kScrollVal(kLineLeft, kLineTop, 735, 375);

QColor qcolor(Colour c) { return QColor(static_cast<QRgb>(c.rgb)); }

void colourLine(QLineEdit *line, TextColours colours) {
  QPalette p = line->palette();
  p.setColor(QPalette::Base, qcolor(colours.back));
  p.setColor(QPalette::Window, qcolor(colours.back));
  p.setColor(QPalette::Text, qcolor(colours.text));
  line->setPalette(p);
}

// One style for the lines of every window, so that each look is kept once;
// it lasts as long as the application.
LinePanelStyle *sharedLineStyle() {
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
  resize(Twips::toPx(QSize(kDesignWidth, kDesignHeight)));

  VScroll1 = new QScrollBar(Qt::Vertical, this);
  VScroll1->setObjectName(QStringLiteral("VScroll1"));
  VScroll1->setGeometry(0, 0, Twips::toPx(kScrollWidth), height());
  VScroll1->installEventFilter(this);

  for (int n = 1; n <= CallDetailPage::kLines; ++n) {
    auto *line = new QLineEdit(this);
    line->setObjectName(QStringLiteral("CallInfoCh(%1)").arg(n));
    line->setReadOnly(true);
    line->setGeometry(
        Twips::toPx(QRect(kLineLeft, kLineTop + (n - 1) * kLinePitch, kLineWidth, kLineHeight)));
    line->hide();
    line->installEventFilter(this);
    lines_[static_cast<size_t>(n - 1)] = line;
  }

  lineStyle_ = sharedLineStyle();
  for (QLineEdit *line : lines_) line->setStyle(lineStyle_);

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
  connect(VScroll1, &QScrollBar::sliderReleased, this, [this] { scrolled(VScroll1->value()); });
  Load();
}

void CallDetail::Load() {
  // 1. Widths as designed, in twips.
  page_.setWidths(Twips::fromPx(width()), Twips::fromPx(lines_[0]->width()));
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
  if (!frame_.isActive()) frame_.start();
}

void CallDetail::applyNow() {
  frame_.stop();
  for (int n = 1; n <= CallDetailPage::kLines; ++n) {
    const auto i = static_cast<size_t>(n - 1);
    const CallDetailLine &want = page_.line(n);
    CallDetailLine &was = shown_[i];
    QLineEdit *line = lines_[i];
    if (want.text != was.text || line->text() != want.text) {
      line->setText(want.text);
      line->setCursorPosition(0);
    }
    if (want.colours != was.colours) colourLine(line, want.colours);
    if (want.visible != line->isVisibleTo(this)) line->setVisible(want.visible);
    was = want;
  }
}

void CallDetail::scrolled(int value) {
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
  if (e->type() == QEvent::KeyPress && key(static_cast<QKeyEvent *>(e))) return true;
  if (e->type() == QEvent::WindowActivate) placeBesideMainWindow();
  return QWidget::event(e);
}

void CallDetail::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  if (page_.Resized(Twips::fromPx(width()))) {
    const int px = Twips::toPx(page_.LineWidth());
    for (QLineEdit *line : lines_) line->resize(px, line->height());
  }
  VScroll1->resize(VScroll1->width(), height());
}

void CallDetail::placeBesideMainWindow() {
  // A window placed by the operator aids keeps the place they gave it.
  if (!mainWindow_ || property("keepsOwnPlace").toBool()) return;
  move(mainWindow_->pos() + Twips::toPx(QPoint(500, 1000)));
}
