#include "gateway_view/CallDetailPage.h"

#include <optional>

#include "gateway_view/ChannelTable.h"
#include "platform/VbText.h"

namespace {

// Channel of DS0 n on `span` as a 16-bit number; nothing when it does not fit.
std::optional<qint16> channelOf(qint16 span, int n) {
  // Span 2 with DS0 5 gives channel 205; span 328 gives at least 32801, above the 16-bit limit of
  // 32767, so the result is empty.
  return vb::toInt16(static_cast<double>(span) * 100 + n);
}

}  // namespace

void CallDetailPage::Load() {
  scrollMin_ = vb::toInt16(table_.GblBrdMin() * 100.0).value_or(0);
  scrollMax_ = vb::toInt16(table_.GblBrdMax() * 100.0).value_or(0);
  Span = table_.GblBrdMin();
  InitPage();
}

void CallDetailPage::InitPage() {
  for (int n = 1; n <= kLines; ++n) {
    CallDetailLine &l = lines_[static_cast<size_t>(n - 1)];
    l.visible = false;
    const auto ch = channelOf(Span, n);
    const ChannelCell *c = ch ? table_.cell(*ch) : nullptr;
    if (c == nullptr) {
      // Whatever the line held belongs to another span or an earlier
      // showing; a cell that appears later must not inherit it.
      l.text.clear();
      continue;
    }
    l.colours = TextSetColor(c->Sh_State.back);
    l.text = c->Sh_State.tag;
    l.visible = true;
  }
}

void CallDetailPage::PageUp() {
  Span = static_cast<qint16>(Span - 1);
  if (Span < table_.GblBrdMin()) Span = table_.GblBrdMax();
  InitPage();
}

void CallDetailPage::PageDown() {
  Span = static_cast<qint16>(Span + 1);
  if (Span > table_.GblBrdMax()) Span = table_.GblBrdMin();
  InitPage();
}

void CallDetailPage::StepBack() {
  if (Span - 1 >= table_.GblBrdMin()) Span = static_cast<qint16>(Span - 1);
  InitPage();
}

void CallDetailPage::StepOn() {
  if (Span + 1 <= table_.GblBrdMax()) Span = static_cast<qint16>(Span + 1);
  InitPage();
}

void CallDetailPage::ScrollTo(int value) {
  Span = static_cast<qint16>(value / 100);
  InitPage();
}

bool CallDetailPage::showIfCellExists(int n) {
  CallDetailLine &l = lines_[static_cast<size_t>(n - 1)];
  if (l.visible) return false;
  const auto ch = channelOf(Span, n);
  const ChannelCell *c = ch ? table_.cell(*ch) : nullptr;
  if (c == nullptr) return false;
  // The line was emptied when the page was filled, so its text can only be
  // one that arrived for this very channel since; the cell's own call text
  // takes precedence.
  if (!c->Sh_State.tag.isEmpty()) l.text = c->Sh_State.tag;
  l.colours = TextSetColor(c->Sh_State.back);
  l.visible = true;
  return true;
}

bool CallDetailPage::CallText(qint16 span, qint16 ds0, const QString &text) {
  if (span != Span || ds0 < 1 || ds0 > kLines) return false;
  CallDetailLine &l = lines_[static_cast<size_t>(ds0 - 1)];
  // Shown before the comparison, because a line that has just appeared counts as a change even
  // when its text is equal.
  const bool shown = showIfCellExists(ds0);
  if (l.text == text) return shown;
  l.text = text;
  return true;
}

bool CallDetailPage::LineColoured(qint16 span, qint16 ds0, TextColours colours) {
  if (span != Span || ds0 < 1 || ds0 > kLines) return false;
  CallDetailLine &l = lines_[static_cast<size_t>(ds0 - 1)];
  const bool shown = showIfCellExists(ds0);
  if (l.colours == colours) return shown;
  l.colours = colours;
  return true;
}

void CallDetailPage::setWidths(int windowWidth, int lineWidth) {
  lastWidth_ = windowWidth;
  lineWidth_ = lineWidth;
}

bool CallDetailPage::Resized(int newWidth) {
  const qint32 delta = newWidth - lastWidth_;
  lastWidth_ = newWidth;
  // The change is added even when the result is not positive, so widening restores the width: 400
  // less 500 gives -100 and false, then 600 more gives 500 and true.
  lineWidth_ += delta;
  return lineWidth_ > 0 && delta != 0;
}
