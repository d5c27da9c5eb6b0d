#pragma once
// Questions before the actions that change traffic (busy-out, return to
// service, test call) and before closing while privileged or recording,
// and a refused password said in words.

#include <QObject>
#include <vector>

#include "operator_aids/AidsChoices.h"

class Dialogs;
class MonitorMain;
class MonitorSession;

class ConfirmationsAid : public QObject {
  Q_OBJECT

 public:
  ConfirmationsAid(MonitorMain &window, MonitorSession &session, Dialogs &dialogs,
                   const AidsChoices &choices);
  ~ConfirmationsAid() override;

  // The question a busy-out, return to service or test call would ask now;
  // empty when none is asked (aid off, nothing marked, no number).
  QString questionFor(int command2) const;

 private:
  std::vector<int> markedChannels() const;
  bool confirmCommand2(int i);
  bool confirmClose();

  MonitorMain &w_;
  MonitorSession &session_;
  Dialogs &dialogs_;
  const AidsChoices &choices_;
};
