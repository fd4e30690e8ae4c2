// Program files, module names, debugger output, the file version and the
// crash report body.

#include "Platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtTest>

#include <csignal>
// Standard error is redirected into a pipe to read the debugger output.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

int functionInThisProgram()
{
    return 42;
}

} // namespace

class tst_PlatformBasics : public QObject {
    Q_OBJECT

private slots:
    void programFileNameDropsTheExeSuffix_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "Pagora" << "Pagora";
        QTest::newRow("exe") << "Pagora.exe" << "Pagora";
        QTest::newRow("upper-case exe") << "Updater.EXE" << "Updater";
        QTest::newRow("other suffix stays") << "libfoo.so" << "libfoo.so";
    }
    void programFileNameDropsTheExeSuffix()
    {
        QFETCH(QString, program);
        QFETCH(QString, file);
        QCOMPARE(platform::programFileName(program), file);
    }

    void currentProgramPathIsThisTest()
    {
        QCOMPARE(platform::currentProgramPath(), QCoreApplication::applicationFilePath());
        QVERIFY(QFileInfo(platform::currentProgramPath()).isAbsolute());
    }

    void moduleFileNameOfFindsTheBinaryOfAnAddress()
    {
        QCOMPARE(platform::moduleFileNameOf(reinterpret_cast<const void*>(&functionInThisProgram)),
                 QStringLiteral("tst_platform_basics"));
        QCOMPARE(platform::moduleFileNameOf(reinterpret_cast<const void*>(&qVersion)), QStringLiteral("libQt5Core.so.5"));
        QCOMPARE(platform::moduleFileNameOf(reinterpret_cast<const void*>(&::close)), QStringLiteral("libc.so.6"));
    }

    void debugOutputWritesUtf8ToStandardError()
    {
        int pipeEnds[2];
        QCOMPARE(::pipe(pipeEnds), 0);
        const int savedStderr = ::dup(STDERR_FILENO);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        platform::debugOutput(QStringLiteral("crash note: 崩溃 é\n"));
        ::dup2(savedStderr, STDERR_FILENO);
        ::close(savedStderr);
        ::close(pipeEnds[1]);
        QByteArray got(256, '\0');
        const ssize_t length = ::read(pipeEnds[0], got.data(), static_cast<size_t>(got.size()));
        ::close(pipeEnds[0]);
        got.resize(static_cast<int>(qMax<ssize_t>(length, 0)));
        QCOMPARE(got, QStringLiteral("crash note: 崩溃 é\n").toUtf8());
    }

    void debugOutputDiscardedOnlyWithoutAReader_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("discarded");
        QTest::newRow("closed") << "closed" << true;
        QTest::newRow("null device") << "/dev/null" << true;
        QTest::newRow("pipe") << "pipe" << false;
        QTest::newRow("file") << "file" << false;
        QTest::newRow("terminal") << "terminal" << false;
        // Another character device is someone's output, not the null device.
        QTest::newRow("/dev/zero") << "/dev/zero" << false;
    }

    void debugOutputDiscardedOnlyWithoutAReader()
    {
        QFETCH(QString, target);
        QFETCH(bool, discarded);
        int fd = -1;
        int otherEnd = -1;
        QTemporaryFile file;
        if (target == "pipe") {
            int ends[2];
            QCOMPARE(::pipe(ends), 0);
            fd = ends[1];
            otherEnd = ends[0];
        } else if (target == "file") {
            QVERIFY(file.open());
            fd = ::dup(file.handle());
        } else if (target == "terminal") {
            fd = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (fd < 0)
                QSKIP("no pseudo-terminal here");
            QVERIFY(::grantpt(fd) == 0 && ::unlockpt(fd) == 0);
            otherEnd = fd;
            fd = ::open(::ptsname(otherEnd), O_WRONLY | O_NOCTTY);
        } else if (target != "closed") {
            fd = ::open(QFile::encodeName(target).constData(), O_WRONLY);
        }
        QVERIFY(target == "closed" || fd >= 0);

        const int saved = ::dup(STDERR_FILENO);
        if (fd >= 0)
            ::dup2(fd, STDERR_FILENO);
        else
            ::close(STDERR_FILENO);
        const bool got = platform::debugOutputDiscarded();
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        for (int end : {fd, otherEnd})
            if (end >= 0)
                ::close(end);
        QCOMPARE(got, discarded);
    }

    void fileVersionIsTheProjectVersion()
    {
        const QStringList expected = QStringLiteral(EXPECTED_FILE_VERSION).split(QLatin1Char('.'));
        const std::array<int, 4> version = platform::fileVersion();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(version[static_cast<size_t>(i)], expected.value(i, QStringLiteral("0")).toInt());
    }

    void noDebuggerUnderTheTestRunner()
    {
        QVERIFY(!platform::debuggerAttached());
    }

    void crashReportHoldsSignalAddressThreadBacktraceAndMaps()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        platform::CrashInfo info;
        info.signalNumber = SIGSEGV;
        info.faultAddress = reinterpret_cast<const void*>(0x1234);
        info.threadId = 4242;
        QVERIFY(platform::writeCrashReport(file.handle(), info));
        file.seek(0);
        const QByteArray report = file.readAll();
        QVERIFY(report.startsWith("Signal: 11 (SIGSEGV)\nAddress: 0x1234\nProcess: "));
        QVERIFY(report.contains("\nThread: 4242\n"));
        QVERIFY(report.contains("\nProgram: " + QFile::encodeName(QCoreApplication::applicationFilePath()) + "\n"));
        QVERIFY(report.contains("\nBacktrace:\n"));
        QVERIFY(report.contains("tst_platform_basics("));  // a frame of this program
        const int maps = report.indexOf("\nMemory map (/proc/self/maps):\n");
        QVERIFY(maps > 0);
        QVERIFY(report.indexOf("libQt5Core.so.5", maps) > maps);
    }

    void crashReportToAClosedDescriptorFails()
    {
        platform::CrashInfo info;
        info.signalNumber = SIGABRT;
        QVERIFY(!platform::writeCrashReport(-1, info));
    }
};

QTEST_GUILESS_MAIN(tst_PlatformBasics)
#include "tst_platform_basics.moc"
