/*
 * Lays out the link text on the left, and the privileged banner and legend button on the right,
 * and leaves all decisions to its owner. The owner pushes state in through the setters; button
 * clicks only come out as signals, so pressing the leave button does not itself hide the banner.
 */
#include "operator_aids/AidsStatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

AidsStatusBar::AidsStatusBar(QWidget *parent)
    : QStatusBar(parent),
      link_(new QLabel(this)),
      privileged_(new QWidget(this)),
      leave_(new QPushButton(QStringLiteral("&Leave privileged mode"), privileged_)),
      legend_(new QPushButton(QStringLiteral("&Colours…"), this)) {
  setObjectName(QStringLiteral("AidsStatusBar"));
  setSizeGripEnabled(true);
  link_->setObjectName(QStringLiteral("AidsLink"));
  // Keeps characters such as "<" in the text from being read as markup.
  link_->setTextFormat(Qt::PlainText);
  addWidget(link_, 1);

  privileged_->setObjectName(QStringLiteral("PrivilegedBanner"));
  // Without this the plain widget would not paint its Window colour, and the white text would
  // stand on the bar's own background.
  privileged_->setAutoFillBackground(true);
  QPalette pal = privileged_->palette();
  pal.setColor(QPalette::Window, QColor(0xC0, 0x00, 0x00));
  pal.setColor(QPalette::WindowText, Qt::white);
  privileged_->setPalette(pal);
  auto *row = new QHBoxLayout(privileged_);
  row->setContentsMargins(6, 1, 2, 1);
  auto *say = new QLabel(
      QStringLiteral("PRIVILEGED: busy-out, return to service and test calls are unlocked"),
      privileged_);
  say->setTextFormat(Qt::PlainText);
  QFont bold = say->font();
  bold.setBold(true);
  say->setFont(bold);
  row->addWidget(say);
  leave_->setObjectName(QStringLiteral("LeavePrivileged"));
  row->addWidget(leave_);
  addPermanentWidget(privileged_);
  // An explicit hide lasts when the bar itself is shown; the banner, with its leave button inside,
  // waits for setPrivileged(true).
  privileged_->hide();

  legend_->setObjectName(QStringLiteral("LegendButton"));
  legend_->setToolTip(QStringLiteral("What the colours of the channel panel mean"));
  addPermanentWidget(legend_);
  legend_->hide();

  connect(leave_, &QPushButton::clicked, this, &AidsStatusBar::leavePrivilegedClicked);
  connect(legend_, &QPushButton::clicked, this, &AidsStatusBar::legendClicked);
}

void AidsStatusBar::setLinkText(const QString &text, bool stale) {
  link_->setText(text);
  QPalette pal = link_->palette();
  // The normal colour is taken from the bar, not the label, whose own palette may still hold the
  // red of an earlier stale call.
  pal.setColor(QPalette::WindowText,
               stale ? QColor(0xB0, 0x00, 0x00) : palette().color(QPalette::WindowText));
  link_->setPalette(pal);
}

QString AidsStatusBar::linkText() const { return link_->text(); }

void AidsStatusBar::setPrivileged(bool on) { privileged_->setVisible(on); }
// isHidden() reflects what setPrivileged() last set, even while the main window is not on screen;
// isVisible() would be false then.
bool AidsStatusBar::privilegedShown() const { return !privileged_->isHidden(); }
void AidsStatusBar::setLegendOffered(bool on) { legend_->setVisible(on); }
void AidsStatusBar::setLinkShown(bool on) { link_->setVisible(on); }
