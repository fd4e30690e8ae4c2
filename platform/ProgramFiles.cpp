// Program files, Qt's own texts, the module name, debugger output and the file version.

#include "Platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cerrno>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QLatin1String kExeSuffix(".exe");
const QLatin1String kDeletedMark(" (deleted)");

} // namespace

QString programFileName(const QString& program)
{
    if (program.endsWith(kExeSuffix, Qt::CaseInsensitive))
        return program.left(program.size() - kExeSuffix.size());
    return program;
}

bool installQtChineseTexts()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString currentProgramPath()
{
    QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // A binary replaced on disk while it runs (an update) still names its old file.
    if (path.endsWith(kDeletedMark))
        path.chop(kDeletedMark.size());
    return path;
}

QString moduleFileNameOf(const void* codeAddress)
{
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(codeAddress, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 && map
        && map->l_name && map->l_name[0] != '\0') {
        return QFileInfo(QString::fromLocal8Bit(map->l_name)).fileName();
    }
    // The executable itself has an empty name in the link map (dladdr would
    // report argv[0]); a static build has no link map at all.
    return QFileInfo(currentProgramPath()).fileName();
}

void debugOutputUtf8(const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

bool debugOutputDiscarded()
{
    struct stat target {};
    if (::fstat(STDERR_FILENO, &target) != 0)
        return true;
    if (!S_ISCHR(target.st_mode))
        return false;
    struct stat null {};
    return ::stat("/dev/null", &null) == 0 && null.st_rdev == target.st_rdev;
}

void debugOutput(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    debugOutputUtf8(utf8.constData(), static_cast<size_t>(utf8.size()));
}

std::array<int, 4> fileVersion()
{
    return {KOBALU_VERSION_MAJOR, KOBALU_VERSION_MINOR, KOBALU_VERSION_PATCH, KOBALU_VERSION_TWEAK};
}

} // namespace platform
