// The crash guard: dump names, formatWString, and real crashing processes in a
// temporary application folder with a real Wardel beside them.

#include "ChildPrograms.h"
#include "Dump/CrashDump.h"
#include "Dump/DaemonRecord.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
// Crashes run in forked children, with core files off and a tracer attached
// where a test needs one.
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The clock of the dump names: 2026-12-17 08:05:09, one second later from the
// given call on.
int g_clockCalls = 0;
// The number of the clock call from which the second is 10 instead of 9. The value 1000 lies far
// beyond the calls a test makes, so time stands still unless a test lowers it.
int g_secondTickAtCall = 1000;

// createDumpFile() takes a plain function as its clock, so the state lives in the two globals, and
// tests that depend on it reset both first.
std::tm fixedClock()
{
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 11 appears as "12" in the names.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 17;
    t.tm_hour = 8;
    t.tm_min = 5;
    // The count is raised before the comparison. With a threshold of 2, the first call gives
    // second 9 and the second call gives 10.
    t.tm_sec = ++g_clockCalls >= g_secondTickAtCall ? 10 : 9;
    return t;
}

// The result is an empty string if the folder is missing or nothing matches. readBytes() turns
// that into empty bytes, so a log can be polled before it exists.
QString firstFileIn(const QString& folder, const QString& pattern)
{
    const QStringList files = QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
}

QByteArray readBytes(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The client's log files are UTF-16LE.
QString readUtf16Le(const QString& path)
{
    const QByteArray bytes = readBytes(path);
    // Two bytes make one character, so an odd last byte, as in a half-written file, is left out.
    return QString::fromUtf16(reinterpret_cast<const ushort*>(bytes.constData()), bytes.size() / 2);
}

// A temporary application folder with the crash child (under an image name
// of its own, which its Wardel watches), Wardel and a companion "Pagora".
struct AppFolder {
    // The folder is declared first because the constructor copies into it, and it is destroyed
    // last, after the destructor's body has ended any Wardel still running from it.
    QTemporaryDir dir;
    QString client;
    QString wardel;
    QString pagora;

    AppFolder()
    {
        // The process id makes the image name differ between test runs. Wardel is told to watch
        // this name, so it cannot mistake another run's client for its own.
        client = childprograms::copyProgram(QStringLiteral(CRASH_CHILD), dir.path(),
                                            QStringLiteral("Kobalu%1").arg(QCoreApplication::applicationPid()));
        wardel = childprograms::copyProgram(QStringLiteral(WARDEL), dir.path(), QStringLiteral("Wardel"));
        pagora = childprograms::copyProgram(QStringLiteral(PLATFORM_HELPER), dir.path(), QStringLiteral("Pagora"));
    }

    // A Wardel still running after a failed check must not take the next test's place.
    ~AppFolder()
    {
        // Processes are looked up by the full path of the copy, so a Wardel from another folder is
        // left alone.
        for (qint64 pid : childprograms::pidsOfExecutable(wardel))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

    // A constructor cannot use QVERIFY, so failed copies show up here as empty paths, and tests
    // check this before they start anything.
    bool ready() const { return dir.isValid() && !client.isEmpty() && !wardel.isEmpty() && !pagora.isEmpty(); }
    QString path(const QString& relative) const { return dir.filePath(relative); }
    QString dump() const { return firstFileIn(path(QStringLiteral("dumpFile")), QStringLiteral("*.dmp")); }
    QString netLog() const { return firstFileIn(path(QStringLiteral("LogFile/NetRequest")), QStringLiteral("*.log")); }
    QString wardelLog() const
    {
        return QString::fromUtf8(readBytes(firstFileIn(path(QStringLiteral("LogFile/Wardel")), QStringLiteral("*.log"))));
    }
    // This also holds before Wardel has started, so crashAndCheck() first waits for its closing
    // log line.
    bool wardelEnded() const { return childprograms::pidsOfExecutable(wardel).isEmpty(); }
};

bool segmentExists(const char* key)
{
    // The object detaches when the function returns, so looking does not keep the segment in use.
    QSharedMemory segment(QString::fromLatin1(key));
    return segment.attach(QSharedMemory::ReadOnly);
}

} // namespace

// Each crash test runs crash_child in an AppFolder and judges the run by what it leaves: dump,
// logs, output and shared memory. crashAndCheck() follows the chain from the ended companion over
// the dump and the client's log to the record that Wardel reads; the two crash modes differ just
// in the notice they expect.
class tst_CrashDump : public QObject {
    Q_OBJECT

private:
    void startCompanion(const AppFolder& app, QProcess& pagora)
    {
        pagora.start(app.pagora, {QStringLiteral("sleep"), QStringLiteral("30")});
        // The helper's first output shows that it is really running; otherwise the client could
        // look for companions before there was one.
        QVERIFY(pagora.waitForReadyRead(5000));
    }

    // Runs the crash child and checks what every crash leaves behind.
    void crashAndCheck(const QString& mode, bool noticeExpected)
    {
        AppFolder app;
        QVERIFY(app.ready());
        QProcess pagora;
        startCompanion(app, pagora);

        QProcess client;
        client.start(app.client, {mode});
        QVERIFY(client.waitForFinished(20000));
        QCOMPARE(client.exitStatus(), QProcess::CrashExit);
        // After a CrashExit on Unix, QProcess gives the signal number as the exit code. The same
        // holds for the companion's SIGKILL below.
        QCOMPARE(client.exitCode(), int(SIGSEGV));

        // The companion was ended first.
        QVERIFY(pagora.waitForFinished(5000));
        QCOMPARE(pagora.exitCode(), int(SIGKILL));

        // The dump: "<yyyy>_<MM>_<dd>_<hh>_<mm>_<ss>_<n>.dmp" with the report.
        const QString dump = app.dump();
        QVERIFY(!dump.isEmpty());
        // The year is followed by five groups of two digits and the counter, as in
        // 2026_12_17_08_05_09_0.dmp. The folder is new, so the counter has to be 0.
        QVERIFY(QRegularExpression(QStringLiteral("/dumpFile/\\d{4}(_\\d\\d){5}_0\\.dmp$")).match(dump).hasMatch());
        const QByteArray report = readBytes(dump);
        // The child writes through a null pointer, hence the address 0x0.
        QVERIFY(report.startsWith("Signal: 11 (SIGSEGV)\nAddress: 0x0\n"));
        QVERIFY(report.contains("\nBacktrace:\n"));
        QVERIFY(report.contains("\nMemory map (/proc/self/maps):\n"));
        QVERIFY(report.contains(QFile::encodeName(app.client)));

        // The log line, with the notice.
        const QString netLog = app.netLog();
        QVERIFY(!netLog.isEmpty());
        const QString log = readUtf16Le(netLog);
        // The backslash stands directly before the absolute path, so the text reads "\/..." at
        // that place. The log check expects the whole notice in square brackets, including its
        // final line feed.
        const QString notice = QStringLiteral("Process has crashed.\nMinidump was saved to: \n\\") + dump + QLatin1Char('\n');
        QVERIFY2(log.contains(QStringLiteral("CrashDump::UnhandledExceptionFilter")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("crashdump:")));
        QVERIFY(log.contains(QLatin1Char('[') + notice + QLatin1Char(']')));

        // The debugger output: the notice and the record's paths.
        const QByteArray errors = client.readAllStandardError();
        QVERIFY(errors.contains(notice.toUtf8()));
        QVERIFY(errors.contains("path: " + QFile::encodeName(dump)));

        // The notice hook: last, and only for a crash on the GUI thread.
        const QByteArray output = client.readAllStandardOutput();
        // The hook prints whether the record and the dump exist at the moment it is called. Two
        // ones at the very start of the output therefore prove the order: both were in place
        // before the notice.
        if (noticeExpected)
            QVERIFY2(output.startsWith("notice: record=1 dump=1 text=Process has crashed."), output.constData());
        else
            QVERIFY2(!output.contains("notice:"), output.constData());

        // Wardel read the record, logged its paths, and ended with the client.
        QTRY_VERIFY_WITH_TIMEOUT(app.wardelLog().contains(QStringLiteral(" is gone; Wardel ends")), 10000);
        const QString wardelLog = app.wardelLog();
        // The four paths are the client's log, the dump, and two names next to the program. Those
        // two are plain "Kobalu" and "Kobalu.debug", although the running copy has a number in its
        // name.
        QVERIFY2(wardelLog.contains(QStringLiteral(" record: code 2 (crash), 4 path(s)\n")), qPrintable(wardelLog));
        QVERIFY(wardelLog.contains(QStringLiteral(" path: ") + netLog + QLatin1Char('\n')));
        QVERIFY(wardelLog.contains(QStringLiteral(" path: ") + dump + QLatin1Char('\n')));
        QVERIFY(wardelLog.contains(QStringLiteral(" path: ") + app.path(QStringLiteral("Kobalu")) + QLatin1Char('\n')));
        QVERIFY(wardelLog.contains(QStringLiteral(" path: ") + app.path(QStringLiteral("Kobalu.debug")) + QLatin1Char('\n')));
        // The process may outlive its last log line by a moment, so its end is polled for
        // separately, and shared memory is looked at after that.
        QTRY_VERIFY_WITH_TIMEOUT(app.wardelEnded(), 5000);
        // Read and acknowledged: nothing is left over in shared memory.
        QVERIFY(!segmentExists(daemonrecord::segmentKey()));
        QVERIFY(!segmentExists(daemonrecord::acknowledgementKey()));
    }

private slots:
    void initTestCase()
    {
        const rlimit noCoreFiles{0, 0};  // inherited by the crashing children
        QCOMPARE(::setrlimit(RLIMIT_CORE, &noCoreFiles), 0);
        // The children's segments and Wardel's instance keys stay private to this test.
        childprograms::usePrivateTempDir(QStringLiteral("ipc"));
    }

    void formatWStringFormatsOrGivesTheFormatBack()
    {
        QCOMPARE(formatWString(L"%ls_%04u_%d.dmp", L"/d/", 7u, 3), std::wstring(L"/d/_0007_3.dmp"));
        // The longest result that fits has 259 characters. With one more the function returns the
        // format itself, here "%ls", and not a shortened text.
        const std::wstring fits(259, L'x');
        QCOMPARE(formatWString(L"%ls", fits.c_str()), fits);
        const std::wstring tooLong(260, L'x');
        QCOMPARE(formatWString(L"%ls", tooLong.c_str()), std::wstring(L"%ls"));
        // The cast keeps the low 16 bits: 70000 - 65536 = 4464.
        QCOMPARE(formatWString(L"Minidump was saved failed: %hu.\n", static_cast<unsigned short>(70000)),
                 std::wstring(L"Minidump was saved failed: 4464.\n"));
    }

    void dumpNamesCountUpWithinOneSecond()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path()) + '/';
        g_clockCalls = 0;
        g_secondTickAtCall = 1000;
        // The extra byte is for the terminating zero.
        char path[CrashDump::maxPathLength + 1];
        QStringList names;
        // The clock stands still, so the names differ in the counter alone and run from 0 to 2.
        // Each file gets content, so that a later run opening an earlier file with truncation
        // would be noticed.
        for (int run = 0; run < 3; ++run) {
            const int fd = CrashDump::createDumpFile(folder.constData(), path, sizeof path, fixedClock);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "run", 3), ssize_t(3));
            ::close(fd);
            names.append(QFileInfo(QFile::decodeName(path)).fileName());
        }
        QCOMPARE(names, (QStringList{QStringLiteral("2026_12_17_08_05_09_0.dmp"), QStringLiteral("2026_12_17_08_05_09_1.dmp"),
                                     QStringLiteral("2026_12_17_08_05_09_2.dmp")}));
        // Nobody's dump was truncated.
        for (const QString& name : names)
            QCOMPARE(readBytes(dir.filePath(name)), QByteArray("run"));
    }

    void theTimeIsReadAgainForTheNextCounter()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path()) + '/';
        QFile taken(dir.filePath(QStringLiteral("2026_12_17_08_05_09_0.dmp")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("earlier run");
        taken.close();
        g_clockCalls = 0;
        // The first clock call gives 09 and meets the file already there; the second gives 10
        // while the counter goes to 1, hence "10_1". Reading the time once would give "09_1", and
        // restarting the counter would give "10_0".
        g_secondTickAtCall = 2;
        char path[CrashDump::maxPathLength + 1];
        const int fd = CrashDump::createDumpFile(folder.constData(), path, sizeof path, fixedClock);
        QVERIFY(fd >= 0);
        ::close(fd);
        QCOMPARE(QFileInfo(QFile::decodeName(path)).fileName(), QStringLiteral("2026_12_17_08_05_10_1.dmp"));
        QCOMPARE(readBytes(taken.fileName()), QByteArray("earlier run"));
    }

    void aDumpPathOver259CharactersIsRefused()
    {
        // The folder has 242 characters and a name like 2026_12_17_08_05_09_0.dmp has 25. The sum
        // of 267 is over the limit of 259 but would still fit the buffer of 512.
        const QByteArray folder = "/" + QByteArray(240, 'd') + "/";
        char path[512];
        QCOMPARE(CrashDump::createDumpFile(folder.constData(), path, sizeof path, fixedClock), -1);
    }

    void aCrashLeavesDumpLogLineAndARecordThatWardelLogs()
    {
        crashAndCheck(QStringLiteral("crash"), true);
    }

    void aCrashOnAWorkerThreadShowsNoNotice()
    {
        crashAndCheck(QStringLiteral("crash-thread"), false);
    }

    void aNormalExitRecordReachesWardel()
    {
        AppFolder app;
        QVERIFY(app.ready());
        QProcess client;
        client.start(app.client, {QStringLiteral("exit")});
        QVERIFY(client.waitForFinished(20000));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);
        // A normal end leaves no dump, and its record has code 1 with no paths, in contrast to
        // code 2 with four paths after a crash.
        QVERIFY(app.dump().isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(app.wardelLog().contains(QStringLiteral(" is gone; Wardel ends")), 10000);
        const QString wardelLog = app.wardelLog();
        QVERIFY2(wardelLog.contains(QStringLiteral(" record: code 1 (normal end), 0 path(s)\n")), qPrintable(wardelLog));
        QTRY_VERIFY_WITH_TIMEOUT(app.wardelEnded(), 5000);
        QVERIFY(!segmentExists(daemonrecord::segmentKey()));
    }

    void noDumpWhileADebuggerIsAttached()
    {
        AppFolder app;
        QVERIFY(app.ready());
        // The paths are encoded before the fork, so the child has little left to do but redirect,
        // ask to be traced and replace itself.
        const QByteArray program = QFile::encodeName(app.client);
        const QByteArray errors = QFile::encodeName(app.path(QStringLiteral("stderr.txt")));
        const pid_t child = ::fork();
        if (child == 0) {
            // There is no QProcess to collect the output here, so standard error goes to a file
            // that is read after the child has ended.
            const int fd = ::open(errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, STDERR_FILENO);
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            ::execl(program.constData(), program.constData(), "crash", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        QVERIFY(child > 0);
        // This test is the debugger: it passes every signal on to the child.
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A traced process stops with SIGTRAP when it executes the new program, so the first wait
        // should report a stop. Any other status means that tracing did not take effect.
        if (!WIFSTOPPED(status)) {
            ::waitpid(child, &status, 0);
            QSKIP("ptrace is not permitted here");
        }
        for (;;) {
            // The SIGTRAP belongs to tracing and is swallowed by passing 0. Other signals are
            // handed on, because the child's crash handler would not run if its SIGSEGV were held
            // back here. The loop ends when the child is no longer stopped but gone.
            const int signalNumber = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            ::ptrace(PTRACE_CONT, child, nullptr, signalNumber);
            QCOMPARE(::waitpid(child, &status, 0), child);
            if (!WIFSTOPPED(status))
                break;
        }
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGSEGV);

        QVERIFY(app.dump().isEmpty());
        // The message shows that the handler ran and chose to write no dump, so the missing file
        // is not due to a handler that was never reached.
        QVERIFY(readBytes(app.path(QStringLiteral("stderr.txt"))).contains("IsDebuggerPresent return TRUE.\n"));
        QVERIFY(!readUtf16Le(app.netLog()).contains(QStringLiteral("Process has crashed.")));
        QTRY_VERIFY_WITH_TIMEOUT(app.wardelEnded(), 10000);
        // Without a record Wardel still ends with its client, but it has nothing to log about it.
        QVERIFY(!app.wardelLog().contains(QStringLiteral("record:")));
    }
};

// The tests need a core application for its process id but no GUI, so they run without a display.
QTEST_GUILESS_MAIN(tst_CrashDump)
#include "tst_crash_dump.moc"
