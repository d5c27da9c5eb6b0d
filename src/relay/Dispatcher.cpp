#include "relay/Dispatcher.h"

#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/VbText.h"
#include "relay/AckIndicator.h"
#include "relay/Fields.h"
#include "relay/MessageRing.h"
#include "relay/MonitorView.h"

namespace {
constexpr int kSpanLabels = 16;

QString letter(char c) { return QString(QLatin1Char(c)); }
}  // namespace

Dispatcher::Dispatcher(MessageRing &ring, AckIndicator &ack, MonitorView &view,
                       const Settings &settings, const Clock &clock, QObject *parent)
    : QObject(parent), ring_(ring), ack_(ack), view_(view), settings_(settings), clock_(clock) {
  DataRec.setInterval(0);
  connect(&DataRec, &QTimer::timeout, this, &Dispatcher::tick);
  ring_.setStoreListener([this] { wake(); });
  if (ring_.pendingCount() > 0) DataRec.start();
}

Dispatcher::~Dispatcher() { ring_.setStoreListener({}); }

void Dispatcher::wake() {
  if (!DataRec.isActive()) DataRec.start();
}

void Dispatcher::tick() {
  if (ring_.pendingCount() < 1) {
    DataRec.stop();
    return;
  }
  QByteArray text;
  ring_.take(text);
  // Each step stands alone: whatever one of them throws, the next one runs
  // and DataRec keeps going.
  try {
    if (view_.logMsgsChecked()) {
      const quint32 offset =
          static_cast<quint32>(clock_.tickMs()) - static_cast<quint32>(view_.recordStartTick());
      view_.recordMessage(static_cast<qint32>(offset), text);
    }
  } catch (...) {
  }
  try {
    view_.setPendingCaption(QString::number(ring_.pendingCount()));
  } catch (...) {
  }
  try {
    handle(text);
  } catch (...) {
  }
  if (ring_.pendingCount() < 1) DataRec.stop();
}

void Dispatcher::handle(const QByteArray &text) {
  if (text.isEmpty()) return;
  const QByteArray payload = text.mid(1);
  switch (text.at(0)) {
    case 'A':
      view_.alarm(payload);
      break;
    case 'I':
      view_.debugPrint(fields::shown(payload));
      break;
    case 't':
      view_.channelStatus(payload);
      break;
    case 'p':
      view_.peerList(payload);
      break;
    case 'g':
      view_.summaryRow(payload);
      break;
    case 'G':
      view_.linkLoad(payload);
      break;
    case 'c':
    case 'C':
      view_.callInfo(payload);
      break;
    case '+':
      positiveReply(payload);
      break;
    case '-':
      negativeReply(payload);
      break;
    case 'S':
      status(payload);
      break;
    case 'W':
      view_.watchdogReset();
      break;
    case 'D':
      ack_.show(letter('D'), colours::Green);
      ack_.enableTimer1();
      break;
    case '!':
      view_.monitorsList(payload);
      break;
    case '@':
      view_.broadcast(payload);
      break;
    case 'T':
      clock(payload);
      break;
    default:
      break;  // not a type of the table
  }
}

void Dispatcher::positiveReply(const QByteArray &payload) {
  const char replyLetter = payload.isEmpty() ? '\0' : payload.at(0);
  switch (replyLetter) {
    case 'C':
      if (payload.size() >= 2) {
        // The span the relay reports on; 0 (no span) when it is no 16-bit number.
        const int n = vb::toInt16(fields::numberAt(payload, 2)).value_or(0);
        const bool started = view_.startupDone();
        for (const int k : view_.traceSpans()) {
          if (k != n)
            view_.setTraceBackground(k, TraceBack::ButtonFace);
          else if (started)
            view_.setTraceBackground(k, TraceBack::Red);
        }
        ack_.show(letter('C'), colours::Green);
      }
      break;
    case 'V':
      break;
    case 'W':
      ack_.show(letter('W'), colours::Green);
      view_.keepAliveAcked();
      break;
    case 'M':
    case 'm':
      view_.setNoRouteChecked(replyLetter == 'M');
      ack_.show(letter(replyLetter), colours::Green);
      break;
    case 'E':
    case 'e':
      view_.setPrivileged(replyLetter == 'E');
      ack_.show(letter(replyLetter), colours::Green);
      break;
    default:
      ack_.show(fields::shown(payload.left(1)), colours::Green);
      break;
  }
  ack_.enableTimer1();
}

void Dispatcher::negativeReply(const QByteArray &payload) {
  const char replyLetter = payload.isEmpty() ? '\0' : payload.at(0);
  const QByteArray rest = payload.mid(1);
  switch (replyLetter) {
    case 'D':
      view_.setNoRoute(colours::Blue, QStringLiteral("DstUnk") + fields::shown(rest));
      break;
    case 'N':
      if (fields::numberAt(payload, 2) != 0.0)
        view_.setNoRoute(colours::Red, fields::shown(rest) + QStringLiteral(" calls"));
      else
        view_.setNoRoute(colours::Green, QString());
      break;
    case 'S':
      view_.disableActionsMenu();
      view_.hideBusyControls();
      view_.hideTraceAll();
      break;
    default:
      ack_.show(fields::shown(payload.left(1)), colours::Red);
      break;
  }
  ack_.enableTimer1();
}

void Dispatcher::status(const QByteArray &payload) {
  using fields::commaAfter;
  // Name, unused number, relay version, interface name, bandwidth, then up
  // to 16 span texts each followed by ",".
  const qsizetype c1 = commaAfter(payload, 0);
  if (c1 > 0)
    view_.setMainCaption(settings_.WindowTitle + QLatin1Char(' ') +
                         fields::shown(QByteArrayView(payload).first(c1 - 1)));

  const qsizetype c2 = commaAfter(payload, c1);
  const qsizetype c3 = commaAfter(payload, c2);
  if (const auto version = fields::between(payload, c2, c3))
    view_.setRelayV(fields::shown(fields::trimBlanks(*version)));

  const qsizetype c4 = commaAfter(payload, c3);
  if (const auto name = fields::between(payload, c3, c4))
    view_.setInterfaceName(fields::shown(fields::trimBlanks(*name)));

  // The shown bandwidth only grows. The comparison is made in 32 bits so that
  // links of 32.768 Mbit/s and more are shown too.
  const double v = fields::numberAt(payload, c4 + 1) / 1000.0;
  if (const auto b = vb::toInt32(v)) {
    if (vb::val(view_.interfaceBwCaption()) < *b) view_.setInterfaceBwCaption(vb::numberText(v));
  }

  qsizetype c = commaAfter(payload, c4);
  if (c != 0) {
    for (int i = 1; i <= kSpanLabels; ++i) {
      view_.setTraceCaption(i, QStringLiteral("Span ") + QString::number(i) + QLatin1Char(' ') +
                                   fields::shown(fields::midAt(payload, c + 1, 3)));
      c = commaAfter(payload, c);
      // A span list shorter than 16 ends the whole handler: no acknowledgement.
      if (c == 0) return;
    }
  }

  ack_.show(letter('S'), colours::Green);
  ack_.enableTimer1();
}

void Dispatcher::clock(const QByteArray &payload) {
  view_.setBoxClock(fields::shown(payload));
  if (view_.watchdogCount() > 50) view_.watchdogReset();
}
