/*
 * Switches seconds on or off in the alarm list and the debug lines, and dates alarm lines as they
 * enter the list widget. apply() pushes the current choice out and so has to run after a change;
 * the row handler reads the choice itself at each insertion.
 */
#include "main_window/aids/SecondStampsAid.h"

#include <QDateTime>
#include <QListWidget>

#include "alarms/AlarmList.h"
#include "alarms/AlarmSubsystem.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"

SecondStampsAid::SecondStampsAid(MonitorMain &window, MonitorSession &session,
                                 const AidsChoices &choices)
    : w_(window), session_(session), choices_(choices) {
  connect(w_.AlarmsList->model(), &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex &, int first, int last) { stampAlarmLines(first, last); });
}

void SecondStampsAid::apply() {
  session_.alarms().list().setSeconds(choices_.timesAndKeys);
  if (choices_.timesAndKeys)
    session_.view().setDebugStamp(
        [] { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")); });
  else
    session_.view().setDebugStamp({});
}

void SecondStampsAid::stampAlarmLines(int first, int last) {
  if (!choices_.timesAndKeys) return;
  // The line's own text has its time to the second; the tool tip adds the
  // date, as the moment it was listed.
  const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate);
  // Both ends are inclusive, as rowsInserted gives them. A line that already has a tool tip keeps
  // it.
  for (int row = first; row <= last; ++row)
    if (QListWidgetItem *item = w_.AlarmsList->item(row); item && item->toolTip().isEmpty())
      item->setToolTip(stamp);
}
