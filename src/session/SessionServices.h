#pragma once
// The process-wide services a relay session uses, made once for the whole
// process and handed to every session. A session keeps these references and
// makes none of these services itself.

#include <QString>
#include <functional>

class Clock;
class Mailer;
class Preferences;
class ProcessControl;
class Tone;

struct SessionServices {
  // Wall-clock time and the millisecond tick.
  const Clock &clock;
  // Waits about ms milliseconds while events run (the platform's Yield).
  std::function<void(int ms)> wait;
  // Ends the process owning a top-level window, found by its title.
  ProcessControl &processControl;
  // The operator's choices beyond the classic console (one for the process).
  Preferences &preferences;
  // The computer's network name.
  QString computerName;
  // The tone device and the mail transport; none where the host has none.
  Tone *tone = nullptr;
  Mailer *mailer = nullptr;
};
