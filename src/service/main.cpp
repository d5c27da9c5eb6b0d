// lookout-service: the gateway monitor with no window, for systemd.

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "platform/LocalTimeZone.h"
#include "service/ServiceMain.h"

int main(int argc, char *argv[]) {
  PinLocalTimeZone();
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("lookout-service"));
  return RunService(QCoreApplication::arguments());
}
