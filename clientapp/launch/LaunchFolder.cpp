/*
 * Builds companion program paths from one process-wide folder. The override is looked up on each
 * call, so a change affects only paths built afterwards.
 */
#include "launch/LaunchFolder.h"

#include "Platform.h"
#include "Utils/Utils.h"

#include <QFileInfo>

namespace launch {

namespace {
QString& folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return Utils::appDir();
}

void setProgramFolder(const QString& folder)
{
    QString f = folder;
    // Stopping at one character keeps the root "/" from becoming empty, which would mean no
    // override; "/opt/x//" becomes "/opt/x".
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    folderOverride() = f;
}

QString programPath(const QString& program)
{
    return programFolder() + QLatin1Char('/') + platform::programFileName(program);
}

bool isBrowserProgram(const QString& program)
{
    QString name = QFileInfo(program).fileName();
    // Only the suffix ignores case: "Pagora.EXE" matches, "pagora.exe" does not.
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name == QLatin1String("Pagora");
}

} // namespace launch
