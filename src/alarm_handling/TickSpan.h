#pragma once
// Milliseconds between two readings of the 32-bit tick count, across its
// wrap (it turns negative after about 24.8 days).

#include <QtGlobal>

namespace alarm_handling {

inline qint32 ticksSince(qint32 now, qint32 then) {
  return static_cast<qint32>(static_cast<quint32>(now) - static_cast<quint32>(then));
}

}  // namespace alarm_handling
