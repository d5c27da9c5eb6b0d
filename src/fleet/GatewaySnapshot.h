#pragma once
// What the fleet wall and the alarm console know of one gateway: plain
// values, copied out of the gateway's relay session on the session's own
// thread and handed to the window's thread through a queued signal. The
// window never reads a session directly.

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVector>

// The link as the operator needs it at a glance.
enum class GatewayLink : quint8 {
  Starting,    // connecting or in its start-up conversation
  Connected,   // the relay answers its keep-alive
  Silent,      // the watchdog reports the relay silent (an outage)
  Refused,     // the connection was refused or could not be made
  Unreadable,  // its configuration file could not be read: never runs
};

// One span's condition, as its small square shows it.
enum class SpanCondition : quint8 {
  Unknown,  // no status for it yet
  Up,       // in service, no alarm
  Alarm,    // the relay reports an alarm on it (its trace background red)
  Down,     // every DS0 of it out of service
};

struct GatewaySnapshot {
  int index = -1;        // the gateway's line in the relays file, from 0
  QString title;         // TITLE of its configuration, or the file name
  QString problem;       // why it does not run (Unreadable), else empty
  GatewayLink link = GatewayLink::Starting;
  qint64 silentSinceMs = -1;    // clock ms when the relay fell silent; -1 none
  qint64 lastMessageMs = -1;    // clock ms of the last message received; -1 none
  qint64 takenMs = 0;           // clock ms when this snapshot was taken
  QVector<SpanCondition> spans;
  int callsInProgress = 0;
  int alarmLines = 0;           // lines in its alarm list
  int unacknowledged = 0;       // of them, not acknowledged
  QString lastAlarm;            // its LastAlarm banner text
};
Q_DECLARE_METATYPE(GatewaySnapshot)

// One alarm line as the console takes it from a gateway.
struct GatewayAlarmLine {
  int gateway = -1;       // GatewaySnapshot::index
  quint64 lineId = 0;     // the line's stable id in that gateway's alarm log
  qint64 arrivedMs = 0;   // clock ms of its arrival
  QString text;           // the line as the gateway's own list shows it
  bool acknowledged = false;
  // A new line: what the desktop is told of it, as the gateway's session
  // would tell it with desktop notifications on (nothing for a line that
  // waits for nobody, a masked one, or with notifications off): one of the
  // run of alarms, or the relay falling silent (critical) or back.
  enum class Tells : quint8 { Nothing, Alarm, Outage, OutageOver };
  Tells tells = Tells::Nothing;
};
Q_DECLARE_METATYPE(GatewayAlarmLine)
