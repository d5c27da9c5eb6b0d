#pragma once
// How fresh the relay's data is: the link's state and the seconds since the
// last message in the status bar, the curtain over the channel panel (and
// the lines under it) once the data is stale, and "—" in the labels whose
// value has never been received.

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "operator_aids/AidsChoices.h"

class Clock;
class Freshness;
class MonitorMain;
class MonitorSession;
class QLabel;
class StaleCurtain;
class StatusBarAid;

class FreshnessAid : public QObject {
  Q_OBJECT

 public:
  FreshnessAid(MonitorMain &window, MonitorSession &session, const AidsChoices &choices,
               const StatusBarAid &bar);
  ~FreshnessAid() override;

  // The count's clock (tests give a manual one); the system's by default.
  // The count starts again.
  void setClock(const Clock &clock);
  void apply();
  // Once a second while the aid is on.
  void tick();

  Freshness &freshness() { return *freshness_; }
  StaleCurtain *curtain() const;

 private:
  void noteLink();
  void show();
  void placeholders(bool on);

  MonitorMain &w_;
  MonitorSession &session_;
  const AidsChoices &choices_;
  const StatusBarAid &bar_;
  std::unique_ptr<Clock> ownClock_;
  std::unique_ptr<Freshness> freshness_;
  QPointer<StaleCurtain> curtain_;
  // Labels whose design text stands in for a value never received.
  struct Placeholder {
    QLabel *label;
    QString design;
  };
  std::vector<Placeholder> placeholders_;
};
