#pragma once
// What the relay link and the dispatcher need from the main window. The main
// window implements it; tests use a recording fake. Every text handed over is
// shown as plain text. Payloads are the message bytes after the type letter.

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/Colour.h"

// Background of a span check box Trace(k).
enum class TraceBack { ButtonFace, Red };

class MonitorView {
 public:
  virtual ~MonitorView() = default;

  // State the handlers read.
  virtual bool logMsgsChecked() const = 0;     // menu item LogMsgs ("&Record Log File")
  virtual qint32 recordStartTick() const = 0;  // RecordStartTick
  virtual bool startupDone() const = 0;        // StartupDone
  virtual qint32 watchdogCount() const = 0;    // WatchdogCount
  virtual bool ds0GroupsChecked() const = 0;   // menu item Ds0Groups
  virtual QString interfaceBwCaption() const = 0;
  virtual QList<int> traceSpans() const = 0;  // spans that have a Trace check box

  // Message log record writer: offset in ms since recording began, and the text.
  virtual void recordMessage(qint32 offsetMs, const QByteArray &text) = 0;

  // Captions and indicators.
  // PendingLbl shows the count of messages still pending.
  virtual void setPendingCount(qint32 count) = 0;
  virtual void setMainCaption(const QString &text) = 0;  // MonitorMain's caption
  virtual void setRelayV(const QString &text) = 0;
  virtual void setInterfaceName(const QString &text) = 0;
  virtual void setInterfaceBwCaption(const QString &text) = 0;  // InterfaceBW
  // Both ignore a span without a check box.
  virtual void setTraceCaption(int span, const QString &text) = 0;
  virtual void setTraceBackground(int span, TraceBack back) = 0;
  virtual void hideTraceAll() = 0;
  virtual void setNoRoute(Colour background, const QString &caption) = 0;
  virtual void setNoRouteChecked(bool checked) = 0;
  // Privileged mode as the relay confirmed it: the menu item Privileged's
  // check mark and Command2(0), Command2(1), Command2(5) and PhNumber enabled.
  virtual void setPrivileged(bool on) = 0;
  virtual void disableActionsMenu() = 0;
  // Command2(0) "&Busyout", Command2(1) "U&nbusy" and Truncate hidden.
  virtual void hideBusyControls() = 0;
  virtual void setBoxClock(const QString &text) = 0;  // caption set and BoxClock shown

  // Watchdog: "+W" (RelayDown false, WdAckSeen true) and the heartbeat reset.
  virtual void keepAliveAcked() = 0;
  virtual void watchdogReset() = 0;

  // Message types handled by other parts of the monitor.
  virtual void alarm(const QByteArray &payload) = 0;          // "A"
  virtual void debugPrint(const QString &text) = 0;           // "I"
  virtual void channelStatus(const QByteArray &payload) = 0;  // "t"
  virtual void peerList(const QByteArray &payload) = 0;       // "p"
  virtual void summaryRow(const QByteArray &payload) = 0;     // "g"
  virtual void linkLoad(const QByteArray &payload) = 0;       // "G"
  virtual void callInfo(const QByteArray &payload) = 0;       // "c" and "C"
  // "!": the receiver ignores it until start-up is done (ChatAllowed).
  virtual void monitorsList(const QByteArray &payload) = 0;
  virtual void broadcast(const QByteArray &payload) = 0;  // "@"
};
