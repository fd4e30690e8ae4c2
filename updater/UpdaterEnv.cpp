/*
 * Answers each query afresh, keeping only the overrides between calls. The config file path, and
 * through it the service host, derives from appDir(), so setAppDir() redirects both. The overrides
 * are unlocked process-wide statics, so set them before other threads read them.
 */
#include "UpdaterEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStorageInfo>

// Stays outside the namespace because Q_INIT_RESOURCE declares an external function, which would
// otherwise get the wrong scope and fail to link.
static void initUpdaterResources() { Q_INIT_RESOURCE(updater); }

namespace updater {
namespace {
QString& appDirOverride()
{
    static QString dir;
    return dir;
}
QString& tempDirOverride()
{
    static QString dir;
    return dir;
}
std::function<qint64(const QString&)>& freeSpaceProbe()
{
    static std::function<qint64(const QString&)> probe;
    return probe;
}
} // namespace

QString appDir()
{
    if (!appDirOverride().isEmpty())
        return appDirOverride();
    const QString env = qEnvironmentVariable("KOBALU_UPDATER_APP_DIR");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    return QCoreApplication::applicationDirPath();
}

// An empty dir clears the override, bringing the environment and the default back into play.
void setAppDir(const QString& dir) { appDirOverride() = dir.isEmpty() ? QString() : QDir::cleanPath(dir); }

QString tempDir()
{
    if (!tempDirOverride().isEmpty())
        return tempDirOverride();
    const QString env = qEnvironmentVariable("KOBALU_UPDATER_TEMP_DIR");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    return QDir::tempPath() + "/Kobalu/UpdateTemp";
}

void setTempDir(const QString& dir) { tempDirOverride() = dir.isEmpty() ? QString() : QDir::cleanPath(dir); }

QString configFilePath()
{
    return appDir() + "/config.ini";
}

QString mainWebHost()
{
    QSettings settings(configFilePath(), QSettings::IniFormat);
    QString host = settings.value("Service/MainWebHost", QStringLiteral("http://127.0.0.1:8080")).toString().trimmed();
    // The default above covers only a missing key; this catches one present but blank.
    if (host.isEmpty())
        host = QStringLiteral("http://127.0.0.1:8080");
    while (host.endsWith('/'))
        host.chop(1);
    return host;
}

qint64 freeSpace(const QString& path)
{
    if (freeSpaceProbe())
        return freeSpaceProbe()(path);
    // Yields -1 when the path's volume cannot be determined, for instance when the path doesn't
    // exist.
    return QStorageInfo(path).bytesAvailable();
}

#ifdef KOBALU_TEST_HOOKS
void setFreeSpaceProbe(std::function<qint64(const QString&)> probe) { freeSpaceProbe() = std::move(probe); }
#endif

void initResources() { initUpdaterResources(); }

} // namespace updater
