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

// The name sent to the relay for a given host name: the part before the
// first "." (the short name), only letters, digits, "-" and "_" kept (the
// name travels inside command texts), cut to 15 characters as it would fit
// a 16-character buffer with its terminating zero (no blanks can remain).
QString ComputerNameFromHostName(const QString &hostName);
}  // namespace HostInfo
