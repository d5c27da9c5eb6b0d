#pragma once
// Times to the second: alarm lines with their seconds and, in their tool
// tip, the date and time they were listed; debug lines with their time of
// day in front.

#include <QObject>

#include "operator_aids/AidsChoices.h"

class MonitorMain;
class MonitorSession;

class SecondStampsAid : public QObject {
  Q_OBJECT

 public:
  SecondStampsAid(MonitorMain &window, MonitorSession &session, const AidsChoices &choices);

  void apply();

 private:
  void stampAlarmLines(int first, int last);

  MonitorMain &w_;
  MonitorSession &session_;
  const AidsChoices &choices_;
};
