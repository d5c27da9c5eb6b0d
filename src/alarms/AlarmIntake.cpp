#include "alarms/AlarmIntake.h"

#include "alarms/Sound.h"
#include "alarms/ToneTable.h"
#include "platform/Clock.h"

AlarmIntake::AlarmIntake(AlarmLog &log, Sound &sound, const Clock &clock, Hooks hooks)
    : log_(log), sound_(sound), clock_(clock), hooks_(std::move(hooks)) {}

void AlarmIntake::AlarmMessage(const QByteArray &payload) {
  const QString text = QString::fromLatin1(payload);

  // 1. The alarm line.
  const QString line = lines_.line(clock_.now(), text);

  // 2. An event brings the window up while sounds are allowed.
  if (text.contains(QLatin1String("Event")) && hooks_.allowSounds && hooks_.allowSounds() &&
      hooks_.showWindow)
    hooks_.showWindow();

  // 3. The melody, unless the filter masks the line (a line it cannot judge
  // is not masked).
  const bool masked =
      (hooks_.alarmMasked ? hooks_.alarmMasked(line) : std::nullopt).value_or(false);
  const Treatment treatment = treat_ ? treat_(text, line, masked) : Treatment{};
  if (!masked && !treatment.merged && !treatment.silent) sound_.PlaySounds(tones::kAlarmMelody);
  if (treatment.merged) {
    log_.setBanner(line);
    return;
  }

  // 4. At most one line leaves when the list is over its maximum.
  log_.trimToMaximum();

  // 5. and 6.
  log_.append(line);
  log_.setBanner(line);

  // 7. The page.
  if (hooks_.enablePager && hooks_.enablePager() && hooks_.sendPage && !treatment.silent &&
      !treatment.replayed)
    hooks_.sendPage(line + treatment.pageNote);
}

void AlarmIntake::AddLine(const QString &line) {
  log_.append(line);
  log_.setBanner(line);
}

QString AlarmIntake::stamped(const QString &text) const {
  return alarmline::AlarmLine(clock_.now(), text, seconds_);
}

void AlarmIntake::Clear(const QList<AlarmLog::Id> &selected) {
  if (log_.remove(selected)) return;
  // Nothing selected: the lines the operator sees go.
  bool allShown = true;
  for (int row = 0; shown_ && allShown && row < log_.count(); ++row) allShown = shown_(row);
  if (allShown)
    log_.removeAll();
  else
    log_.removeRows(shown_);
  log_.append(alarmline::ClearLine(clock_.now()));
}
