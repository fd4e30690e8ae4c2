/*
 * Opens the update window for the manifest address in the first argument, with an optional start
 * mode in the second. Without arguments, or when the single-instance lock cannot be acquired, it
 * returns 0 and shows no window.
 */
#include "mainWindow/UpdateKobalu.h"
#include "UpdaterEnv.h"

#include "Logger.h"
#include "Platform.h"

#include <QApplication>
#include <QFont>

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 0;
    QApplication app(argc, argv);
    // Comes before the window is built, because its constructor may already log.
    setLogVariant(LogVariant::Updater);
    setLogBaseDir(updater::appDir());
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), {QStringLiteral("Noto Sans CJK SC")});
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), {QStringLiteral("Noto Sans CJK SC")});

    platform::SingleInstance instance(QStringLiteral("QuvKey_VedurivUzarivi"), QStringLiteral("SystemObject_VedurivUzarivi"));
    if (!instance.acquire())
        return 0;

    UpdateKobalu window(QString::fromUtf8(argv[1]), argc > 2 ? QString::fromUtf8(argv[2]) : QString());
    window.show();
    return app.exec();
}
