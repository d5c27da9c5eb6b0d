#pragma once
// What the console lines and the script lines ask the simulator to do.
//
// Console (stdin)          Script line        Action
//   emit TEXT                TEXT               send TEXT as one message to every monitor
//   burst N PREFIX           #burst N PREFIX    PREFIX0..PREFIX(N-1), one write per TCP monitor
//   repeat N TEXT            #repeat N TEXT     TEXT N times over, one write per TCP monitor
//   raw TEXT                 #raw TEXT          TEXT with \xHH and \\ decoded, to TCP monitors
//                                               as-is
//   close                    #close             close every TCP connection
//   quit                     #quit              end the program
//   silence gateway          #silence gateway   the gateway falls silent: no heartbeat, clock
//                                               or traffic; the relay still answers
//   silence relay            #silence relay     the relay falls silent too: it answers nothing
//   resume                   #resume            both speak again
//   restart MS               #restart MS        sockets closed, monitors forgotten, the same
//                                               ports taken again after MS ms
//   span N down|up           #span N down|up    span N loses its signal or comes back
//                            #sleep MS          pause the script
//                            #wait-monitor      pause until a monitor has registered with "$"
//                            ## ...             comment
//   gateways                                    one line per gateway: ports, state, monitors
//
// With several gateways in one relay-sim, a console line goes to every
// gateway unless it starts with "@LIST " (LIST: gateway numbers from 1 and
// ranges joined by ",", as in "@3" or "@1,4-6"): then to those only.
//
// A script line that is empty is skipped, so an empty message can be sent
// only from the console ("emit" alone).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace sim {

inline constexpr int kMaxBurstCount = 1000000;
// Bytes one burst may put in a connection's output at once.
inline constexpr qint64 kMaxBurstBytes = 32 * 1024 * 1024;

// Gateways first..last, numbered from 1.
struct GatewayRange {
  int first = 1;
  int last = 1;
  bool operator==(const GatewayRange &) const = default;
};

// "3", "2-5" or "1,4-6": the ranges in the order written; nothing when an
// item is not a number from 1 to kMaxGateways or a range of two in order.
inline constexpr int kMaxGateways = 256;
std::optional<QList<GatewayRange>> parseGatewayList(QByteArrayView list);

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
    Span,
    ListGateways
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
  // The gateways a console line is addressed to ("@LIST"); empty: every gateway.
  QList<GatewayRange> gateways = {};
};

ParsedLine parseConsoleLine(QByteArrayView line);
ParsedLine parseScriptLine(QByteArrayView line);

}  // namespace sim
