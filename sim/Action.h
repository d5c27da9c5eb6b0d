#pragma once
// What the console lines and the script lines ask the simulator to do.
//
// Console (stdin)          Script line        Action
//   emit TEXT                TEXT               send TEXT as one message to every monitor
//   burst N PREFIX           #burst N PREFIX    PREFIX0..PREFIX(N-1), one write per TCP monitor
//   repeat N TEXT            #repeat N TEXT     TEXT N times over, one write per TCP monitor
//   raw TEXT                 #raw TEXT          TEXT with \xHH and \\ decoded, to TCP monitors
//   as-is close                    #close             close every TCP connection quit #quit end the
//   program silence gateway          #silence gateway   the gateway falls silent: no heartbeat,
//   clock
//                                               or traffic; the relay still answers
//   silence relay            #silence relay     the relay falls silent too: it answers nothing
//   resume                   #resume            both speak again
//   restart MS               #restart MS        sockets closed, monitors forgotten, the same
//                                               ports taken again after MS ms
//   span N down|up           #span N down|up    span N loses its signal or comes back
//                            #sleep MS          pause the script
//                            #wait-monitor      pause until a monitor has registered with "$"
//                            ## ...             comment
//
// A script line that is empty is skipped, so an empty message can be sent
// only from the console ("emit" alone).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace sim {

inline constexpr int kMaxBurstCount = 1000000;
// Bytes one burst may put in a connection's output at once.
inline constexpr qint64 kMaxBurstBytes = 32 * 1024 * 1024;

struct Action {
  enum class Kind {
    Emit,
    Burst,
    Repeat,
    Raw,
    Close,
    Quit,
    Sleep,
    WaitMonitor,
    Silence,
    Resume,
    Restart,
    Span
  };
  Kind kind = Kind::Emit;
  // Emit: message; Burst: prefix; Repeat: message; Raw: decoded bytes; Silence: "gateway" or
  // "relay"; Span: "down" or "up"
  QByteArray text;
  int count = 0;  // Burst, Repeat: number of messages; Sleep, Restart: milliseconds; Span: span
};

struct ParsedLine {
  std::optional<Action> action;  // empty for comments, blank script lines and errors
  QString error;                 // set when the line is not understood
};

ParsedLine parseConsoleLine(QByteArrayView line);
ParsedLine parseScriptLine(QByteArrayView line);

}  // namespace sim
