#pragma once
// The one way the launchers start a companion program.

#include <QString>

class QProcess;

namespace launch {

// Starts `program` from the application folder on `process`. The browser gets the
// page address as its only argument and the account name and credential as two
// UTF-8 lines on its standard input, which is then closed: neither ever
// appears on a command line. Every other program gets one empty argument.
void startChild(QProcess* process, const QString& program, const QString& url,
                const QString& user, const QString& credential);

} // namespace launch
