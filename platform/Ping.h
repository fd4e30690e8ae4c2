#pragma once
// The system's ping command: how to start it and how to read its output.
// Linux iputils ping prints one line per reply ("... time=0.045 ms"); with -O
// it also prints a line for every reply that did not come in time, so a lost
// connection shows up as lines, not as silence.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// A host name or IPv4 address that cannot be mistaken for anything else on a
// command line: dot-separated labels of letters, digits and inner hyphens.
bool isPlainHostName(const QString& host);

struct PingCommand {
    QString program;          // empty when the host was refused
    QStringList arguments;
    QStringList environment;  // "NAME=value" entries added to the inherited environment
};

// Repeats until the process is ended. The host must pass isPlainHostName,
// otherwise the command is empty.
PingCommand pingCommand(const QString& host);

enum class PingLineKind {
    Reply,    // an answer arrived; roundTripMs holds its time
    // An answer is missing, the destination is unreachable, or ping reports
    // an error ("ping: ..."). Some errors end ping, others only one send
    // ("ping: sendmsg: Network is unreachable"); only the end of the process
    // tells which.
    NoReply,
    Other,    // anything else, e.g. the opening "PING host (address) ..." line
};

struct PingLine {
    PingLineKind kind = PingLineKind::Other;
    int roundTripMs = 0;  // whole milliseconds, fractions dropped
};

PingLine parsePingLine(const QString& line);

// Cuts the byte stream of the command into whole lines; a part of a line
// waits for the rest of it. Blank lines are dropped.
class PingOutputReader {
public:
    QList<PingLine> feed(const QByteArray& bytes);

private:
    QByteArray m_pending;
};

} // namespace platform
