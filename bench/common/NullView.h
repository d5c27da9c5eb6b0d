#pragma once
// The benchmarks' window: it takes every call and does nothing with it, so
// that what is measured is the dispatcher, the link or the server.

#include "relay/MonitorView.h"

// A window that accepts everything and does nothing with it.
class NullView : public MonitorView {
 public:
  qint64 handled = 0;
  QList<int> spans;  // the spans that have a check box
  bool logMsgsChecked() const override { return false; }
  qint32 recordStartTick() const override { return 0; }
  bool startupDone() const override { return true; }
  qint32 watchdogCount() const override { return 0; }
  bool ds0GroupsChecked() const override { return false; }
  QString interfaceBwCaption() const override { return {}; }
  QList<int> traceSpans() const override { return spans; }
  void recordMessage(qint32, const QByteArray &) override {}
  void setPendingCount(qint32) override {}
  void setMainCaption(const QString &) override {}
  void setRelayV(const QString &) override {}
  void setInterfaceName(const QString &) override {}
  void setInterfaceBwCaption(const QString &) override {}
  void setTraceCaption(int, const QString &) override {}
  void setTraceBackground(int, TraceBack) override {}
  void hideTraceAll() override {}
  void setNoRoute(Colour, const QString &) override {}
  void setNoRouteChecked(bool) override {}
  void setPrivileged(bool) override {}
  void disableActionsMenu() override {}
  void hideBusyControls() override {}
  void setBoxClock(const QString &) override {}
  void keepAliveAcked() override {}
  void watchdogReset() override { ++handled; }
  void alarm(const QByteArray &) override { ++handled; }
  void debugPrint(const QString &) override { ++handled; }
  void channelStatus(const QByteArray &p) override { handled += p.size(); }
  void peerList(const QByteArray &) override {}
  void summaryRow(const QByteArray &) override {}
  void linkLoad(const QByteArray &) override {}
  void callInfo(const QByteArray &) override { ++handled; }
  void monitorsList(const QByteArray &) override {}
  void broadcast(const QByteArray &) override {}
};
