#pragma once
// The settings of the global module: filled by start-up and the
// configuration reader before the main window is shown, written back by the
// configuration writer. One plain struct, passed by reference to whoever
// needs it.

#include <QDateTime>
#include <QString>

#include <array>

struct Settings {
  static constexpr int kSchedCmdSlots = 11;

  QString ComputerName;
  QString IniPath;
  QString LogFilePath;           // program folder + "/Monitor.Log" until the file says otherwise
  qint16 RelayProtocol = 1;      // 0 = TCP, 1 = UDP
  QString RelayIp;
  qint16 RelayTcpPort = 0;       // the relay's port, in both modes
  qint16 RelayUdpPort = 0;       // this monitor's own receiving port in UDP mode
  QString WindowTitle;
  QString LogoPath;
  bool DemoMode = false;
  bool WdProgress = false;
  QString ChkUdpTitle;
  QString MailPagees;
  QString MailMask;
  QString MailStrMask;
  QString MailStrAllow;
  bool PagerAtStart = false;
  double GroupColor = 3.0;

  // Scheduled command entries: carried from the reader to the writer only.
  // A time is kept as the text read; the writer puts one that reads as
  // "dd,mm,yy hh:nn:ss" in that form and any other as it stands.
  std::array<QString, kSchedCmdSlots> SchedCmdTime;
  std::array<QString, kSchedCmdSlots> SchedCmdText;
  int SchedCmdCount = 0;

  // Mail submission and helper programs.
  QString MailSmtp;    // SMTP server URL, e.g. smtp://host:587 or smtps://host:465
  QString MailFrom;
  QString MailUser;    // the password comes from ~/.netrc or the environment, never from here
  QString ManualUrl;
  QString TextEditor;  // empty: the desktop's default opener

  // Values read at start that live on the main window once it exists.
  bool PlaySound = false;        // PLAY_SOUND present
  qint16 WatchdogTo = 150;       // WATCHDOG_TO; Timer3 runs every WatchdogTo * 10 ms
  QString MaxAlarms;             // MAX_ALARMS item text; empty when absent
};
