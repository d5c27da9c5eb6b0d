#pragma once
// Link load indicators of the main window's top strip: incoming bandwidth
// (0), outgoing bandwidth (1) and CRC errors (2), each an upper bar (the
// report's count) and a lower bar (its rate) over an 825-twip background,
// fed by the relay's "G" reports, which also carry the gateway's uptime. The
// lower bars' widths go into the time registry.
//
// The widths here are the model; the window's bars follow them. Bars are not
// clamped: a value above its scale gives a bar longer than its background.

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

#include "gateway_view/TimeRegistry.h"

class LinkLoad {
 public:
  static constexpr int kBackWidth = 825;  // width of Avg_Back(d), twips

  // Link load state.
  qint32 LoadIntervalSecs = 0;
  double PrevLoadCount = 0;
  double CrcCountMax = 0;
  double CrcRateMax = 0;

  // Bar widths in twips: Avg_Tot(d) (upper) and Avg_5min(d) (lower).
  std::array<int, 3> Avg_Tot{};
  std::array<int, 3> Avg_5min{};

  TimeRegistry registry;

  // A "G" payload. InterfaceBW is the caption of the label InterfaceBW
  // (the link's bandwidth in kbit/s), read and grown here. Gives the uptime
  // text (the payload up to its first ","), nothing without a ",".
  std::optional<QString> linkLoadMessage(QByteArrayView payload, QString &InterfaceBW,
                                         const QDateTime &now);

  // One report of indicator Disp: the bars' widths, then the registry sample.
  void UpdateDisplay(double NewBitCntValue, qint32 NewBitRateValue, qint16 Disp,
                     QString &InterfaceBW, const QDateTime &now);
};
