// Program files, module names, debugger output, the file version, the
// crash report body, and the rule for addresses from outside.

#include "OutsideAddress.h"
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

// Supplies an address inside this binary for moduleFileNameOf; it is never called, so its result
// has no meaning.
int functionInThisProgram()
{
    return 42;
}

} // namespace

class tst_PlatformBasics : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this first and then calls the case of the same name once per row. The rows fix
    // that the suffix is matched in either case and that any other suffix is kept.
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
        // The answer is a bare file name without its folder. The two library names below are the
        // sonames of Qt 5 and glibc on Linux, so they change with a new major version.
        QCOMPARE(platform::moduleFileNameOf(reinterpret_cast<const void*>(&functionInThisProgram)),
                 QStringLiteral("tst_platform_basics"));
        QCOMPARE(platform::moduleFileNameOf(reinterpret_cast<const void*>(&qVersion)), QStringLiteral("libQt5Core.so.5"));
        QCOMPARE(platform::moduleFileNameOf(reinterpret_cast<const void*>(&::close)), QStringLiteral("libc.so.6"));
    }

    // Descriptor 2 is pointed at a pipe for the length of one call, then put back before anything
    // is compared, so that Qt Test's own messages do not end up in the pipe.
    void debugOutputWritesUtf8ToStandardError()
    {
        int pipeEnds[2];
        QCOMPARE(::pipe(pipeEnds), 0);
        // Keeps the real standard error alive under another number, since dup2 closes whatever
        // descriptor 2 held.
        const int savedStderr = ::dup(STDERR_FILENO);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        platform::debugOutput(QStringLiteral("crash note: 崩溃 é\n"));
        ::dup2(savedStderr, STDERR_FILENO);
        ::close(savedStderr);
        ::close(pipeEnds[1]);
        QByteArray got(256, '\0');
        // By now both copies of the write end are closed, one by the dup2 that restored standard
        // error and one by close(). If nothing was written, the read therefore returns 0 instead
        // of waiting forever. The 22-byte message fits the buffer.
        const ssize_t length = ::read(pipeEnds[0], got.data(), static_cast<size_t>(got.size()));
        ::close(pipeEnds[0]);
        // A failed read gives -1; clamped to 0 it yields an empty array, which the comparison then
        // reports.
        got.resize(static_cast<int>(qMax<ssize_t>(length, 0)));
        QCOMPARE(got, QStringLiteral("crash note: 崩溃 é\n").toUtf8());
    }

    // The target is a keyword for "closed", "pipe", "file" and "terminal", and otherwise a path
    // that the case opens as it stands.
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

    // Makes descriptor 2 the kind of target the row names, asks once, and restores it. Both fd and
    // otherEnd stay -1 where nothing was opened, which the closing loop relies on.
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
            // The read end stays open during the question, so this pipe does have a reader.
            otherEnd = ends[0];
        } else if (target == "file") {
            QVERIFY(file.open());
            // The temporary file closes its own handle, so the loop below gets a duplicate to
            // close.
            fd = ::dup(file.handle());
        } else if (target == "terminal") {
            // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
            // process.
            fd = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (fd < 0)
                QSKIP("no pseudo-terminal here");
            // The terminal side can be opened only after the master has been granted and unlocked.
            QVERIFY(::grantpt(fd) == 0 && ::unlockpt(fd) == 0);
            // The master moves to otherEnd and stays open, while fd becomes the terminal side that
            // a program would write to.
            otherEnd = fd;
            fd = ::open(::ptsname(otherEnd), O_WRONLY | O_NOCTTY);
        } else if (target != "closed") {
            fd = ::open(QFile::encodeName(target).constData(), O_WRONLY);
        }
        // Checked while standard error is still the real one, so a failure to open the target can
        // be reported.
        QVERIFY(target == "closed" || fd >= 0);

        const int saved = ::dup(STDERR_FILENO);
        // In the "closed" row fd is still -1, and descriptor 2 is really closed for the question.
        if (fd >= 0)
            ::dup2(fd, STDERR_FILENO);
        else
            ::close(STDERR_FILENO);
        // Stored and compared at the very end: a failing QCOMPARE here would return with standard
        // error still redirected and both descriptors open.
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
        // The expected version comes from the build as text. Parts it lacks count as 0, so "1.2"
        // would be compared as 1, 2, 0, 0.
        const QStringList expected = QStringLiteral(EXPECTED_FILE_VERSION).split(QLatin1Char('.'));
        const std::array<int, 4> version = platform::fileVersion();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(version[static_cast<size_t>(i)], expected.value(i, QStringLiteral("0")).toInt());
    }

    void noDebuggerUnderTheTestRunner()
    {
        QVERIFY(!platform::debuggerAttached());
    }

    // No crash takes place: the fields are filled by hand and the report is written from normal
    // code. The backtrace is therefore that of this call, which is why a frame of this program
    // must show up in it.
    void crashReportHoldsSignalAddressThreadBacktraceAndMaps()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        platform::CrashInfo info;
        info.signalNumber = SIGSEGV;
        info.faultAddress = reinterpret_cast<const void*>(0x1234);
        info.threadId = 4242;
        QVERIFY(platform::writeCrashReport(file.handle(), info));
        // The report was written through the raw descriptor, which leaves the file position at its
        // end; without the rewind readAll() would return nothing.
        file.seek(0);
        const QByteArray report = file.readAll();
        // Checking with startsWith fixes the order of the first lines as well as their text.
        // SIGSEGV is 11 on Linux.
        QVERIFY(report.startsWith("Signal: 11 (SIGSEGV)\nAddress: 0x1234\nProcess: "));
        QVERIFY(report.contains("\nThread: 4242\n"));
        QVERIFY(report.contains("\nProgram: " + QFile::encodeName(QCoreApplication::applicationFilePath()) + "\n"));
        QVERIFY(report.contains("\nBacktrace:\n"));
        QVERIFY(report.contains("tst_platform_basics("));  // a frame of this program
        const int maps = report.indexOf("\nMemory map (/proc/self/maps):\n");
        QVERIFY(maps > 0);
        // The search starts at the heading, so a Qt frame in the backtrace above does not count as
        // a line of the memory map. A missing name gives -1 and fails too.
        QVERIFY(report.indexOf("libQt5Core.so.5", maps) > maps);
    }

    void crashReportToAClosedDescriptorFails()
    {
        platform::CrashInfo info;
        info.signalNumber = SIGABRT;
        QVERIFY(!platform::writeCrashReport(-1, info));
    }

    // What each program does with an address from outside follows from this
    // one judgement: pages, pictures and videos take "web", streams "web" or
    // "stream"; everything else is refused by all of them.
    void outsideAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("kind"); // "web", "stream" or "" (refused)
        QTest::newRow("http") << "http://127.0.0.1/a.jpg" << "web";
        QTest::newRow("https") << "https://127.0.0.1/a.jpg" << "web";
        // Schemes are compared without regard to ASCII case, here and in the stream rows below.
        QTest::newRow("HTTP") << "HTTP://127.0.0.1/a.jpg" << "web";
        QTest::newRow("HtTpS") << "HtTpS://127.0.0.1/a.jpg" << "web";
        QTest::newRow("rtmp") << "rtmp://127.0.0.1/live/a" << "stream";
        QTest::newRow("rtmps") << "rtmps://127.0.0.1/live/a" << "stream";
        QTest::newRow("RTMP") << "RTMP://127.0.0.1/live/a" << "stream";
        QTest::newRow("Rtmps") << "Rtmps://127.0.0.1/live/a" << "stream";
        // White space in front is not trimmed away; it makes the address a refused one, even when
        // a valid scheme follows.
        QTest::newRow("leading space") << " http://127.0.0.1/a" << "";
        QTest::newRow("leading tab") << "\thttp://127.0.0.1/a" << "";
        QTest::newRow("leading line feed") << "\nrtmp://127.0.0.1/live/a" << "";
        QTest::newRow("space before the colon") << "http ://127.0.0.1/a" << "";
        QTest::newRow("no slashes") << "http:127.0.0.1/a" << "";
        QTest::newRow("one slash") << "http:/127.0.0.1/a" << "";
        QTest::newRow("file") << "file:///etc/hostname" << "";
        QTest::newRow("FILE") << "FILE:///etc/hostname" << "";
        // Just the start decides: a web address further along in the text does not help.
        QTest::newRow("file naming a web address") << "file:///tmp/x?u=http://127.0.0.1/" << "";
        QTest::newRow("data") << "data:text/html,<b>x</b>" << "";
        QTest::newRow("fd") << "fd://0" << "";
        QTest::newRow("udp") << "udp://127.0.0.1:5000" << "";
        QTest::newRow("tcp") << "tcp://127.0.0.1:5000" << "";
        QTest::newRow("rtsp") << "rtsp://127.0.0.1/a" << "";
        QTest::newRow("ftp") << "ftp://127.0.0.1/a" << "";
        QTest::newRow("ws") << "ws://127.0.0.1/a" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("JavaScript with slashes") << "JavaScript://%0aalert(1)" << "";
        QTest::newRow("qrc") << "qrc:/roomparts/msghtml/a.png" << "";
        QTest::newRow("about") << "about:blank" << "";
        QTest::newRow("scheme-relative") << "//127.0.0.1/a" << "";
        QTest::newRow("relative") << "live/a.flv" << "";
        QTest::newRow("Windows path") << "C:\\temp\\a.jpg" << "";
        QTest::newRow("an option") << "-platform" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only the separator") << "://127.0.0.1/a" << "";
        // The scheme must match as a whole, so neither a longer name nor one that merely ends in
        // "http" passes.
        QTest::newRow("a longer name") << "httpx://127.0.0.1/a" << "";
        QTest::newRow("a name ending in http") << "xhttp://127.0.0.1/a" << "";
        // Letters that fold to "s" or "k" under Unicode's rules are no ASCII letters.
        QTest::newRow("long s") << QStringLiteral("http\u017f://127.0.0.1/a") << "";
        // These look like "http" but lie outside ASCII, so the scheme does not match.
        QTest::newRow("full-width letters") << QStringLiteral("\uff48\uff54\uff54\uff50://127.0.0.1/a") << "";
    }

    void outsideAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, kind);
        QCOMPARE(outsideaddress::isWebAddress(address), kind == QLatin1String("web"));
        // A web address counts as a stream address too, so any row with a kind expects true here.
        // For "rtmp" the pair is false and true, for "http" true and true, for a refused address
        // false and false.
        QCOMPARE(outsideaddress::isStreamAddress(address), !kind.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_PlatformBasics)
#include "tst_platform_basics.moc"
