/*
 * Passes on the configured service number and reads the pages' style sheet from the resources; if
 * that cannot be opened, the sheet is empty.
 */
#include "MainWindow/FullTimeTutor/TutorSettings.h"

#include <QFile>

#include "Utils/ServiceConfig.h"

namespace tutorsettings {

QString servicePhone()
{
    return ServiceConfig::servicePhone();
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
