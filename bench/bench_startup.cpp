// Start-up of the client: from starting Kobalu to its login page on screen,
// next to a bare Qt Widgets window (the baseline) and that window with a line
// of Chinese text, shown at once or from an HTTP answer, measured in the same run;
// resident memory with the login page shown and after a login; entering a
// live room from an accepted invitation, and resident memory in that room.
//
//   xvfb-run -a build/bench/bench_startup --benchmark_format=json
//
// A window counts as shown when the X server maps it: without a window
// manager every top-level window is a child of the root, so one
// SubstructureNotify selection sees them all. The stand-in service runs as
// tools/kobalu-standin on a free port.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
// The benchmark starts, waits for and stops the programs it times itself.
#include <sys/wait.h>

// Xlib defines Bool, Status and None as macros: after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

const QStringList kPrograms{"Kobalu", "Updater", "Pagora", "Perivo", "Cinaro", "Wardel"};

long windowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1)
        pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Starts a program and returns the seconds until a top-level window of the
// given size of that process is mapped (negative on a time-out).
double secondsToWindow(const QString& program, const QStringList& args, const QString& workDir, int width,
                       int height, qint64* pidOut, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    qint64 pid = 0;
    QProcess starter;
    starter.setProcessEnvironment(env);
    starter.setStandardOutputFile(QProcess::nullDevice());
    starter.setStandardErrorFile(QProcess::nullDevice());
    starter.setProgram(program);
    starter.setArguments(args);
    starter.setWorkingDirectory(workDir);
    const auto start = std::chrono::steady_clock::now();
    if (!starter.startDetached(&pid)) {
        XCloseDisplay(display);
        return -1;
    }
    double seconds = -1;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify)
                continue;
            XWindowAttributes attributes;
            const Window w = event.xmap.window;
            if (XGetWindowAttributes(display, w, &attributes) && attributes.width == width
                && attributes.height == height && windowPid(display, w) == pid) {
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                break;
            }
        }
        if (seconds >= 0)
            break;
        QThread::usleep(500);
    }
    XCloseDisplay(display);
    *pidOut = pid;
    return seconds;
}

long residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void stop(qint64 pid)
{
    ::kill(pid_t(pid), SIGTERM);
    for (int i = 0; i < 200 && ::kill(pid_t(pid), 0) == 0; ++i)
        QThread::msleep(10);
    ::kill(pid_t(pid), SIGKILL);
}

quint16 freePortPair()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer a, b;
        if (a.listen(QHostAddress::LocalHost) && b.listen(QHostAddress::LocalHost, a.serverPort() + 1))
            return a.serverPort();
    }
    return 0;
}

// One installation of the six programs against a stand-in of its own.
struct Installation {
    QTemporaryDir dir;
    QTemporaryDir tmp;
    QProcess standin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    quint16 port = 0;
    bool ok = false;

    Installation()
    {
        for (const QString& name : kPrograms + QStringList{"KobaluPages.so"})
            if (!QFile::copy(QStringLiteral(KOBALU_APP_DIR "/") + name, dir.filePath(name)))
                return;
        port = freePortPair();
        standin.setStandardOutputFile(QProcess::nullDevice());
        standin.start(QStringLiteral(KOBALU_STANDIN), {"--port", QString::number(port), "--app-dir", dir.path()});
        if (!port || !standin.waitForStarted())
            return;
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        QSettings settings(dir.filePath("config.ini"), QSettings::IniFormat);
        for (const char* key : {"MainWebHost", "QuestionHost", "MobileHost", "LoginRedirectHost"})
            settings.setValue(QStringLiteral("Service/") + key, base);
        settings.setValue("Service/AddressLookupUrl", base + "/ip/lookup");
        // No device check after the login: its window is not what is measured.
        settings.setValue("Running/onceDetect", "1");
        settings.sync();
        // Private System V keys, like every started program of the tests.
        env.insert("TMPDIR", tmp.path());
        QThread::msleep(300);
        ok = true;
    }
    ~Installation()
    {
        standin.terminate();
        standin.waitForFinished(3000);
    }
};

Installation& installation()
{
    static Installation one;
    return one;
}

// The shared installation, or nullptr with the benchmark skipped.
Installation* readyInstallation(benchmark::State& state)
{
    Installation& one = installation();
    if (one.ok)
        return &one;
    state.SkipWithError("no installation");
    return nullptr;
}

// Resident memory is read this long after a window is mapped, the same for
// every window compared: by then it has painted (the bare window's 4.4 MB
// backing store comes with its first paint) and the login page has its
// background.
const unsigned long kSettleMs = 300;

// Starts `program` once per iteration and times it to its 1440x792 window;
// resident memory is read `settleMs` after the window.
void timeStarts(benchmark::State& state, const QString& program, const QString& workDir,
                const QProcessEnvironment& env, unsigned long settleMs, const char* failure,
                const QStringList& args = {})
{
    for (auto _ : state) {
        qint64 pid = 0;
        const double s = secondsToWindow(program, args, workDir, 1440, 792, &pid, env);
        QThread::msleep(settleMs);
        const long rss = residentKb(pid);
        stop(pid);
        if (s < 0) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(s);
        state.counters["rss_kb"] = double(rss);
    }
}

// The bare window as it comes (the display plugin loads the GL driver with
// the first window) and, as "baseline_raster", without the GL driver, as the
// client makes its windows.
void BM_baseline(benchmark::State& state)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (state.range(0) == 1)
        env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    timeStarts(state, QStringLiteral(KOBALU_BARE_WINDOW), QDir::tempPath(), env, kSettleMs, "no window");
}

// The least a login window shows and waits for, as a second baseline: the
// bare raster window with one line of Chinese text ("baseline_text") and,
// with range 1, shown from the answer to the client's update request to the
// same stand-in ("baseline_text_update").
void BM_textBaseline(benchmark::State& state)
{
    Installation* ready = readyInstallation(state);
    if (!ready)
        return;
    Installation& app = *ready;
    QProcessEnvironment env = app.env;
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    QStringList args;
    if (state.range(0) == 1)
        args << QStringLiteral("http://127.0.0.1:%1/client/update_student.php").arg(app.port);
    timeStarts(state, QStringLiteral(KOBALU_TEXT_WINDOW), QDir::tempPath(), env, kSettleMs, "no window", args);
}

void BM_loginPage(benchmark::State& state)
{
    Installation* ready = readyInstallation(state);
    if (!ready)
        return;
    Installation& app = *ready;
    timeStarts(state, app.dir.filePath("Kobalu"), app.dir.path(), app.env, kSettleMs, "no login page");
}

// The installation's environment with the client's scripted session (its own
// automation hook) reading `steps` from a file of the application folder.
QProcessEnvironment scriptedEnvironment(const Installation& app, const char* fileName, const QByteArray& steps)
{
    QFile script(app.dir.filePath(QString::fromLatin1(fileName)));
    script.open(QIODevice::WriteOnly | QIODevice::Truncate);
    script.write(steps);
    script.close();
    QProcessEnvironment env = app.env;
    env.insert("KOBALU_TEST_SCRIPT", script.fileName());
    return env;
}

// Logged in through the client's scripted session, then measured once the
// main window has settled.
void BM_afterLogin(benchmark::State& state)
{
    Installation* ready = readyInstallation(state);
    if (!ready)
        return;
    Installation& app = *ready;
    QProcessEnvironment env = scriptedEnvironment(app, "bench-script.txt", "login demo demo123\nwait-main\nwait-connected\n");
    timeStarts(state, app.dir.filePath("Kobalu"), app.dir.path(), env, 3000, "no window");
}

// The stand-in's answer to a GET, "" when it does not answer.
QByteArray standinGet(quint16 port, const QByteArray& path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return {};
    socket.write("GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    while (socket.waitForReadyRead(2000))
        answer += socket.readAll();
    return answer;
}

// Milliseconds of the "[MM-DD HH:MM:SS.mmm]" column that starts a log line of
// the client, -1 if the line has none (a month end in between is not handled:
// it does not happen within one start).
qint64 logLineMs(const QByteArray& line)
{
    static const QRegularExpression time(QStringLiteral("\\[(\\d+)-(\\d+) (\\d+):(\\d+):(\\d+)\\.(\\d+)\\]"));
    const QRegularExpressionMatch m = time.match(QString::fromUtf8(line));
    if (!m.hasMatch())
        return -1;
    return (((m.captured(2).toLongLong() * 24 + m.captured(3).toLongLong()) * 60 + m.captured(4).toLongLong()) * 60
            + m.captured(5).toLongLong())
               * 1000
        + m.captured(6).toLongLong();
}

// Milliseconds in the client's log from the first line containing `from` to
// the first one after it containing `to`, -1 while either is missing. The
// client copies its log lines, timestamps included, to standard error as
// they are made; its log files are written only in 32 KiB pieces.
qint64 logSpanMs(const QString& logPath, const QByteArray& from, const QByteArray& to)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    qint64 start = -1;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (start < 0 && line.contains(from))
            start = logLineMs(line);
        else if (start >= 0 && line.contains(to)) {
            const qint64 end = logLineMs(line);
            return end < 0 ? -1 : end - start;
        }
    }
    return -1;
}

// From the student's acceptance of the demo invitation to the first picture
// of the tutor's camera in the homework-help room (the live layer's
// first-frame event of that player, when its first buffer reaches the video
// sink), both from the client's own log clock; resident memory after a
// minute in the room with the tutor's and the document camera playing. The
// client logs in and accepts through its scripted session; the stand-in
// pushes the invitation and the demo streams to the RTMP server of
// scripts/test.d/rtmp.sh.
void BM_enterRoom(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("KOBALU_RTMP_URL")) {
        state.SkipWithError("no RTMP server: source scripts/test.d/rtmp.sh for KOBALU_RTMP_URL");
        return;
    }
    Installation* ready = readyInstallation(state);
    if (!ready)
        return;
    Installation& app = *ready;
    QProcessEnvironment env = scriptedEnvironment(app, "bench-room-script.txt",
                                                  "login demo demo123\nwait-main\nwait-connected\naccept-invitation\n");
    // The room's chat view starts the web engine, which refuses its sandbox
    // as root (as in scripts/test); its sandbox is not what is measured.
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QString logPath = app.tmp.filePath("room-client.log");
    const QByteArray accepted = "test script : accepting the invitation";
    const QByteArray tutorFrame = "PlayEvt(2004)_TeacherHead";

    for (auto _ : state) {
        QFile::remove(logPath);
        QProcess starter;
        starter.setProcessEnvironment(env);
        starter.setStandardOutputFile(QProcess::nullDevice());
        starter.setStandardErrorFile(logPath);
        starter.setProgram(app.dir.filePath("Kobalu"));
        starter.setWorkingDirectory(app.dir.path());
        qint64 pid = 0;
        if (!starter.startDetached(&pid)) {
            state.SkipWithError("the client did not start");
            return;
        }
        // The invitation reaches only clients connected to the echo server,
        // which the client is once logged in.
        QElapsedTimer clock;
        clock.start();
        bool invited = false;
        qint64 ms = -1;
        while (ms < 0 && clock.elapsed() < 60000) {
            if (!invited) {
                const QByteArray answer = standinGet(app.port, "/standin/invite");
                invited = answer.contains("\"sent\":") && !answer.contains("\"sent\":0");
            }
            QThread::msleep(invited ? 50 : 500);
            ms = logSpanMs(logPath, accepted, tutorFrame);
        }
        if (ms < 0) {
            stop(pid);
            state.SkipWithError(invited ? "no picture of the tutor after the accepted invitation"
                                        : "the client never took the invitation");
            return;
        }
        QThread::sleep(60);
        const long rss = residentKb(pid);
        stop(pid);
        state.SetIterationTime(double(ms) / 1000.0);
        state.counters["rss_kb"] = double(rss);
    }
}

} // namespace

BENCHMARK(BM_baseline)->Name("startup/baseline")->Arg(0)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_baseline)->Name("startup/baseline_raster")->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_textBaseline)->Name("startup/baseline_text")->Arg(0)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_textBaseline)->Name("startup/baseline_text_update")->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_loginPage)->Name("startup/login_page")->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_afterLogin)->Name("startup/after_login")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_enterRoom)->Name("startup/enter_room")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
