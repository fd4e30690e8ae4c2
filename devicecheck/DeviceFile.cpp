/*
 * Stores keys and values in an INI file whose path is worked out on each call, so a new override
 * applies from the next write.
 */
#include "DeviceFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
QString g_override;
}

namespace DeviceFile {

QString path()
{
    if (!g_override.isEmpty())
        return g_override;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("config/deviceCfg.ini"));
}

void setPathOverride(const QString& p)
{
    g_override = p;
}

void write(std::initializer_list<std::pair<QString, QVariant>> values)
{
    const QString file = path();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings settings(file, QSettings::IniFormat);
    // Only the given keys change; other entries in the file stay, and a key given twice keeps its
    // last value.
    for (const auto& value : values)
        settings.setValue(value.first, value.second);
    settings.sync();
}

} // namespace DeviceFile
