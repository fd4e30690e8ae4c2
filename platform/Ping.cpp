/*
 * Builds the command line for a ping and turns its output into replies and missing answers. A host
 * is checked first, and a refused one gives a command with an empty program, which the caller must
 * look for before starting anything. The output then goes through the reader in pieces of any
 * size; it keeps the unfinished end between calls and hands each whole line to the parser, which
 * holds no state of its own.
 */
#include "Ping.h"

#include <QRegularExpression>

namespace platform {

bool isPlainHostName(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString& label : labels) {
        // Refuses "a..b" and also a trailing dot, since both split into an empty label.
        if (label.isEmpty() || label.size() > 63)
            return false;
        // A leading hyphen would make ping take the host for an option.
        if (label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label) {
            // Compared by range because QChar's letter tests would accept letters beyond ASCII.
            const ushort u = c.unicode();
            const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
                || (u >= '0' && u <= '9') || u == '-';
            if (!ok)
                return false;
        }
    }
    return true;
}

PingCommand pingCommand(const QString& host)
{
    PingCommand command;
    if (!isPlainHostName(host))
        return command;
    command.program = QStringLiteral("ping");
    // -n: no reverse look-ups that would delay each line; -O: a line for every
    // missing answer. The C locale keeps the messages in the words we read.
    command.arguments = QStringList{QStringLiteral("-n"), QStringLiteral("-O"), host};
    command.environment = QStringList{QStringLiteral("LC_ALL=C"), QStringLiteral("LANG=C")};
    return command;
}

PingLine parsePingLine(const QString& rawLine)
{
    PingLine result;
    const QString line = rawLine.trimmed();
    if (line.startsWith(QLatin1String("ping: "))) {
        result.kind = PingLineKind::NoReply;
        return result;
    }
    if (line.contains(QLatin1String(" bytes from "))) {
        // Accepts "time=12.7 ms" and "time<1 ms", which become 12 and 1; "time=0.045 ms" becomes
        // 0, still a Reply. Without a time the line falls through to the checks below.
        static const QRegularExpression time(QStringLiteral("\\btime[=<]\\s*([0-9]+(?:\\.[0-9]*)?)\\s*ms"));
        const QRegularExpressionMatch match = time.match(line);
        if (match.hasMatch()) {
            result.kind = PingLineKind::Reply;
            bool ok = false;
            const double ms = match.captured(1).toDouble(&ok);
            result.roundTripMs = ok ? static_cast<int>(ms) : 0;
            return result;
        }
    }
    if (line.startsWith(QLatin1String("no answer yet"))
        || line.contains(QLatin1String("Unreachable"))
        || line.contains(QLatin1String("Time to live exceeded"))
        || line.contains(QLatin1String("Request timeout"))) {
        result.kind = PingLineKind::NoReply;
        return result;
    }
    return result;
}

QList<PingLine> PingOutputReader::feed(const QByteArray& bytes)
{
    m_pending.append(bytes);
    QList<PingLine> lines;
    int start = 0;
    for (;;) {
        const int end = m_pending.indexOf('\n', start);
        if (end < 0)
            break;
        // Decoded per whole line, so a multi-byte character split between two calls is joined
        // first.
        const QString text = QString::fromLocal8Bit(m_pending.constData() + start, end - start).trimmed();
        if (!text.isEmpty())
            lines.append(parsePingLine(text));
        start = end + 1;
    }
    // Drops the lines handed out: "a\nb" yields "a" and keeps "b", and a following "c\n" yields
    // "bc".
    m_pending.remove(0, start);
    return lines;
}

} // namespace platform
