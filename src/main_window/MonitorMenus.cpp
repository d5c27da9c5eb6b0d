#include "main_window/MonitorMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "main_window/MonitorMain.h"

namespace {
QAction *menuItem(QMenu *menu, const char *name, const QString &caption, bool checkable = false) {
  QAction *a = menu->addAction(caption);
  a->setObjectName(QLatin1String(name));
  a->setCheckable(checkable);
  return a;
}

QMenu *subMenu(QMenu *parent, const char *name, const QString &caption) {
  QMenu *m = parent->addMenu(caption);
  m->setObjectName(QLatin1String(name));
  m->menuAction()->setObjectName(QLatin1String(name));
  return m;
}
}  // namespace

void BuildMonitorMenus(MonitorMain &w) {
  QMenuBar *bar = w.menuBar();

  w.Actions = bar->addMenu(QStringLiteral("&Actions"));
  w.Actions->setObjectName(QStringLiteral("Actions"));
  w.ResetFerryman = menuItem(w.Actions, "ResetFerryman", QStringLiteral("&Reset Ferryman"));

  w.Options = bar->addMenu(QStringLiteral("&Options"));
  w.Options->setObjectName(QStringLiteral("Options"));
  w.Privileged =
      menuItem(w.Options, "Privileged", QStringLiteral("Enable &Privileged Commands"), true);
  w.LogFile = subMenu(w.Options, "LogFile", QStringLiteral("&Log File"));
  w.PlayLog = menuItem(w.LogFile, "PlayLog", QStringLiteral("&Play Log File"), true);
  w.LogMsgs = menuItem(w.LogFile, "LogMsgs", QStringLiteral("&Record Log File"), true);
  w.EmailPageAdmin = subMenu(w.Options, "EmailPageAdmin", QStringLiteral("&E-mail Page"));
  w.EnablePager = menuItem(w.EmailPageAdmin, "EnablePager", QStringLiteral("Enable &Pager"), true);
  w.PromptAddresses =
      menuItem(w.EmailPageAdmin, "PromptAddresses", QStringLiteral("&e-mail Addresses"));
  w.PromptAddresses->setEnabled(false);
  w.TestPage = menuItem(w.Options, "TestPage", QStringLiteral("&Test Watchdog page"));
  w.AlarmMask =
      subMenu(w.Options, "AlarmMask", QStringLiteral("&Alarm Masks for Paging and Sounds"));
  w.PageNumberMask = menuItem(w.AlarmMask, "PageNumberMask", QStringLiteral("Alarm &Number Mask"));
  w.PageStringMask = menuItem(w.AlarmMask, "PageStringMask", QStringLiteral("Alarm String &Mask"));
  w.PageStrAllow = menuItem(w.AlarmMask, "PageStrAllow", QStringLiteral("Alarm String &Allow"));
  w.AllowSounds = menuItem(w.Options, "AllowSounds", QStringLiteral("&Allow Sounds"), true);
  w.DisableChat = menuItem(w.Options, "DisableChat", QStringLiteral("&Disable chat"), true);
  // Its items are added by the session's group colour menu.
  w.GroupColorOption = subMenu(w.Options, "GroupColorOption", QStringLiteral("&Group Colors"));
  w.MakeIniFile =
      menuItem(w.Options, "MakeIniFile", QStringLiteral("&Make &ini file with current settings"));
  w.ResetConfig = menuItem(w.Options, "ResetConfig", QStringLiteral("Reset Confi&guration"));
  w.ResetConfig->setVisible(false);

  w.View = bar->addMenu(QStringLiteral("&View"));
  w.View->setObjectName(QStringLiteral("View"));
  w.RefreshInfo = menuItem(w.View, "RefreshInfo", QStringLiteral("Refresh &Info"));
  w.Refresh = menuItem(w.View, "Refresh", QStringLiteral("&ReQuery"));
  w.CallDet = menuItem(w.View, "CallDet", QStringLiteral("Show &Call Detail Window"));
  w.ShowDebug = menuItem(w.View, "ShowDebug", QStringLiteral("Show &debug info window"), true);
  w.Summaries = subMenu(w.View, "Summaries", QStringLiteral("24 hour &Summary"));
  w.Summary24 = menuItem(w.Summaries, "Summary24", QStringLiteral("Show a &Live Summary"));
  w.FileSumm = menuItem(w.Summaries, "FileSumm", QStringLiteral("Show Summary from &File"));
  w.MegBst = menuItem(w.View, "MegBst", QStringLiteral("&Message Broadcast Window"));

  w.Help = bar->addMenu(QStringLiteral("&Help"));
  w.Help->setObjectName(QStringLiteral("Help"));
  w.OpenManual = menuItem(w.Help, "OpenManual", QStringLiteral("&Open Lookout Web Manual"));
  w.About = menuItem(w.Help, "About", QStringLiteral("&About"));
}
