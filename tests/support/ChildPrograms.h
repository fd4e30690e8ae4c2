#pragma once
// Helpers for tests that start real programs: copies under chosen names,
// finding them by their executable, and keeping Qt's System V keys private.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSharedMemory>
#include <QString>
#include <QTest>

// Qt's System V keys are checked directly, as another program would see them.
#include <sys/ipc.h>
#include <sys/shm.h>

namespace childprograms {

// Copies a program into `folder` as `name`, executable by everyone. Returns
// the new path, or an empty text on failure.
inline QString copyProgram(const QString& source, const QString& folder, const QString& name)
{
    const QString target = QDir(folder).filePath(name);
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return {};
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return target;
}

// Pids of the processes (any user's, zombies included) whose executable is `path`.
inline QList<qint64> pidsOfExecutable(const QString& path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry)) == wanted)
            pids.append(pid);
    }
    return pids;
}

// The fields of /proc/<pid>/stat after the program's name: state, parent, ...
inline QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : text.mid(close + 2).split(' ');
}

inline bool isZombieOrGone(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.isEmpty() || fields.first() == "Z";
}

// Live processes of the program at `path`. A process the program forks runs
// its image until it has started the program it was made for (Wardel, a
// helper, a companion): one whose parent runs the same program is such a
// child, not another instance.
inline QList<qint64> livePidsOfExecutable(const QString& path)
{
    const QList<qint64> all = pidsOfExecutable(path);
    QList<qint64> live;
    for (qint64 pid : all) {
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 1 && fields.first() != "Z" && !all.contains(fields.at(1).toLongLong()))
            live << pid;
    }
    return live;
}

// Qt derives the System V keys of QSharedMemory and QSystemSemaphore from
// files in QDir::tempPath(): a private $TMPDIR (inherited by started
// programs) keeps a test's segments apart from every other process's.
inline QString usePrivateTempDir(const QString& name)
{
    const QString dir = QDir::home().filePath(name);
    QDir().mkpath(dir);
    qputenv("TMPDIR", QFile::encodeName(dir));
    return dir;
}

// Processes attached to Qt's System V segment of `key`, -1 when there is none.
inline int segmentAttachCount(const QString& key)
{
    QSharedMemory probe(key);
    const QByteArray keyFile = QFile::encodeName(probe.nativeKey());
    const key_t unixKey = ::ftok(keyFile.constData(), 'Q');
    if (unixKey == -1)
        return -1;
    const int id = ::shmget(unixKey, 0, 0400);
    shmid_ds info {};
    if (id == -1 || ::shmctl(id, IPC_STAT, &info) != 0)
        return -1;
    return int(info.shm_nattch);
}

// The kernel drops a killed process's attachment on a worker thread, possibly
// after the process has been reaped; until then its segment still looks in
// use. Waits until nobody is attached (the segment itself may stay).
inline bool waitUntilSegmentDetached(const QString& key, int timeoutMs = 5000)
{
    return QTest::qWaitFor([&key] { return segmentAttachCount(key) <= 0; }, timeoutMs);
}

} // namespace childprograms
