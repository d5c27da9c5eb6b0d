#include "gateway_view/CallDetailWindows.h"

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
  connect(&table_, &ChannelTable::callDetailLineText, this, &CallDetailWindows::callText);
  connect(&table_, &ChannelTable::callDetailLineColoured, this, &CallDetailWindows::lineColoured);
  // Other contents: every line shown is filled from the cells again.
  connect(&table_, &ChannelTable::restored, this, [this] {
    for (const auto &w : wins_)
      if (w && w->isVisible()) w->InitPage();
  });
}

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
    if (gblCallDetCnt_ == std::numeric_limits<qint16>::max()) return nullptr;
    gblCallDetCnt_ = static_cast<qint16>(gblCallDetCnt_ + 1);
    wins_.resize(static_cast<size_t>(gblCallDetCnt_));
  }
}

void CallDetailWindows::callText(qint16 span, qint16 ds0, const QString &text) {
  for (const auto &w : wins_)
    if (w && w->isVisible()) w->CallText(span, ds0, text);
}

void CallDetailWindows::lineColoured(qint16 span, qint16 ds0, TextColours colours) {
  for (const auto &w : wins_)
    if (w && w->isVisible()) w->LineColoured(span, ds0, colours);
}
