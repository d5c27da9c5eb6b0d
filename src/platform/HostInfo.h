#pragma once
// Identity of this workstation and of the program.

#include <QString>

namespace HostInfo {
// The computer's network name as the relay knows this workstation.
QString ComputerName();
// Folder of the running executable, without a trailing "/".
QString ProgramFolder();
// Version numbers of the build.
int VersionMajor();
int VersionMinor();
int VersionRevision();
// major + "." + minor + "." + revision
QString VersionText();
}  // namespace HostInfo
