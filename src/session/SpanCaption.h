#pragma once
// What the relay last said about one span's label: its caption and whether
// its background is red (the span traced as failing).

#include <QString>

#include "relay/MonitorView.h"

struct SpanCaption {
  QString caption;
  TraceBack back = TraceBack::ButtonFace;
  bool hidden = false;
};
