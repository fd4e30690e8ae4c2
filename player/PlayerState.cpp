/*
 * Holds the two playback flags and works out where the settings file lies. The folder is looked up
 * afresh on each call: the setAppDir() value first, then $CINARO_APP_DIR, then the program's own
 * folder. An empty value counts as unset.
 */
#include "PlayerState.h"

#include <QCoreApplication>
#include <QDir>

namespace cinaro {

bool g_paused = false;
bool g_seekIssued = false;

namespace {
QString& appDirOverride()
{
    static QString dir;
    return dir;
}
} // namespace

QString appDir()
{
    if (!appDirOverride().isEmpty())
        return appDirOverride();
    const QString fromEnv = qEnvironmentVariable("CINARO_APP_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QCoreApplication::applicationDirPath();
}

void setAppDir(const QString& dir)
{
    appDirOverride() = dir;
}

QString configIniPath()
{
    return QDir(appDir()).filePath(QStringLiteral("config.ini"));
}

} // namespace cinaro
