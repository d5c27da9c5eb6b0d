#pragma once
// The relay's answers to the monitors' commands, and the publishing of
// gateway events (channel statuses, call texts, alarms, failed calls) to the
// monitors.
//
// Channel statuses are built per monitor: each monitor chooses with
// "OOOOO" / "ooooo" whether their peer field carries DS0 groups or dial
// peer ids.

#include <QByteArray>
#include <QObject>

#include "Gateway.h"
#include "RelayServer.h"

namespace sim {

struct RelayIdentity {
  QByteArray name = "gw-sim";
  QByteArray version = "1.0";
  QByteArray interfaceName = "eth0";
  QByteArray password;  // empty: privileged mode is never granted
};

class CommandHandler : public QObject {
  Q_OBJECT

 public:
  CommandHandler(RelayServer &server, Gateway &gateway, RelayIdentity identity,
                 QObject *parent = nullptr);

  void handle(int id, const QByteArray &text);
  void publish(const GatewayEvents &events);

  QByteArray statusMessage() const;  // the "S" message
  QByteArray clockText() const;      // payload of "T"

 signals:
  void monitorRegistered();

 private:
  void registerMonitor(int id, const QByteArray &name);
  void privileged(int id, const QByteArray &password);
  void maintenance(int id, char command, const QByteArray &list);
  void testCall(int id, const QByteArray &number);
  void pingChannel(int id, const QByteArray &digits);
  void summary(int id, const QByteArray &peer);
  void chat(int id, const QByteArray &text);
  void monitorList(int id);
  void setPeerMode(int id, bool groupMode);
  void sendStatuses(int id, bool withCallTexts);
  void sendToAll(const GatewayEvent &event);
  QByteArray nameOf(int id);

  RelayServer &server_;
  Gateway &gateway_;
  RelayIdentity identity_;
};

}  // namespace sim
