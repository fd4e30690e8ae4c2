// Wardel: started detached by the client with one empty argument; one copy
// runs at a time. It watches the client of its own application folder. A
// second argument, when given, names the client's image in place of
// "Kobalu" (the tests watch a copy of their own, beside Wardel).

#include "Watchdog.h"

#include "Platform.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::SingleInstance instance(QStringLiteral("WardelKey"), QStringLiteral("WardelObject"));
    if (!instance.acquire())
        return 0;
    QString client = app.arguments().value(2);
    if (client.isEmpty())
        client = platform::programFileName(QStringLiteral("Kobalu"));
    const QString folder = QCoreApplication::applicationDirPath();
    Watchdog watchdog(QDir(folder).filePath(QStringLiteral("LogFile/Wardel")));
    return watchdog.run(client, folder);
}
