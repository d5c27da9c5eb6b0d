#pragma once
// The files of a fleet in a test's folder: a gateway's configuration for a
// relay on loopback, and any file written whole.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace fleetfiles {

inline void writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

// TCP to 127.0.0.1:port, WATCHDOG_TO 5 (Timer3 every 50 ms, the keep-alive
// every 500 ms), then more. A port above 32767 is written as the 16-bit
// number the configuration holds, as its writer writes it.
inline QByteArray ini(const QByteArray &title, quint16 port, const QByteArray &more = {}) {
  return "TCP, 1\r\nRELAY_IP, \"127.0.0.1\"\r\nRELAY_TCP_PORT, " +
         QByteArray::number(static_cast<qint16>(port)) + "\r\nRELAY_UDP_PORT, 0\r\nTITLE, \"" +
         title + "\"\r\nWATCHDOG_TO, 5\r\n" + more;
}

}  // namespace fleetfiles
