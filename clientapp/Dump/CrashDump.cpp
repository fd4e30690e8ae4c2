/*
 * Prepares for a crash while the process is healthy and, when one comes, writes a dump file, a
 * notice and a record for the watchdog. The constructor fills the folder globals and then installs
 * handleCrash, which reads them. handleCrash claims a file through createDumpFile, has the report
 * written into it, and passes one notice text to the debug output, the log and, last, showNotice.
 * An empty g_dumpFolder means that there is no usable folder, and no dump is written then.
 */
#include "Dump/CrashDump.h"

#include "Dump/Daemon.h"
#include "Utils/Utils.h"
#include "log/Logger.h"

#include "Platform.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

const wchar_t dumpFolderName[] = L"/dumpFile/";

namespace {

// Longest the crash path may take once the dump file exists; then SIGALRM's
// default action ends the process.
constexpr unsigned kDeadlineSeconds = 30;
constexpr int kMaxDumpNames = 10000;

// "<program folder>/dumpFile/", prepared at installation: the handler only reads it.
char g_dumpFolder[CrashDump::maxPathLength + 1];

// Allocated once and not deleted, so a crash during the destruction of static objects can still
// read the string.
QString& programFolder()
{
    static QString* folder = new QString;
    return *folder;
}

CrashDump::NoticeHook& noticeHook()
{
    static CrashDump::NoticeHook* hook = new CrashDump::NoticeHook;
    return *hook;
}

void note(const char* text)
{
    platform::debugOutputUtf8(text, std::strlen(text));
}

// The crash record's paths, "/"-separated, empty ones left out.
// The fifth is where split debug symbols of the program would lie.
QStringList crashRecordPaths(const QString& dumpPath)
{
    const QString program = programFolder() + QLatin1Char('/') + platform::programFileName(QStringLiteral("Kobalu"));
    const QStringList candidates = {
        QString::fromStdWString(netLogFilePath()),
        QString::fromStdWString(echoLogFilePath()),
        dumpPath,
        program,
        program + QLatin1String(".debug"),
    };
    QStringList paths;
    // Works on a copy, as the separators are changed. Dropping an empty path moves the later ones
    // up, so a position in the list does not identify a file.
    for (QString path : candidates) {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        qDebug().noquote() << QStringLiteral("path: ") + path;
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void showNotice(const QString& text)
{
    // A message box needs the GUI thread; a crash elsewhere shows nothing.
    const QCoreApplication* app = QCoreApplication::instance();
    if (noticeHook() && app && QThread::currentThread() == app->thread())
        noticeHook()(text);
}

} // namespace

std::wstring formatWString(const wchar_t* format, ...)
{
    if (!format)
        return {};
    // Room for 259 characters and the terminator. For a longer text vswprintf returns a negative
    // number, not the length needed, and the caller gets the bare format without its arguments.
    wchar_t buffer[CrashDump::maxPathLength + 1];
    va_list args;
    va_start(args, format);
    const int length = std::vswprintf(buffer, sizeof buffer / sizeof buffer[0], format, args);
    va_end(args);
    if (length < 0)  // too long for the buffer, or not formattable
        return format;
    return std::wstring(buffer, static_cast<size_t>(length));
}

CrashDump::CrashDump()
{
    const QString program = platform::currentProgramPath();
    programFolder() = program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
    const QByteArray folder = program.isEmpty()
        ? QByteArray()
        : QFile::encodeName(programFolder() + QString::fromWCharArray(dumpFolderName));
    g_dumpFolder[0] = '\0';
    // A folder of up to 259 bytes fits with its terminator; a longer one leaves g_dumpFolder
    // empty, and handleCrash then returns early.
    if (static_cast<size_t>(folder.size()) < sizeof g_dumpFolder)
        std::memcpy(g_dumpFolder, folder.constData(), static_cast<size_t>(folder.size()) + 1);
    platform::loadTimeZone();  // localTime() in the handler then reads no files
    // Installed last, since a crash from here on reads the globals filled above.
    platform::installCrashHandler(&CrashDump::handleCrash);
}

CrashDump::~CrashDump()
{
    platform::uninstallCrashHandler();
}

#ifdef KOBALU_TEST_HOOKS
void CrashDump::setNoticeHook(NoticeHook hook)
{
    noticeHook() = std::move(hook);
}
#endif

std::tm CrashDump::localTimeNow()
{
    return platform::localTime(std::time(nullptr));
}

int CrashDump::createDumpFile(const char* folder, char* path, size_t capacity, TimeSource now)
{
    // The counter goes on while the clock is read afresh: if "..._07_08_09_0.dmp" is taken and the
    // second then turns, the next try is "..._07_08_10_1.dmp".
    for (int counter = 0; counter < kMaxDumpNames; ++counter) {
        const std::tm t = now();
        const int length = std::snprintf(path, capacity, "%s%04u_%02u_%02u_%02u_%02u_%02u_%d.dmp", folder,
                                         static_cast<unsigned>(t.tm_year + 1900), static_cast<unsigned>(t.tm_mon + 1),
                                         static_cast<unsigned>(t.tm_mday), static_cast<unsigned>(t.tm_hour),
                                         static_cast<unsigned>(t.tm_min), static_cast<unsigned>(t.tm_sec), counter);
        // snprintf returns the full length even when it had to cut the text, so a result of
        // capacity or more means a truncated path, which must not be created.
        if (length < 0 || static_cast<size_t>(length) >= capacity || static_cast<size_t>(length) > maxPathLength)
            return -1;
        bool nameTaken = false;
        const int fd = platform::createNewFile(path, nameTaken);
        if (fd >= 0)
            return fd;
        if (!nameTaken)
            return -1;
    }
    return -1;
}

void CrashDump::handleCrash(const platform::CrashInfo& info)
{
    if (platform::debuggerAttached()) {
        note("IsDebuggerPresent return TRUE.\n");
        return;
    }
    if (g_dumpFolder[0] == '\0') {
        note("GetModuleFileNameW failed.\n");
        return;
    }
    platform::armDeadline(kDeadlineSeconds);
    platform::makeDirectory(g_dumpFolder);
    char dumpPath[maxPathLength + 1];
    const int fd = createDumpFile(g_dumpFolder, dumpPath, sizeof dumpPath);
    if (fd < 0) {
        note("CreateFileW failed.\n");
        return;
    }

    Utils::killChildPrograms();
    const bool written = platform::writeCrashReport(fd, info);
    // Saved at once, because closing the file may overwrite errno.
    const int writeError = errno;
    platform::closeFile(fd);

    const QString dump = QFile::decodeName(dumpPath);
    const std::wstring notice = written
        ? formatWString(L"Process has crashed.\nMinidump was saved to: \n\\%ls\n", dump.toStdWString().c_str())
        : formatWString(L"Minidump was saved failed: %hu.\n", static_cast<unsigned short>(writeError));
    platform::debugOutput(QString::fromStdWString(notice));
    logPrint(1, L"Dump\\crashdump", L"CrashDump::UnhandledExceptionFilter", __LINE__, L"%s", notice.c_str());
    // The log files are among the paths handed over next, so their buffered lines go out first.
    flushLogFiles();
    Daemon::instance().sendCrash(crashRecordPaths(dump));

    // The notice may stay open longer than the deadline allows, so the alarm is switched off
    // before it.
    platform::disarmDeadline();
    showNotice(QString::fromStdWString(notice));
}
