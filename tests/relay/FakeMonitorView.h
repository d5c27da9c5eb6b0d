/*
 * Stands in for the main window by implementing MonitorView without any widgets. A test sets the
 * plain fields, the code under test reads them through the const overrides, and its calls back
 * into the window become text lines in one shared list. Because that list keeps the order across
 * different setters, a test can compare whole sequences, not just single effects. Payloads given
 * as bytes are escaped on the way in, while QString arguments are kept as they are.
 */
#pragma once
// Recording fake of the main window for the relay tests: every call is kept
// as one line in calls, in order; the state the handlers read is plain data.

#include <QStringList>

#include "relay/MonitorView.h"

class FakeMonitorView : public MonitorView {
 public:
  // State read by the handlers.
  bool logMsgs = false;
  qint32 startTick = 0;
  bool startup = false;
  qint32 watchdog = 0;
  bool ds0Groups = false;
  // Written by the code under test as well as by tests: setInterfaceBwCaption stores the new text
  // here, so the next read sees it.
  QString bwCaption;
  QList<int> spans;

  // Not cleared by this class; a test that wants the effect of one step empties it first.
  QStringList calls;

  // Calls whose line starts with prefix.
  QStringList callsOf(const QString &prefix) const {
    QStringList out;
    for (const QString &c : calls)
      if (c.startsWith(prefix)) out << c;
    return out;
  }

  bool logMsgsChecked() const override { return logMsgs; }
  qint32 recordStartTick() const override { return startTick; }
  bool startupDone() const override { return startup; }
  qint32 watchdogCount() const override { return watchdog; }
  bool ds0GroupsChecked() const override { return ds0Groups; }
  QString interfaceBwCaption() const override { return bwCaption; }
  QList<int> traceSpans() const override { return spans; }

  void recordMessage(qint32 offsetMs, const QByteArray &text) override {
    // The payload is substituted last, so a "%1" inside a message is not mistaken for a
    // placeholder.
    calls << QStringLiteral("record(%1,%2)").arg(offsetMs).arg(hex(text));
  }
  void setPendingCount(qint32 n) override { add(u"pending", QString::number(n)); }
  void setMainCaption(const QString &t) override { add(u"mainCaption", t); }
  void setRelayV(const QString &t) override { add(u"relayV", t); }
  void setInterfaceName(const QString &t) override { add(u"interfaceName", t); }
  void setInterfaceBwCaption(const QString &t) override {
    bwCaption = t;
    add(u"interfaceBw", t);
  }
  void setTraceCaption(int span, const QString &t) override {
    calls << QStringLiteral("traceCaption(%1,%2)").arg(span).arg(t);
  }
  void setTraceBackground(int span, TraceBack back) override {
    calls << QStringLiteral("traceBack(%1,%2)")
                 .arg(span)
                 .arg(back == TraceBack::Red ? QStringLiteral("red") : QStringLiteral("face"));
  }
  void hideTraceAll() override { calls << QStringLiteral("hideTraceAll"); }
  void setNoRoute(Colour background, const QString &caption) override {
    // Padding to six digits keeps leading zeros: 0x00ff00 is recorded as 00ff00, not ff00.
    calls << QStringLiteral("noRoute(%1,%2)")
                 .arg(background.rgb, 6, 16, QLatin1Char('0'))
                 .arg(caption);
  }
  void setNoRouteChecked(bool checked) override { add(u"noRouteChecked", checked); }
  void setPrivileged(bool on) override { add(u"privileged", on); }
  void disableActionsMenu() override { calls << QStringLiteral("disableActionsMenu"); }
  void hideBusyControls() override { calls << QStringLiteral("hideBusyControls"); }
  void setBoxClock(const QString &t) override { add(u"boxClock", t); }
  void keepAliveAcked() override { calls << QStringLiteral("keepAliveAcked"); }
  void watchdogReset() override { calls << QStringLiteral("watchdogReset"); }
  void alarm(const QByteArray &p) override { add(u"alarm", p); }
  void debugPrint(const QString &t) override { add(u"debugPrint", t); }
  void channelStatus(const QByteArray &p) override { add(u"channelStatus", p); }
  void peerList(const QByteArray &p) override { add(u"peerList", p); }
  void summaryRow(const QByteArray &p) override { add(u"summaryRow", p); }
  void linkLoad(const QByteArray &p) override { add(u"linkLoad", p); }
  void callInfo(const QByteArray &p) override { add(u"callInfo", p); }
  void monitorsList(const QByteArray &p) override { add(u"monitorsList", p); }
  void broadcast(const QByteArray &p) override { add(u"broadcast", p); }

  // Bytes outside printable ASCII as \xHH, so binary payloads compare exactly.
  static QString hex(const QByteArray &bytes) {
    // The backslash is escaped too (as \x5c), so the four characters \x00 in a text cannot be
    // confused with a single NUL byte.
    QString out;
    for (const char ch : bytes) {
      // Plain char may be signed; without the cast byte 0xE9 would be negative and not come out as
      // \xe9.
      const auto u = static_cast<unsigned char>(ch);
      if (u >= 0x20 && u < 0x7F && u != '\\')
        out += QLatin1Char(ch);
      else
        out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
  }

 private:
  // Every overload ends here, giving name(argument); the byte version escapes first and the bool
  // version turns true into 1 and false into 0.
  void add(QStringView name, const QString &t) {
    calls << name.toString() + QLatin1Char('(') + t + QLatin1Char(')');
  }
  void add(QStringView name, const QByteArray &p) { add(name, hex(p)); }
  void add(QStringView name, bool b) { add(name, b ? QStringLiteral("1") : QStringLiteral("0")); }
};
