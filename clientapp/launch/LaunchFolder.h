#pragma once
// Where the launchers find the companion programs: the application folder
// (Utils::appDir) unless a test points them at a folder of stand-ins.

#include <QString>

namespace launch {

// The folder the companion programs are started from, without a trailing "/".
QString programFolder();
// An empty text goes back to the running program's folder.
void setProgramFolder(const QString& folder);

// The full path of a program ("Pagora.exe" or "Pagora") in the program folder.
QString programPath(const QString& program);
// True for the embedded browser, the one program that gets the log-in hand-over.
bool isBrowserProgram(const QString& program);

} // namespace launch
