// Processes by image name: a scan of /proc.

#include "Platform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace platform {

namespace {

// The kernel keeps at most 15 characters of a program's name in "comm".
constexpr int kCommLength = 15;

struct ProcessStatus {
    bool readable = false;
    bool zombie = false;
    uint realUid = 0;
};

ProcessStatus readStatus(const QString& procDir)
{
    ProcessStatus status;
    QFile file(procDir + QLatin1String("/status"));
    if (!file.open(QIODevice::ReadOnly))
        return status;
    bool haveState = false;
    bool haveUid = false;
    while (!(haveState && haveUid)) {
        const QByteArray line = file.readLine();
        if (line.isEmpty())
            break;
        if (line.startsWith("State:")) {
            // "State:\tZ (zombie)"; a dead process ("X") is gone as well.
            const QByteArray state = line.mid(6).trimmed();
            status.zombie = state.startsWith('Z') || state.startsWith('X');
            haveState = true;
        } else if (line.startsWith("Uid:")) {
            // "Uid:\treal\teffective\tsaved\tfilesystem"
            status.realUid = line.mid(4).simplified().split(' ').value(0).toUInt(&haveUid);
        }
    }
    status.readable = haveState && haveUid;
    return status;
}

struct Image {
    QString name;
    bool fromComm = false;

    bool matches(const QString& wanted) const
    {
        if (name == wanted)
            return true;
        // A comm name is the program name cut to 15 characters.
        return fromComm && name.size() == kCommLength && wanted.startsWith(name);
    }
};

Image imageOf(const QString& procDir)
{
    QString target = QFile::symLinkTarget(procDir + QLatin1String("/exe"));
    if (!target.isEmpty()) {
        const QLatin1String deleted(" (deleted)");
        if (target.endsWith(deleted))
            target.chop(deleted.size());
        return {QFileInfo(target).fileName(), false};
    }
    // No readable link (a kernel thread, a process whose memory is gone): its comm.
    QFile comm(procDir + QLatin1String("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return {QString::fromLocal8Bit(comm.readAll()).trimmed(), true};
}

class LinuxProcessControl : public ProcessControl {
public:
    QList<qint64> find(const QString& imageName) override
    {
        const QString wanted = programFileName(imageName);
        QList<qint64> pids;
        if (wanted.isEmpty())
            return pids;
        const qint64 self = ::getpid();
        const uint user = ::getuid();
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            bool isPid = false;
            const qint64 pid = entry.toLongLong(&isPid);
            if (!isPid || pid == self)
                continue;
            const QString procDir = QLatin1String("/proc/") + entry;
            const ProcessStatus status = readStatus(procDir);
            if (!status.readable || status.zombie || status.realUid != user)
                continue;
            if (imageOf(procDir).matches(wanted))
                pids.append(pid);
        }
        return pids;
    }

    bool kill(const QString& imageName, int waitMs) override
    {
        const QList<qint64> pids = find(imageName);
        for (qint64 pid : pids)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        if (pids.isEmpty())
            return true;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (find(imageName).isEmpty())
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

void ProcessControl::setInstance(ProcessControl* replacement)
{
    g_replacement = replacement;
}

} // namespace platform
