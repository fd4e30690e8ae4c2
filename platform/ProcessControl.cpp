// Processes by image name: a scan of /proc.
//
// The scan runs often (the watchdog checks for the client twice a second), so
// it reads /proc with plain system calls and reads a process's status only
// when its name matches.

#include "Platform.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The kernel keeps at most 15 characters of a program's name in "comm".
constexpr int kCommLength = 15;

// Reads a small /proc file whole; empty on failure.
QByteArray readProcFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[4096];
    QByteArray content;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        content.append(buffer, static_cast<int>(got));
    }
    ::close(fd);
    return content;
}

struct Image {
    QByteArray name;
    bool fromComm = false;
    // The folder of the program file; empty for a comm name.
    QByteArray folder;

    bool matches(const QByteArray& wanted) const
    {
        if (name == wanted)
            return true;
        // A comm name is the program name cut to 15 characters.
        return fromComm && name.size() == kCommLength && wanted.startsWith(name);
    }
};

Image imageOf(const QByteArray& procDir)
{
    char target[4096];
    const ssize_t length = ::readlink((procDir + "/exe").constData(), target, sizeof target);
    if (length > 0) {
        QByteArray path(target, static_cast<int>(length));
        // A binary replaced on disk while it runs still names its old file.
        if (path.endsWith(" (deleted)"))
            path.chop(10);
        const int slash = path.lastIndexOf('/');
        return {path.mid(slash + 1), false, path.left(slash)};
    }
    // No readable link (a kernel thread, a process whose memory is gone): its comm.
    return {readProcFile(procDir + "/comm").trimmed(), true, {}};
}

// Whether the process is alive (not a zombie, not dead) and belongs to `user`
// (its real user id).
bool liveAndOwnedBy(const QByteArray& procDir, uid_t user)
{
    const QByteArray status = readProcFile(procDir + "/status");
    const int state = status.indexOf("\nState:");
    const int uid = status.indexOf("\nUid:");
    if (state < 0 || uid < 0)
        return false;
    // "State:\tZ (zombie)"; "Uid:\treal\teffective\tsaved\tfilesystem"
    const QByteArray stateText = status.mid(state + 7).trimmed();
    if (stateText.isEmpty() || stateText.startsWith('Z') || stateText.startsWith('X'))
        return false;
    bool ok = false;
    const uint realUid = status.mid(uid + 5).trimmed().split('\t').value(0).toUInt(&ok);
    return ok && realUid == user;
}

class LinuxProcessControl : public ProcessControl {
public:
    QList<qint64> find(const QString& imageName, const QString& folder) override
    {
        QList<qint64> pids;
        const QByteArray wanted = QFile::encodeName(programFileName(imageName));
        // The kernel names a program by its resolved path; a folder that is not there holds nothing.
        const QByteArray place =
            folder.isEmpty() ? QByteArray() : QFile::encodeName(QFileInfo(folder).canonicalFilePath());
        if (wanted.isEmpty() || (!folder.isEmpty() && place.isEmpty()))
            return pids;
        DIR* proc = ::opendir("/proc");
        if (!proc)
            return pids;
        const pid_t self = ::getpid();
        const uid_t user = ::getuid();
        while (const dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid <= 0 || *end != '\0' || pid == self)
                continue;
            const QByteArray procDir = QByteArray("/proc/") + entry->d_name;
            const Image image = imageOf(procDir);
            if (image.matches(wanted) && (place.isEmpty() || image.folder == place) && liveAndOwnedBy(procDir, user))
                pids.append(pid);
        }
        ::closedir(proc);
        return pids;
    }

    bool kill(const QString& imageName, int waitMs, const QString& folder) override
    {
        const QList<qint64> pids = find(imageName, folder);
        for (qint64 pid : pids)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        if (pids.isEmpty())
            return true;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (find(imageName, folder).isEmpty())
                return true;
            if (clock.elapsed() >= waitMs)
                return false;
            QThread::msleep(10);
        }
    }
};

ProcessControl* g_replacement = nullptr;

} // namespace

ProcessControl& ProcessControl::instance()
{
    static LinuxProcessControl real;
    return g_replacement ? *g_replacement : real;
}

#ifdef KOBALU_TEST_HOOKS
void ProcessControl::setInstance(ProcessControl* replacement)
{
    g_replacement = replacement;
}
#endif

} // namespace platform
