#include "MainWindow/FullTimeTutor/TutorSettings.h"

#include <QFile>
#include <QSettings>

#include "Utils/ServiceConfig.h"

namespace tutorsettings {

QString servicePhone()
{
    QSettings settings(ServiceConfig::configFilePath(), QSettings::IniFormat);
    const QString value = settings.value(QStringLiteral("Service/ServicePhone")).toString().trimmed();
    return value.isEmpty() ? QStringLiteral("400-080-1234") : value;
}

} // namespace tutorsettings

namespace tutorsettings {

QString styleSheet()
{
    QFile file(QStringLiteral(":/qss/Resources/Skins/tutor.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace tutorsettings
