#include "Utils/Utils.h"
#include "launch/StartExternalProcess.h"
#include "launch/StartVlcExeProcess.h"
#include "log/Logger.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <functional>
#include <memory>

namespace {
struct Record {
    qint64 pid = 0;
    QStringList args;
    QByteArray input;
};
} // namespace

class tst_Launchers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void browserHandOver_data();
    void browserHandOver();
    void secondStartWhileRunning_data();
    void secondStartWhileRunning();
    void deviceCheckGetsOneEmptyArgument();
    void missingProgramLeavesFlagFalse();
    void playerArguments_data();
    void playerArguments();
    void playerMissingReportsClose();
    void launcherTakesChildAlong();

private:
    QList<Record> records(const QString& program) const;
    void hold(const QString& program, bool on);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Launchers::initTestCase()
{
    // Created here and kept for all cases, since the program copies, records, hold files and logs
    // share this directory.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString recorder = QStringLiteral(KOBALU_TEST_BIN_DIR "/launch_recorder");
    QVERIFY2(QFile::exists(recorder), qPrintable(recorder));
    for (const char* name : {"Pagora", "Perivo", "Cinaro"}) {
        const QString target = m_dir->filePath(QLatin1String(name));
        // These must be real copies: the recorder takes its name and directory from
        // /proc/self/exe, which would resolve a symbolic link back to the original binary.
        QVERIFY(QFile::copy(recorder, target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Utils::setAppDirOverride(m_dir->path());
    setLogBaseDir(m_dir->path());
}

void tst_Launchers::init()
{
    QDir dir(m_dir->path());
    for (const QString& f : dir.entryList({"*.rec", "*.hold"}, QDir::Files))
        dir.remove(f);
}

void tst_Launchers::cleanup()
{
    // Removing the hold files also releases children that a failed case left waiting; the recorder
    // looks for its file every 10 ms.
    init();
    // The process-wide launcher must be idle before the next case.
    QTRY_VERIFY_WITH_TIMEOUT(!StartExternalProcessEx::instance()->isRunning(), 10000);
}

QList<Record> tst_Launchers::records(const QString& program) const
{
    QList<Record> out;
    QDir dir(m_dir->path());
    // Only .rec files match. The recorder writes to .tmp and renames when done, so a half-written
    // record is not picked up.
    for (const QString& f : dir.entryList({program + "-*.rec"}, QDir::Files)) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        Record r;
        // The pid sits between the dash and the four-character suffix: "Pagora-123.rec" loses
        // "Pagora-" and then ".rec", leaving 123.
        r.pid = f.mid(program.size() + 1).chopped(4).toLongLong();
        const QByteArray all = file.readAll();
        // The recorder writes standard input last, so everything behind this marker is input,
        // newlines included, and argument lines are looked for only ahead of it.
        const int inputAt = all.indexOf("stdin=");
        r.input = all.mid(inputAt + 6);
        for (const QByteArray& line : all.left(inputAt).split('\n'))
            if (line.startsWith("arg="))
                r.args << QString::fromUtf8(line.mid(4));
        out << r;
    }
    return out;
}

void tst_Launchers::hold(const QString& program, bool on)
{
    // The recorder checks for this file only after its record is in place, so a held child can
    // already be seen through records(). It gives up waiting after 6000 checks of 10 ms, about a
    // minute.
    const QString path = m_dir->filePath(program + ".hold");
    if (on) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        QFile::remove(path);
    }
}

using StartFn = std::function<void(const QString& user, const QString& credential, const QString& url,
                                   const QString& program)>;
using RunningFn = std::function<bool()>;
// QFETCH and addColumn keep values in a QVariant, which needs these function types registered as
// metatypes.
Q_DECLARE_METATYPE(StartFn)
Q_DECLARE_METATYPE(RunningFn)

// Both launchers of the browser behave the same towards it.
static void addLauncherRows(StartExternalProcess* page)
{
    QTest::addColumn<StartFn>("start");
    QTest::addColumn<RunningFn>("running");
    QTest::newRow("page launcher")
        << StartFn([page](const QString& u, const QString& c, const QString& url, const QString& p) {
               page->start(u, c, url, p);
           })
        << RunningFn([page] { return page->isRunning(); });
    QTest::newRow("process-wide launcher")
        << StartFn([](const QString& u, const QString& c, const QString& url, const QString& p) {
               // This launcher takes program and address first, the page launcher user and
               // credential first; the wrapper gives both rows one argument order.
               StartExternalProcessEx::instance()->start(p, url, u, c);
           })
        << RunningFn([] { return StartExternalProcessEx::instance()->isRunning(); });
}

static StartExternalProcess* pageLauncher()
{
    // The rows capture this pointer and run after the _data function has returned, so the launcher
    // has to outlive it. Both data functions share the one object.
    static StartExternalProcess* launcher = new StartExternalProcess;
    return launcher;
}

void tst_Launchers::browserHandOver_data()
{
    addLauncherRows(pageLauncher());
}

void tst_Launchers::browserHandOver()
{
    QFETCH(StartFn, start);
    QFETCH(RunningFn, running);
    // The space, the ampersand and the quotes would split or change the address if it went through
    // a shell or a badly quoted command line; it must arrive as a single argument.
    const QString url = QStringLiteral("http://127.0.0.1:9/login/v/?url=http://127.0.0.1:9/a b?x=1&y=\"2\"");
    const QString user = QStringLiteral("学生 one");
    const QString credential = QStringLiteral("0123456789abcdef0123456789abcdef");
    start(user, credential, url, QStringLiteral("Pagora.exe"));
    // The recorder reads its input to the end before writing the record, so a record here also
    // shows that the launcher closed the child's standard input.
    QTRY_COMPARE_WITH_TIMEOUT(records("Pagora").size(), 1, 10000);
    const Record r = records("Pagora").first();
    QCOMPARE(r.args, QStringList{url});
    QCOMPARE(r.input, (user + "\n" + credential + "\n").toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(!running(), 10000);

    // The start is logged, the credential is not.
    flushLogFiles();
    QString logged;
    QDirIterator it(m_dir->filePath("LogFile"), {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The log files are read as UTF-16, two bytes to a unit, hence half the byte count.
        logged += QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    // Checked first because an empty or unread log would let the credential check below pass
    // without proving anything.
    QVERIFY(logged.contains("Pagora"));
    QVERIFY(!logged.contains(credential));
}

void tst_Launchers::secondStartWhileRunning_data()
{
    addLauncherRows(pageLauncher());
}

void tst_Launchers::secondStartWhileRunning()
{
    QFETCH(StartFn, start);
    QFETCH(RunningFn, running);
    hold("Pagora", true);
    // Two clicks in a row, before the child is even up.
    start("u", "c", "http://127.0.0.1:9/one", "Pagora.exe");
    // The launcher has to turn this down even though running() may still be false at this point.
    start("u", "c", "http://127.0.0.1:9/two", "Pagora.exe");
    QTRY_VERIFY_WITH_TIMEOUT(running(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(records("Pagora").size(), 1, 10000);
    start("u", "c", "http://127.0.0.1:9/three", "Pagora.exe");
    QTest::qWait(300); // no second browser starts within this time
    QCOMPARE(records("Pagora").size(), 1);
    QCOMPARE(records("Pagora").first().args, QStringList{"http://127.0.0.1:9/one"});

    hold("Pagora", false);
    QTRY_VERIFY_WITH_TIMEOUT(!running(), 10000);
    start("u", "c", "http://127.0.0.1:9/four", "Pagora.exe");
    // The count is two because the record of the first run is still there; only the addresses two
    // and three left none.
    QTRY_COMPARE_WITH_TIMEOUT(records("Pagora").size(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!running(), 10000);
}

void tst_Launchers::deviceCheckGetsOneEmptyArgument()
{
    StartExternalProcess launcher;
    launcher.start("user", "secret", "http://127.0.0.1:9/x", "Perivo.exe");
    QTRY_COMPARE_WITH_TIMEOUT(records("Perivo").size(), 1, 10000);
    QCOMPARE(records("Perivo").first().args, QStringList{QString()});
    QTRY_VERIFY_WITH_TIMEOUT(!launcher.isRunning(), 10000);
}

void tst_Launchers::missingProgramLeavesFlagFalse()
{
    StartExternalProcess launcher;
    launcher.start("u", "c", "http://127.0.0.1:9/", "Absent.exe");
    // The flag never turns true here; the failed start is over once the
    // child process reports it, which a busy machine may take a while to do.
    const QProcess* child = launcher.findChild<QProcess*>();
    // The process object is expected as a child of the launcher, present as soon as start returns,
    // even when the program does not exist.
    QVERIFY(child);
    QTRY_COMPARE_WITH_TIMEOUT(child->state(), QProcess::NotRunning, 5000);
    QVERIFY(!launcher.isRunning());
    StartExternalProcessEx::instance()->start("Absent.exe", "http://127.0.0.1:9/", "u", "c");
    QTRY_VERIFY_WITH_TIMEOUT(!StartExternalProcessEx::instance()->isRunning(), 5000);
    // The launcher is usable again afterwards.
    launcher.start("u", "c", "", "Perivo.exe");
    QTRY_COMPARE_WITH_TIMEOUT(records("Perivo").size(), 1, 10000);
}

void tst_Launchers::playerArguments_data()
{
    QTest::addColumn<bool>("withOptions");
    // Serves as input and as expected result: title first, then either one address or the sd, hd,
    // shd and current ones in that order.
    QTest::addColumn<QStringList>("expected"); // the title and one or four addresses
    QTest::addColumn<bool>("started");
    QTest::newRow("title and url") << false << QStringList{"课程 1", "http://127.0.0.1:9/v.mp4"} << true;
    QTest::newRow("title and four urls")
        << true << QStringList{"课程 2", "http://h/sd", "http://h/hd", "http://h/shd", "http://h/cur"} << true;
    QTest::newRow("https") << false << QStringList{"课程", "https://h/v.mp4"} << true;
    QTest::newRow("upper-case http") << false << QStringList{"课程", "HTTP://h/v.mp4"} << true;
    // Empty addresses are allowed and must keep their places, so the player still gets five
    // arguments.
    QTest::newRow("list with an empty address") << true << QStringList{"课程", "http://h/sd", "", "", "http://h/sd"}
                                                << true;
    // Anything but a web address never reaches the player; the refusal ends
    // like a start that failed, so the tab's cover closes again.
    QTest::newRow("local file") << false << QStringList{"课程", "file:///etc/hostname"} << false;
    QTest::newRow("plain path") << false << QStringList{"课程", "/etc/hostname"} << false;
    QTest::newRow("style-sheet option") << false << QStringList{"课程", "-stylesheet=/etc/hostname"} << false;
    QTest::newRow("platform option") << false << QStringList{"课程", "-platform"} << false;
    QTest::newRow("other protocol") << false << QStringList{"课程", "rtmp://h/live/v"} << false;
    QTest::newRow("list with a local file")
        << true << QStringList{"课程", "http://h/sd", "http://h/hd", "", "file:///etc/hostname"} << false;
    QTest::newRow("list with an option")
        << true << QStringList{"课程", "--platform=offscreen", "http://h/hd", "", "http://h/hd"} << false;
}

void tst_Launchers::playerArguments()
{
    QFETCH(bool, withOptions);
    QFETCH(QStringList, expected);
    QFETCH(bool, started);
    // Set before the start so that the player cannot exit, and so report its close, before the
    // count is checked.
    hold("Cinaro", true);
    StartVlcExeProcess launcher;
    QSignalSpy closed(&launcher, &StartVlcExeProcess::sigCloseVlc);
    if (withOptions) {
        VideoUrlList urls;
        urls.url_sd = expected[1];
        urls.url_hd = expected[2];
        urls.url_shd = expected[3];
        urls.url_current = expected[4];
        launcher.startWithOptions(expected[0], urls);
    } else {
        launcher.start(expected[0], expected[1]);
    }
    // A refusal has to emit the signal before start returns, as no event loop runs in between; a
    // player that did start must not have reported yet.
    QCOMPARE(closed.count(), started ? 0 : 1);
    if (started) {
        QTRY_COMPARE_WITH_TIMEOUT(records("Cinaro").size(), 1, 10000);
        QCOMPARE(records("Cinaro").first().args, expected);
    }
    hold("Cinaro", false);
    // For a started row the signal comes once the released player exits; for a refused row it is
    // the earlier one, and no second may follow.
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 10000);
    QCOMPARE(records("Cinaro").size(), started ? 1 : 0);
}

void tst_Launchers::playerMissingReportsClose()
{
    // The copies are made once per run, so the program is moved aside and put back instead of
    // being deleted.
    QDir(m_dir->path()).rename("Cinaro", "Cinaro.away");
    StartVlcExeProcess launcher;
    QSignalSpy closed(&launcher, &StartVlcExeProcess::sigCloseVlc);
    launcher.start("t", "http://127.0.0.1:9/v.mp4");
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
    QDir(m_dir->path()).rename("Cinaro.away", "Cinaro");
}

void tst_Launchers::launcherTakesChildAlong()
{
    hold("Perivo", true);
    auto* launcher = new StartExternalProcess;
    launcher->start("", "", "", "Perivo.exe");
    QTRY_COMPARE_WITH_TIMEOUT(records("Perivo").size(), 1, 10000);
    const qint64 pid = records("Perivo").first().pid;
    QVERIFY(pid > 0);
    delete launcher;
    // Signal 0 sends nothing and only asks whether the pid exists. An exited but unreaped child
    // would still count as existing, so the destructor must have ended the held child and waited
    // for it.
    QCOMPARE(::kill(pid_t(pid), 0), -1);
}

QTEST_MAIN(tst_Launchers)
#include "tst_launchers.moc"
