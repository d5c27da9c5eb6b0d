/*
 * Shows how old the relay's data is. Link changes and the once-a-second tick() feed freshness_,
 * and show() then copies its result to the status bar and the curtain. apply() sets the silence
 * limit, makes the curtain when first needed and swaps the placeholder labels. While the aid is
 * off, link changes and ticks are ignored, so apply() reads the link afresh when it is switched
 * on.
 */
#include "main_window/aids/FreshnessAid.h"

#include <QLabel>

#include "app/Settings.h"
#include "gateway_view/ChannelPanel.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "main_window/aids/StatusBarAid.h"
#include "operator_aids/AidsStatusBar.h"
#include "operator_aids/Freshness.h"
#include "operator_aids/StaleCurtain.h"
#include "platform/Clock.h"
#include "relay/RelayLink.h"

namespace {
const QString kNeverReceived = QStringLiteral("—");

// A closing link is put down to the relay, while Closed and Listening leave the switch and end as
// plain Closed.
Freshness::Link linkOf(LinkState s) {
  switch (s) {
    case LinkState::Connected:
    case LinkState::Open:
      return Freshness::Link::Connected;
    case LinkState::ConnectionPending:
    case LinkState::ResolvingHost:
    case LinkState::HostResolved:
    case LinkState::Connecting:
      return Freshness::Link::Connecting;
    case LinkState::Error:
      return Freshness::Link::Refused;
    case LinkState::Closing:
      return Freshness::Link::ClosedByRelay;
    case LinkState::Closed:
    case LinkState::Listening:
      break;
  }
  return Freshness::Link::Closed;
}
}  // namespace

FreshnessAid::FreshnessAid(MonitorMain &window, MonitorSession &session, const AidsChoices &choices,
                           const StatusBarAid &bar)
    : w_(window),
      session_(session),
      choices_(choices),
      bar_(bar),
      ownClock_(std::make_unique<SystemClock>()),
      freshness_(std::make_unique<Freshness>(*ownClock_)) {
  connect(&session_.link(), &RelayLink::stateChanged, this, [this] {
    if (!choices_.freshness) return;
    noteLink();
    show();
  });
  // The design texts have to be read here, before a value arrives: placeholders() takes a label
  // that still has this text as never filled.
  placeholders_ = {{w_.UpTime, w_.UpTime->text()}, {w_.InterfaceName, w_.InterfaceName->text()}};
}

// Defined here because the header only declares Clock and Freshness, and the unique_ptr members
// need the full types to delete them.
FreshnessAid::~FreshnessAid() = default;

StaleCurtain *FreshnessAid::curtain() const { return curtain_; }

// The new Freshness gets its silence limit from the next apply(), so that call has to follow.
void FreshnessAid::setClock(const Clock &clock) { freshness_ = std::make_unique<Freshness>(clock); }

void FreshnessAid::apply() {
  if (choices_.freshness) {
    freshness_->setSilenceSeconds(choices_.freshnessSeconds);
    if (!curtain_) {
      curtain_ = new StaleCurtain(session_.panel());
      // The lines under the panel show the same stale data.
      curtain_->alsoDim(*w_.CallText);
      curtain_->alsoDim(*w_.LastAlarm);
    }
    noteLink();
    show();
  } else if (curtain_) {
    // The curtain is kept with an empty banner, ready for the aid to be switched on again.
    curtain_->setBanner({});
  }
  placeholders(choices_.freshness);
}

void FreshnessAid::tick() {
  if (!choices_.freshness) return;
  freshness_->tick(session_.ring().storedCount());
  show();
}

void FreshnessAid::noteLink() {
  // Demo mode comes first, and the link's own state is then not looked at.
  if (session_.settings().DemoMode) {
    freshness_->setLink(Freshness::Link::Playback);
    return;
  }
  const LinkState s = session_.link().state();
  // The error text goes along only with Error; every other state passes an empty one.
  freshness_->setLink(linkOf(s), s == LinkState::Error ? session_.link().errorText() : QString());
}

void FreshnessAid::show() {
  const Settings &s = session_.settings();
  // The cast shows a port held as a negative number by its unsigned value: -15536 comes out as
  // 50000.
  const QString relay =
      QStringLiteral("Relay %1:%2 %3")
          .arg(s.RelayIp)
          .arg(static_cast<quint16>(s.RelayTcpPort))
          .arg(s.RelayProtocol != 0 ? QStringLiteral("UDP") : QStringLiteral("TCP"));
  const bool stale = freshness_->stale();
  if (AidsStatusBar *bar = bar_.bar()) bar->setLinkText(freshness_->statusText(relay), stale);
  if (curtain_) curtain_->setBanner(freshness_->banner());
}

// Each direction replaces only the text the other one leaves, so a value that has been received
// stays as it is.
void FreshnessAid::placeholders(bool on) {
  for (const Placeholder &p : placeholders_) {
    if (on && p.label->text() == p.design) p.label->setText(kNeverReceived);
    if (!on && p.label->text() == kNeverReceived) p.label->setText(p.design);
  }
}
