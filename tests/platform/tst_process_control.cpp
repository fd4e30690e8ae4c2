// Processes by image name: real copies of a helper program under a name of
// their own, so the tests never touch anybody else's processes.

#include "ChildPrograms.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
// Processes to find and kill are forked here, one of them as another user.
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Serves as both user and group id in spawn().
constexpr uid_t kNobody = 65534;

// Gives the one-letter state, or an empty array once the process is gone. The name in parentheses
// may itself contain spaces or ")", hence the search from the end: in "12 (a) b) S 1" the last ")"
// is followed by a space and then the S.
QByteArray processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // "pid (comm) S ...": the state follows the last ")".
    return line.mid(line.lastIndexOf(')') + 2, 1);
}

// Starts `program` with the arguments by fork and exec, not reaped by Qt.
pid_t spawn(const QString& program, const QList<QByteArray>& arguments, uid_t user = ::getuid())
{
    // Encoded before the fork, so parent and child each have the bytes that argv points into.
    const QByteArray path = QFile::encodeName(program);
    // The caller gets -1 if the fork fails. Otherwise it owns the child and must collect it with
    // waitpid, or the child stays a zombie after its end.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user is no longer root, changing the group is not
        // permitted. If either step fails the child exits rather than run the program as the wrong
        // user.
        if (user != ::getuid() && (::setgid(user) != 0 || ::setuid(user) != 0))
            ::_exit(126);
        // execv wants the program as the first entry and a null pointer as the last. It returns
        // only on failure, and _exit then ends the child without running the exit handlers copied
        // from the test process.
        QVector<char*> argv;
        argv.append(const_cast<char*>(path.constData()));
        for (const QByteArray& argument : arguments)
            argv.append(const_cast<char*>(argument.constData()));
        argv.append(nullptr);
        ::execv(path.constData(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// False between fork and exec, when the link still names the test binary, so it can be polled
// until the helper has really started.
bool runsProgram(qint64 pid, const QString& program)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == program;
}

// Lets two lists be compared as sets, since the order in which find() meets the processes is of no
// interest.
QList<qint64> sorted(QList<qint64> pids)
{
    std::sort(pids.begin(), pids.end());
    return pids;
}

} // namespace

// The cases share one copy of the helper under a name unique to this run, so finding and killing
// by name meets just the processes started here.
class tst_ProcessControl : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_name;     // this run's own image name
    QString m_program;  // the helper under that name

    // Waits for the helper's "ready" line. By then the exec is over and the process carries the
    // helper's name, so a find() right after it cannot come too early.
    void startSleeper(QProcess& process)
    {
        process.start(m_program, {QStringLiteral("sleep"), QStringLiteral("30")});
        QVERIFY(process.waitForReadyRead(5000));
        QCOMPARE(process.readLine().trimmed(), QByteArray("ready"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Readable for another user too (the other-user case starts it as nobody).
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // The process id makes the name unique. Linux cuts a process's comm name to 15 characters;
        // 8 letters and at most 7 digits fit without being cut.
        m_name = QStringLiteral("kbhelper%1").arg(QCoreApplication::applicationPid());
        m_program = childprograms::copyProgram(QStringLiteral(PLATFORM_HELPER), m_dir.path(), m_name);
        QVERIFY(!m_program.isEmpty());
    }

    void findsAndKillsByImageName()
    {
        platform::ProcessControl& processes = platform::ProcessControl::instance();
        QVERIFY(processes.find(m_name).isEmpty());
        QVERIFY(!processes.isRunning(m_name));

        QProcess first;
        QProcess second;
        startSleeper(first);
        startSleeper(second);
        const QList<qint64> expected = sorted({first.processId(), second.processId()});
        QCOMPARE(sorted(processes.find(m_name)), expected);
        // The ".exe" ending is dropped before matching, so names in the Windows form find the same
        // processes.
        QCOMPARE(sorted(processes.find(m_name + QStringLiteral(".exe"))), expected);
        QVERIFY(processes.isRunning(m_name));

        QVERIFY(processes.kill(m_name + QStringLiteral(".exe"), 3000));
        // Checked before Qt is made to collect the two children. Even if they are still zombies at
        // this point, find() must not list them.
        QVERIFY(processes.find(m_name).isEmpty());
        QVERIFY(first.waitForFinished(3000));
        QVERIFY(second.waitForFinished(3000));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        // After a crash exit QProcess on Unix gives the signal number as the exit code, which
        // shows that the process was killed outright and not asked to end.
        QCOMPARE(first.exitCode(), int(SIGKILL));
    }

    // The same image in two folders: a folder narrows finding and killing to
    // the copy whose program file lies in it, also when named through a link.
    void folderNarrowsToOneCopy()
    {
        QTemporaryDir other;
        const QString otherProgram = childprograms::copyProgram(QStringLiteral(PLATFORM_HELPER), other.path(), m_name);
        QVERIFY(!otherProgram.isEmpty());
        // The link sits in the second folder but points to the first. Matching has to follow it;
        // going by where the link lies would pick the wrong copy.
        const QString link = other.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(m_dir.path(), link));
        QProcess mine;
        startSleeper(mine);
        QProcess theirs;
        // Started by hand because startSleeper() runs m_program, the copy in the first folder.
        theirs.start(otherProgram, {QStringLiteral("sleep"), QStringLiteral("30")});
        QVERIFY(theirs.waitForReadyRead(5000));

        platform::ProcessControl& processes = platform::ProcessControl::instance();
        QCOMPARE(sorted(processes.find(m_name)), sorted({mine.processId(), theirs.processId()}));
        QCOMPARE(processes.find(m_name, m_dir.path()), QList<qint64>{mine.processId()});
        QCOMPARE(processes.find(m_name, link), QList<qint64>{mine.processId()});
        // A folder that does not exist matches nothing; it must not be treated as if no folder had
        // been given.
        QVERIFY(processes.find(m_name, other.filePath(QStringLiteral("missing"))).isEmpty());

        QVERIFY(processes.kill(m_name, 3000, link));
        QVERIFY(mine.waitForFinished(3000));
        QVERIFY(!childprograms::isZombieOrGone(theirs.processId()));
        // The kill was narrowed to the first folder, so the copy in the other one must still be
        // running and be the only one found.
        QCOMPARE(processes.find(m_name), QList<qint64>{theirs.processId()});
        theirs.kill();
        QVERIFY(theirs.waitForFinished(3000));
    }

    void killOfNothingSucceedsAtOnce()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(platform::ProcessControl::instance().kill(m_name + QStringLiteral("-none"), 3000));
        // Well below the 3000 ms limit: with no match, kill() returns true without waiting the
        // limit out.
        QVERIFY(clock.elapsed() < 1000);
    }

    void neverFindsTheCallingProcess()
    {
        const QString ownImage = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        // Checks for this process id alone, as another run of the same test may rightly be in the
        // list.
        QVERIFY(!platform::ProcessControl::instance().find(ownImage).contains(QCoreApplication::applicationPid()));
    }

    void skipsZombies()
    {
        // Uses spawn() because QProcess would collect the ended child and no zombie would be left
        // to look at.
        const pid_t pid = spawn(m_program, {"exit"});
        QVERIFY(pid > 0);
        // Not reaped: the ended helper stays a zombie with its comm name.
        QTRY_COMPARE_WITH_TIMEOUT(processState(pid), QByteArray("Z"), 5000);
        QVERIFY(!platform::ProcessControl::instance().find(m_name).contains(pid));
        int status = 0;
        // Collects the zombie, which otherwise would last until the test program ends.
        QCOMPARE(::waitpid(pid, &status, 0), pid);
    }

    void leavesOtherUsersProcessesAlone()
    {
        // Only root may switch the child to another user id.
        if (::getuid() != 0)
            QSKIP("starting a process as another user needs root");
        const pid_t foreign = spawn(m_program, {"sleep", "30"}, kNobody);
        QVERIFY(foreign > 0);
        // Waits until the exec has happened. Before that the child still runs the test binary, and
        // its absence from find() would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(runsProgram(foreign, m_program), 5000);
        QProcess own;
        startSleeper(own);

        platform::ProcessControl& processes = platform::ProcessControl::instance();
        QCOMPARE(processes.find(m_name), QList<qint64>{own.processId()});
        // Succeeds although a process of that name goes on running: those of other users do not
        // count as left over.
        QVERIFY(processes.kill(m_name, 3000));
        QVERIFY(own.waitForFinished(3000));
        QCOMPARE(processState(foreign), QByteArray("S"));  // still sleeping
        QVERIFY(processes.find(m_name).isEmpty());

        ::kill(foreign, SIGKILL);
        int status = 0;
        // This child is unknown to QProcess, so it is killed and collected by hand.
        QCOMPARE(::waitpid(foreign, &status, 0), foreign);
    }
};

QTEST_GUILESS_MAIN(tst_ProcessControl)
#include "tst_process_control.moc"
