#pragma once
// What the channel panel shows now, counted for the metrics page: the spans,
// the DS0s of each span by state and state colour, and the active calls by
// peer and direction. Read from the cells when the page is asked for, so a
// message costs nothing here.
//
// A call is active by the rule of the Stats button: its state box is pure
// green (0x00FF00) and its tool tip speaks of a peer (incoming or outgoing).

#include <QByteArray>
#include <QtGlobal>
#include <vector>

class ChannelTable;

struct Ds0Count {
  qint16 span = 0;
  QByteArray state;   // "idle", "in_use" or "unknown" (no status yet)
  QByteArray colour;  // the state box colour: a name, or "rrggbb" in hex
  int count = 0;
  bool operator==(const Ds0Count &) const = default;
};

struct CallCount {
  qint32 peer = 0;  // peer id, or DS0 group while the panel shows DS0 groups
  bool incoming = false;
  int count = 0;
  bool operator==(const CallCount &) const = default;
};

struct ChannelCensus {
  int spans = 0;
  std::vector<Ds0Count> ds0s;    // by span, state, colour
  std::vector<CallCount> calls;  // by peer, outgoing first
};

ChannelCensus TakeCensus(const ChannelTable &table);

// Name of a state box colour: "black", "red", "green", "yellow", "blue",
// "grey", "cyan", "white", "magenta", "dark_green", else six hex digits.
QByteArray StateColourName(quint32 rgb);
