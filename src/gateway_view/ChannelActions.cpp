#include "gateway_view/ChannelActions.h"

#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include "gateway_view/ChannelTable.h"
#include "platform/Yield.h"
#include "relay/Commands.h"

namespace {

bool isMarked(const QString &caption) { return caption.compare(u"X", Qt::CaseInsensitive) == 0; }

constexpr int kLoopPauseMs = 10;
constexpr int kNothingMarkedHz = 100;
constexpr int kNothingMarkedMs = 300;

}  // namespace

ChannelActions::ChannelActions(ChannelTable &table, bool &noRouteWanted, QObject *parent)
    : QObject(parent), table_(table), noRouteWanted_(noRouteWanted), wait_(Yield) {}

void ChannelActions::Command2Click(int i) {
  switch (i) {
    case kUnmarkAll:
      table_.unmarkAll();
      return;
    case kStart:
      Start();
      return;
    case kBusyout:
    case kUnbusy:
    case kPing:
      markedLoop(i);
      return;
    default:
      return;
  }
}

void ChannelActions::markedLoop(int i) {
  // Working values stay local: a click handled during a pause runs its own
  // loop beside this one.
  const QPointer<ChannelActions> alive(this);
  QList<int> listed;
  QSet<QString> pinged;
  int count = 0;
  // Holding a channel number instead of an iterator lets the loop resume after cells were added or
  // removed during a pause.
  qint16 ch = 0;
  for (;;) {
    // The next cell after the last one seen: cells created during a pause
    // are found in their place.
    const auto &cells = table_.cells();
    const auto it = cells.upper_bound(ch);
    if (it == cells.end()) break;
    ch = it->first;
    if (!isMarked(it->second.Sh_State.caption)) continue;

    if (i == kBusyout || i == kUnbusy) {
      listed << ch;
    } else {
      // One ping per far end. A cell whose call text names no address is
      // pinged on its own: the relay knows its far end.
      const QString address = farEndAddress(it->second.Sh_State.tag);
      // A second cell with the same address sends nothing, but it still counts as marked and still
      // gets its pause.
      if (address.isEmpty() || !pinged.contains(address)) {
        if (!address.isEmpty()) pinged.insert(address);
        if (send_) send_(commands::ping(ch));
      }
    }
    if (wait_) wait_(kLoopPauseMs);
    // Events handled during the pause may have destroyed this object, so no member may be touched
    // before this test.
    if (!alive) return;
    ++count;
  }

  if ((i == kBusyout || i == kUnbusy) && !listed.isEmpty()) {
    const QByteArray list = commands::channelList(listed);
    QByteArray command;
    // Unbusy ignores the Truncate value. Busyout is soft only when the query exists and returns
    // unchecked; otherwise it is hard.
    if (i == kUnbusy)
      command = commands::unbusy(list);
    else if (truncate_ && truncate_() == kUnchecked)
      command = commands::softBusyout(list);
    else
      command = commands::hardBusyout(list);
    if (send_) send_(command);
  }
  if (count == 0 && beep_) beep_(kNothingMarkedHz, kNothingMarkedMs);
}

void ChannelActions::Start() {
  const QString number = phoneNumber_ ? phoneNumber_() : QString();
  if (typedTextCheck_) {
    const QString problem = typedTextCheck_(QStringLiteral("phone number"), number);
    if (!problem.isEmpty()) {
      // A problem stops the call even when no tell function is set.
      if (tell_) tell_(problem);
      return;
    }
  }
  if (send_) send_(commands::testCall(number));
}

void ChannelActions::PingChannel(qint16 ch) {
  if (send_) send_(commands::ping(ch));
}

// Checked and unchecked set the flag, grayed sends it again as it stands, and other values send
// nothing.
void ChannelActions::NoRouteRelease(int v) {
  if (v == kChecked) {
    noRouteWanted_ = true;
  } else if (v == kUnchecked) {
    noRouteWanted_ = false;
  } else if (v != kGrayed) {
    return;
  }
  if (send_) send_(commands::failedCallDetails(noRouteWanted_));
}

int ChannelActions::noRouteValueAtRelease(int before, bool clicked) {
  if (!clicked) return before;
  if (before == kChecked) return kUnchecked;
  if (before == kUnchecked) return kChecked;
  // The grayed box waits for the relay's answer: a click on it asks again
  // for what is wanted.
  return kGrayed;
}

QString ChannelActions::farEndAddress(const QString &callText) {
  // "N -> address ...": the channel number, a blank, the arrow, a blank and
  // the address up to the next blank. Texts of any other form (a blocked
  // channel, a busyout) name no far end, however long they are.
  static const QRegularExpression form(QStringLiteral("^ *[0-9]+ -> ([^ ]+)"));
  const QRegularExpressionMatch m = form.match(callText);
  return m.hasMatch() ? m.captured(1) : QString();
}
