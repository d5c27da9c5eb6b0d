/*
 * Keeps a list of reusable window slots and passes the channel table's gathered line changes on to
 * the windows that are visible. An event filter on each window reports Show and Hide, and
 * followLines uses that to subscribe to the table or leave it. While subscribed, a pending signal
 * starts a zero-length timer, and its timeout drains the table once for all visible windows.
 */
#include "gateway_view/CallDetailWindows.h"

#include <QEvent>
#include <limits>

#include "gateway_view/CallDetail.h"
#include "gateway_view/ChannelTable.h"

CallDetailWindows::CallDetailWindows(ChannelTable &table, const QString &windowTitle,
                                     QWidget *mainWindow, qint16 &gblCallDetCnt, QObject *parent)
    : QObject(parent),
      table_(table),
      windowTitle_(windowTitle),
      mainWindow_(mainWindow),
      gblCallDetCnt_(gblCallDetCnt) {
  tell_.setSingleShot(true);
  tell_.setInterval(0);
  connect(&tell_, &QTimer::timeout, this, &CallDetailWindows::tellLines);
  // Other contents: every line shown is filled from the cells again.
  connect(&table_, &ChannelTable::restored, this, [this] {
    for (const auto &w : wins_)
      if (w && w->isVisible()) w->InitPage();
  });
}

// A slot also reads null once its window was destroyed, because QPointer clears itself.
CallDetail *CallDetailWindows::CallDetailWins(int i) const {
  if (i < 0 || static_cast<size_t>(i) >= wins_.size()) return nullptr;
  return wins_[static_cast<size_t>(i)];
}

CallDetail *CallDetailWindows::Open() {
  if (gblCallDetCnt_ <= 0) {
    gblCallDetCnt_ = 1;
  }
  wins_.resize(static_cast<size_t>(gblCallDetCnt_));
  for (;;) {
    for (size_t i = 0; i < wins_.size(); ++i) {
      QPointer<CallDetail> &slot = wins_[i];
      bool created = false;
      if (!slot) {
        slot = new CallDetail(table_, windowTitle_, mainWindow_);
        slot->installEventFilter(this);
        // Queued, so that the window is gone and its QPointer is null when followLines looks at
        // the slots.
        connect(slot, &QObject::destroyed, this, &CallDetailWindows::followLines,
                Qt::QueuedConnection);
        created = true;
        emit windowMade(slot);
      }
      if (!slot->isVisible()) {
        // A window shown again starts over, as if loaded anew.
        if (!created) slot->Load();
        slot->show();
        slot->raise();
        slot->activateWindow();
        return slot;
      }
    }
    // The count is a qint16, so at 32767 visible windows no further slot can be numbered.
    // Otherwise, with 3 slots all visible, the count becomes 4 and the next pass fills index 3.
    if (gblCallDetCnt_ == std::numeric_limits<qint16>::max()) return nullptr;
    gblCallDetCnt_ = static_cast<qint16>(gblCallDetCnt_ + 1);
    wins_.resize(static_cast<size_t>(gblCallDetCnt_));
  }
}

bool CallDetailWindows::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Show || event->type() == QEvent::Hide) followLines();
  return QObject::eventFilter(watched, event);
}

// Safe to call repeatedly: it acts only when the visible state and the connection disagree.
void CallDetailWindows::followLines() {
  bool anyShown = false;
  for (const auto &w : wins_) anyShown = anyShown || (w && w->isVisible());
  if (anyShown && !linesConnection_) {
    table_.followDetailLines(true);
    linesConnection_ = connect(&table_, &ChannelTable::detailLinesPending, this, [this] {
      if (!tell_.isActive()) tell_.start();
    });
  } else if (!anyShown && linesConnection_) {
    disconnect(linesConnection_);
    linesConnection_ = {};
    // A tell already scheduled would otherwise still run after the last window was hidden.
    tell_.stop();
    table_.followDetailLines(false);
  }
}

void CallDetailWindows::tellLines() {
  table_.takeDetailLines([this](qint16 span, qint16 ds0, const ChannelTable::DetailLine &line) {
    for (const auto &w : wins_) {
      if (!w || !w->isVisible()) continue;
      if (line.textChanged) w->CallText(span, ds0, line.text);
      if (line.coloursChanged) w->LineColoured(span, ds0, line.colours);
    }
  });
}
