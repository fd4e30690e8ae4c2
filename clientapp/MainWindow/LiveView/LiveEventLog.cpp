/*
 * Builds one line from an event's target, id and key/value arrays, which must each hold paramCount
 * entries, and logs it at info level.
 */
#include "MainWindow/LiveView/LiveEventLog.h"

#include "log/Logger.h"

void logLiveEvent(const char* target, int eventId, int paramCount, const char** keys, const char** values)
{
    QString line = QStringLiteral("receive sdk event: target: %1, event:%2").arg(QLatin1String(target)).arg(eventId);
    for (int i = 0; i < paramCount; ++i)
        line += QStringLiteral(" %1=%2").arg(QString::fromUtf8(keys[i]), QString::fromUtf8(values[i]));
    LOG_INFO(L"%s", W(line).c_str());
}
