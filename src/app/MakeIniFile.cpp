/*
 * Saves the current settings to the configuration file and then hands its path to an editor,
 * trying the configured one before the desktop's opener.
 */
#include "app/MakeIniFile.h"

#include <QFileInfo>
#include <QProcess>

bool OpenInTextEditor(const QString &iniPath, const QString &textEditor, Launcher &launcher) {
  const QString editor = textEditor.trimmed();
  if (!editor.isEmpty()) {
    QString program = editor;
    QStringList arguments;
    const QFileInfo whole(editor);
    // Tested first because splitCommand would cut an unquoted path such as /opt/my editor/ed at
    // its blank.
    if (!(whole.isFile() && whole.isExecutable())) {
      arguments = QProcess::splitCommand(editor);
      program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    }
    arguments << iniPath;
    if (!program.isEmpty() && launcher.start(program, arguments)) return true;
  }
  return launcher.open(iniPath);
}

bool MakeIniFile(const Settings &settings, const IniWindowState &window, Launcher &launcher) {
  WriteIniFile(settings, window);
  return OpenInTextEditor(settings.IniPath, settings.TextEditor, launcher);
}
