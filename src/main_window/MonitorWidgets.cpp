/*
 * Supplies the main window's self-drawn widgets and the helpers that place and colour ordinary
 * ones. Layout values come in as twips and become pixels only when a widget is placed or painted;
 * the boxes keep their twips beside Qt's geometry. Setters store a value and call update() or move
 * the widget, and the paint handlers draw from what is stored. The tab control keeps its pages and
 * its tab bar in step by index.
 */
#include "main_window/MonitorWidgets.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <algorithm>

#include "platform/Twips.h"

void PlaceTwips(QWidget *w, const QRect &twips) {
  if (w != nullptr) w->setGeometry(Twips::toPx(twips));
}

// Converts back from whole pixels, so the result can differ by rounding from the twips given to
// PlaceTwips. A null widget gives an empty rectangle here and is ignored there.
QRect GeometryTwips(const QWidget *w) {
  if (w == nullptr) return {};
  const QRect g = w->geometry();
  return {Twips::fromPx(g.x()), Twips::fromPx(g.y()), Twips::fromPx(g.width()),
          Twips::fromPx(g.height())};
}

void SetBackColour(QWidget *w, Colour back) {
  // Unchanged colours are not set again: a palette change restyles and
  // repaints the widget, and handlers set colours once per message.
  const QPalette &now = w->palette();
  const QColor c = ToQColor(back);
  // The fill flag is part of the test: a widget whose palette already has the colour but does not
  // fill its background must still go on to be switched.
  if (w->autoFillBackground() && now.color(QPalette::Window) == c &&
      now.color(QPalette::Base) == c && now.color(QPalette::Button) == c)
    return;
  QPalette p = w->palette();
  // Three roles are set because widgets draw their backgrounds from different ones: labels from
  // Window, text fields from Base, buttons from Button. The copied palette keeps the other roles.
  p.setColor(QPalette::Window, ToQColor(back));
  p.setColor(QPalette::Base, ToQColor(back));
  p.setColor(QPalette::Button, ToQColor(back));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void SetForeColour(QWidget *w, Colour fore) {
  const QPalette &now = w->palette();
  const QColor c = ToQColor(fore);
  if (now.color(QPalette::WindowText) == c && now.color(QPalette::Text) == c &&
      now.color(QPalette::ButtonText) == c)
    return;
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, ToQColor(fore));
  p.setColor(QPalette::Text, ToQColor(fore));
  p.setColor(QPalette::ButtonText, ToQColor(fore));
  w->setPalette(p);
}

// ---------------------------------------------------------------------------

TabControl::TabControl(QWidget *parent) : QWidget(parent), bar_(new QTabBar(this)) {
  // The bar draws no base line of its own, as paintEvent draws the frame below it.
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
    // The pages switch before the signal goes out, so a listener finds the new page already
    // visible.
    showCurrent();
    emit currentChanged(index);
  });
}

QWidget *TabControl::addTab(const QString &caption) {
  auto *page = new QWidget(this);
  page->setGeometry(rect());
  // The page is stored before its tab is added: the first tab becomes current at once and runs
  // showCurrent, which must find the page in the list.
  pages_.push_back(page);
  bar_->addTab(caption);
  bar_->resize(bar_->sizeHint());
  // Pages cover the whole control, the strip included, so the bar has to be kept above them.
  bar_->raise();
  // A further tab leaves the current index alone and emits nothing, so this call is what hides its
  // page.
  showCurrent();
  return page;
}

int TabControl::count() const { return bar_->count(); }
int TabControl::currentIndex() const { return bar_->currentIndex(); }
void TabControl::setCurrentIndex(int index) { bar_->setCurrentIndex(index); }
QString TabControl::tabText(int index) const { return bar_->tabText(index); }

QWidget *TabControl::page(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= pages_.size()) return nullptr;
  return pages_[static_cast<size_t>(index)];
}

int TabControl::stripHeight() const { return bar_->sizeHint().height(); }

void TabControl::showCurrent() {
  const int current = bar_->currentIndex();
  // Without tabs the index is -1, which matches no page.
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->setVisible(static_cast<int>(i) == current);
  bar_->raise();
}

void TabControl::resizeEvent(QResizeEvent *) {
  for (QWidget *page : pages_) page->setGeometry(rect());
  // The bar is never wider than the control: a wish for 400 pixels in a control of 300 gives 300.
  bar_->setGeometry(0, 0, std::min(bar_->sizeHint().width(), width()), stripHeight());
  bar_->raise();
}

void TabControl::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  // The frame starts one pixel inside the strip, so the tabs join it. With a strip of 25 and a
  // height of 200 it starts at 24, is 176 high and ends at 200.
  frame.rect = QRect(0, stripHeight() - 1, width(), height() - stripHeight() + 1);
  frame.tabBarSize = bar_->size();
  frame.shape = QTabBar::RoundedNorth;
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

// ---------------------------------------------------------------------------

FilledBox::FilledBox(Colour colour, const QRect &twips, QWidget *parent)
    : QWidget(parent), colour_(colour) {
  setGeometryTwips(twips);
}

void FilledBox::setColour(Colour colour) {
  if (colour_ == colour) return;
  colour_ = colour;
  update();
}

void FilledBox::setGeometryTwips(const QRect &twips) {
  twips_ = twips;
  PlaceTwips(this, twips);
}

// A negative width is ignored. The rest comes from the stored twips, not from pixels, so repeated
// changes gather no rounding error.
void FilledBox::setWidthTwips(int width) {
  if (width < 0) return;
  setGeometryTwips(QRect(twips_.topLeft(), QSize(width, twips_.height())));
}

void FilledBox::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), ToQColor(colour_));
}

// ---------------------------------------------------------------------------

TimeRegBox::TimeRegBox(const QRect &twips, QWidget *parent) : QWidget(parent) {
  setGeometryTwips(twips);
}

void TimeRegBox::setGeometryTwips(const QRect &twips) {
  twips_ = twips;
  PlaceTwips(this, twips);
}

void TimeRegBox::setLineColour(Colour colour) {
  lineColour_ = colour;
  update();
}

void TimeRegBox::setRowStep(int twips) {
  rowStep_ = twips;
  update();
}

int TimeRegBox::element(int i) const {
  if (i < 0 || i >= kLines) return 0;
  return elements_[static_cast<size_t>(i)];
}

// An index outside 0 to kLines - 1 is ignored, and element returns 0 for it.
void TimeRegBox::setElement(int i, int lengthTwips) {
  if (i < 0 || i >= kLines) return;
  elements_[static_cast<size_t>(i)] = lengthTwips;
  update();
}

void TimeRegBox::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  QPen pen(ToQColor(lineColour_));
  pen.setWidth(3);
  // A flat cap ends the line at its length; a square one would add half the pen's width.
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  for (int i = 0; i < kLines; ++i) {
    const int length = elements_[static_cast<size_t>(i)];
    if (length <= 0) continue;
    // The product is converted once, so rounding does not add up from row to row: step 60 puts row
    // 3 at 180 twips.
    const int y = Twips::toPx(rowStep_ * i);
    painter.drawLine(0, y, Twips::toPx(length), y);
  }
}

// ---------------------------------------------------------------------------

MainClient::MainClient(QWidget *parent) : QWidget(parent) {}

void MainClient::paintEvent(QPaintEvent *) {
  // Sunken frame around the indicator bars of the top strip: grey along the
  // top and left, white along the bottom and right, 2 pixels wide.
  constexpr int kLeft = 1120, kRight = 4500, kTop = 90, kBottom = 270;
  QPainter painter(this);
  QPen pen(ToQColor(colours::Grey));
  pen.setWidth(2);
  painter.setPen(pen);
  const int l = Twips::toPx(kLeft), r = Twips::toPx(kRight);
  const int t = Twips::toPx(kTop), b = Twips::toPx(kBottom);
  painter.drawLine(l, t, r, t);
  painter.drawLine(l, t, l, b);
  // The painter holds its own copy of the pen, so the new colour counts only after setPen. White
  // is drawn last and covers the corners it shares with grey.
  pen.setColor(ToQColor(colours::White));
  painter.setPen(pen);
  painter.drawLine(l, b, r, b);
  painter.drawLine(r, t, r, b);
}

void MainClient::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // Called after the base class has handled the event; the callback may be empty.
  if (onResize) onResize();
}
