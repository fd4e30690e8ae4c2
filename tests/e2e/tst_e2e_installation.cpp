// The installation tried as a new user would: the six programs copied out of
// the build's application folder, the stand-in service in this process, and
// every action a mouse click or a keystroke from outside (xdotool) on the real
// windows. Results are read from what crosses the programs' borders: requests
// and echo frames the service records, processes, windows, files and logs.
//
// Where to click comes from the same widget classes built here, off screen of
// the client, so the suite follows the layout instead of pinning pixels.
//
// One ordered scenario: the slots step01_ to step16_ run in order as one
// session of one user, each from the state the step before it left. Once a
// step fails, the steps after it are skipped (the last, which reads the logs
// of the run, still runs): they would only fail for want of that state.
//
// The suite runs it twice: on the bare X server, and on a student's desktop
// with a window manager and a compositing manager (KOBALU_E2E_DESKTOP, see
// Desktop.h), where the student closes windows with their title bars.
#include "ChildPrograms.h"
#include "XClose.h"
#include "BrowserPages.h"
#include "Desktop.h"
#include "WindowStacking.h"
#include "ClipFeed.h"
#include "DemoFamilies.h"
#include "DemoService.h"
#include "DemoStreams.h"
#include "StandinEchoServer.h"
#include "StandinHttpServer.h"
#include "TutorDemo.h"
#include "UpdateFeed.h"
#include "HomeworkMirror.h"
#include "LessonMirror.h"
#include "RtmpServer.h"
#include "ScreenMarks.h"

#include "DevDetect.h"
#include "DevWindow.h"
#include "Resources.h"
#include "StackDetectResult.h"
#include "StackPages.h"
#include "TestDevCameraUI.h"
#include "TestDevMicUI.h"
#include "TestDevSpeakerUI.h"

#include "Login/UILogin.h"
#include "MainWindow/FullTimeTutor/UIFullTimeTutor.h"
#include "MainWindow/HomeWorkTime/DetailWidgets.h"
#include "MainWindow/HomeWorkTime/IssueAnswersItem.h"
#include "MainWindow/HomeWorkTime/UIDetailsInput.h"
#include "MainWindow/HomeWorkTime/UIDetailsPage.h"
#include "MainWindow/HomeWorkTime/UIQuestionInfPage.h"
#include "MainWindow/HomeWorkTime/UIRelatedCoursesPage.h"
#include "MainWindow/HomeWorkTime/UISimilarIssueDetail.h"
#include "MainWindow/HomeWorkTime/UISimilarIssuesPage.h"
#include "MainWindow/HomeWorkTime/UIVideoCoursesItem.h"
#include "MainWindow/HomeWorkTime/UIWaitPage.h"
#include "MainWindow/HomeWorkTimeStudio/HomeWorkTimeStudio.h"
#include "MainWindow/ListenStudio/UIListenAreaPlay.h"
#include "MainWindow/LiveView/UIIllustrate.h"
#include "MainWindow/LiveView/UIRenderAreaPlay.h"
#include "MainWindow/RoomParts/UICamera.h"
#include "MainWindow/RoomParts/UIChat.h"
#include "web/CtrlWebView.h"
#include "web/QMsgTextEdit.h"
#include "MainWindow/ListenStudio/UIListenStudio.h"
#include "MainWindow/UIMainWindow.h"
#include "MainWindow/UIWndManager.h"
#include "TitleBar/ContactDlg.h"
#include "TitleBar/UITitleBar.h"
#include "TitleBar/UITitleMenuAction.h"
#include "TitleBar/UITitleNoGames.h"
#include "TitleBar/UITitleUpdateVersion.h"
#include "Utils/Utils.h"
#include "widgets/DialogMessage.h"
#include "widgets/WidgetStyle.h"
#include "mainWindow/UpdateKobalu.h"
#include "updateWindow/BodyWidget.h"

#include <QApplication>
#include <QCameraViewfinder>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <utility>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

using namespace standin;

namespace {

const QStringList kPrograms{"Kobalu", "Updater", "Pagora", "Perivo", "Cinaro", "Wardel"};
const QString kPin = QStringLiteral("8264");
const int kWaitMs = 20000;

struct Window {
    qulonglong id = 0;
    QRect rect;
    bool valid() const { return id != 0; }
};

QString run(const QString& program, const QStringList& args, int timeoutMs = 10000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString xdo(const QStringList& args) { return run(QStringLiteral("xdotool"), args); }

// The suite's second pass runs on a student's desktop: a window manager
// frames, places, stacks and focuses the windows, a compositing manager
// draws them (KOBALU_E2E_DESKTOP, started by initTestCase).
bool g_desktop = false;

// The xdotool search for the visible top-level windows of a process (whose
// title matches the pattern, when one is given).
QStringList windowSearch(qint64 pid, const QString& titlePattern)
{
    QStringList args{"search", "--all", "--onlyvisible", "--pid", QString::number(pid)};
    if (!titlePattern.isEmpty())
        args << "--name";
    return args << titlePattern;
}

QStringList visibleWindowIds(qint64 pid)
{
    return xdo(windowSearch(pid, QString())).split('\n', Qt::SkipEmptyParts);
}

// Visible top-level windows of a process, from the X server: one call of
// xdotool for all of them, their places asked here (Desktop.h). While
// another program runs, this process answers nobody, and the client's
// requests to the service here would time out.
QList<Window> windowsOf(qint64 pid, const QString& titlePattern = QString())
{
    QList<Window> result;
    for (const QString& idText : xdo(windowSearch(pid, titlePattern)).split('\n', Qt::SkipEmptyParts)) {
        Window w;
        w.id = idText.trimmed().toULongLong();
        w.rect = screenRectOf(w.id);
        if (w.id && w.rect.width() > 1)
            result << w;
    }
    return result;
}

Window findWindow(qint64 pid, const QSize& size)
{
    for (const Window& w : windowsOf(pid))
        if (w.rect.size() == size)
            return w;
    return {};
}

// Polls with the event loop running: the service lives in this process.
template <typename F>
bool waitFor(F condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

// A window manager may place a window again after it shows: the window as
// it stands once its place has held for a moment.
Window settled(Window w)
{
    if (!g_desktop || !w.valid())
        return w;
    waitFor([&] {
        QTest::qWait(250);
        const QRect now = screenRectOf(w.id);
        const bool held = now == w.rect;
        w.rect = now;
        return held;
    }, 5000);
    return w;
}

// The window that `pick` finds, once it finds one and its place holds.
template <typename Pick>
Window waitPicked(Pick pick, int ms)
{
    Window found;
    waitFor([&] {
        found = pick();
        return found.valid();
    }, ms);
    return settled(found);
}

// A visible window of the process with this title (no pattern characters in it).
Window waitWindowTitled(qint64 pid, const QString& title, int ms = kWaitMs)
{
    return waitPicked([&] { return windowsOf(pid, QLatin1Char('^') + title + QLatin1Char('$')).value(0); }, ms);
}

bool waitWindowGone(qint64 pid, const Window& window, int ms = kWaitMs)
{
    return waitFor([&] { return !visibleWindowIds(pid).contains(QString::number(window.id)); }, ms);
}

Window waitWindow(qint64 pid, const QSize& size, int ms = kWaitMs)
{
    return waitPicked([&] { return findWindow(pid, size); }, ms);
}

// The first visible window of a program, once it shows one.
Window waitFirstWindow(qint64 pid)
{
    return waitPicked([&] { return windowsOf(pid).value(0); }, kWaitMs);
}

void click(const Window& w, const QPoint& offset)
{
    const QPoint at = w.rect.topLeft() + offset;
    // On a desktop the hand comes to rest before it presses: a window manager
    // that is still busy with a window just shown takes a press that comes
    // with the motion as its own.
    const QStringList rest = g_desktop ? QStringList{"sleep", "0.15"} : QStringList();
    xdo(QStringList{"mousemove", QString::number(at.x()), QString::number(at.y())} + rest + QStringList{"click", "1"});
    // The client takes the click before the next input comes; nothing outside
    // the client shows when it has.
    QTest::qWait(150);
}

// The window gets the input focus: from us where no window manager runs,
// from the window manager, asked as a task bar asks it, where one does.
void focus(const Window& w)
{
    if (g_desktop)
        xdo({"windowactivate", "--sync", QString::number(w.id)});
    else
        xdo({"windowfocus", QString::number(w.id)});
}

// The window the input focus, the line edit the click, the text the keyboard.
void typeInto(const Window& w, const QPoint& field, const QString& text)
{
    focus(w);
    click(w, field);
    xdo({"key", "ctrl+a", "BackSpace"});
    xdo({"type", "--delay", "30", text});
    // As for a click: the client takes the keys before the next input comes.
    QTest::qWait(150);
}

QPoint centreIn(QWidget* child, QWidget* window)
{
    return child->mapTo(window, child->rect().center());
}

QPushButton* buttonWithText(QWidget* root, const QString& text)
{
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisibleTo(root))
            return b;
    return nullptr;
}

// Where the user clicks, read from the same widgets off screen.
struct Layout {
    QSize main, menu, lock, invite, contact, notice, updater, updaterDone;
    QPoint name, password, login;
    QPoint tutorTab;
    QPoint tutorOrigin;
    QSize tutorSize;
    QPoint game, contactButton, detection, menuButton, close;
    QPoint switchUser;
    QPoint unlockCancel, lockClose, lockSetting, lockField, lockSure, lockDone, unlockField, unlockSure;
    QPoint accept, refuse;
    QPoint online, noticeDone;
    QPoint updateNow, updateComplete;
    QPoint homeworkTab;
    QPoint homeworkOrigin;
    QSize homeworkSize;
    QSize listenRoom;
    QRect listenPlayer;
    QSize room;
    QRect roomTutorCamera, roomDocument, roomChatView;
    // Where the names over the videos stand: the corners of both videos.
    QList<QPoint> roomCaptions;
    QPoint roomChatInput, roomChatSend;
    QSize okBox;
    QPoint okBoxOk;
    QPoint roomImageButton;
    QSize questionBox;
    QPoint questionOk;
    screenmarks::Mark tutorEndedText;
    QSize perivo;
    QPoint perivoClose;
    screenmarks::Mark perivoStart, perivoSpeakerYes, perivoMicYes, perivoCameraNext, perivoResultOk;
    QRect perivoViewfinder;
};

QString readUtf16(const QByteArray& bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

QList<qint64> pidsOf(const QString& path) { return childprograms::pidsOfExecutable(path); }

using childprograms::isZombieOrGone;

// True while the program's main thread sleeps in its event loop's poll, where
// it holds no lock. A fault sent at any other moment may land inside malloc or
// the logger, whose locks the crash path then waits on until its deadline; a
// fault in the client's own code comes from neither.
bool sleepsInEventLoop(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/syscall").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const long call = file.readAll().split(' ').value(0).trimmed().toLong(&ok);
#ifdef SYS_poll
    if (ok && call == SYS_poll)
        return true;
#endif
    return ok && call == SYS_ppoll;
}

QList<qint64> livePidsOf(const QString& path) { return childprograms::livePidsOfExecutable(path); }

QStringList argumentsOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList args;
    for (const QByteArray& part : file.readAll().split('\0'))
        args << QString::fromUtf8(part);
    if (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();
    return args;
}

// The window the student turns to comes on top: put there by us where no
// window manager stacks the windows, activated by the window manager where one does.
void raise(const Window& w)
{
    if (g_desktop)
        xdo({"windowactivate", "--sync", QString::number(w.id)});
    else
        xdo({"windowraise", QString::number(w.id)});
}

// The frame that the window manager draws around a window; its top band is the title bar.
QMargins frameOf(qulonglong id)
{
    const QString text = run(QStringLiteral("xprop"), {"-id", QString::number(id), "_NET_FRAME_EXTENTS"});
    const QStringList sizes = text.mid(text.indexOf('=') + 1).split(','); // left, right, top, bottom
    return QMargins(sizes.value(0).trimmed().toInt(), sizes.value(2).trimmed().toInt(),
                    sizes.value(1).trimmed().toInt(), sizes.value(3).trimmed().toInt());
}

// The close button at the right end of the window's title bar, pressed.
void closeWithTitleBar(const Window& w)
{
    const QMargins frame = frameOf(w.id);
    const QRect rect = screenRectOf(w.id);
    const QPoint at(rect.right() + 1 + frame.right() - frame.top() / 2, rect.top() - frame.top() / 2);
    xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// The pointer off every window, so that no hover look changes what a page shows.
void parkPointer()
{
    xdo({"mousemove", "1915", "1075"});
}

// Waits until the window shows, where the mark lies, what the off-screen page showed.
bool waitShows(const Window& w, const screenmarks::Mark& mark, int ms = kWaitMs)
{
    parkPointer();
    if (waitFor([&] { return screenmarks::looksLike(w.id, mark); }, ms))
        return true;
    // For whoever reads the failure: what was expected there and what was seen.
    const QString folder = qEnvironmentVariable("KOBALU_SCREENSHOT_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        static int failures = 0;
        const QString stem = QDir(folder).filePath(QStringLiteral("e2e-mismatch-%1-").arg(++failures));
        mark.look.save(stem + QStringLiteral("expected.png"));
        screenmarks::grab(w.id, mark.rect).save(stem + QStringLiteral("seen.png"));
        screenmarks::grab(w.id, QRect(QPoint(0, 0), w.rect.size())).save(stem + QStringLiteral("window.png"));
    }
    return false;
}

// A picture that moves: two grabs of the region a moment apart differ.
bool waitMoving(const Window& w, const QRect& rect, int ms = kWaitMs)
{
    return waitFor([&] {
        const QImage before = screenmarks::grab(w.id, rect);
        // Frames come 15 or 24 times a second; a third of a second holds several.
        QTest::qWait(300);
        const QImage after = screenmarks::grab(w.id, rect);
        // A small test-pattern ball moving is enough.
        return screenmarks::hasPicture(after) && screenmarks::differingPixels(before, after) > 20;
    }, ms);
}

// Ids of the processes that play ("sink-inputs") or record ("source-outputs")
// on the suite's sound server now.
QList<qint64> soundClients(const QString& kind)
{
    QList<qint64> pids;
    static const QRegularExpression pid(QStringLiteral("application\\.process\\.id = \"(\\d+)\""));
    auto it = pid.globalMatch(run(QStringLiteral("pactl"), {"list", kind}));
    while (it.hasNext())
        pids << it.next().captured(1).toLongLong();
    return pids;
}

// Names of the sound server's sinks or sources.
QStringList soundDevices(const QString& kind)
{
    QStringList names;
    for (const QString& line : run(QStringLiteral("pactl"), {"list", "short", kind}).split('\n', Qt::SkipEmptyParts)) {
        const QStringList columns = line.split('\t');
        if (columns.size() > 1)
            names << columns.at(1);
    }
    return names;
}

} // namespace

class tst_E2eInstallation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void step01_updateAnnouncedBesideLoginPage();
    void step02_loginOpensMainWindowWithEcho();
    void step03_deviceCheckWalkedToItsEnd();
    void step04_lessonPageShowsBookedLessons();
    void step05_lessonEnteredFromLessonPage();
    void step06_homeworkQuestionWithPhoto();
    void step07_homeworkListsAndCourseVideo();
    void step08_deviceCheckStartsPerivo();
    void step09_lockSetAndLifted();
    void step10_servicePageInPagoraReceivesLogin();
    void step11_switchUserRestartsClient();
    void step12_quitLeavesWatchdogRecord();
    void step13_invitationRefusedAndAccepted();
    void step13a_roomPictureWindowsAskNothing();
    void step13b_secondInvitationEndsTheFirstVisit();
    void step13c_laterVisitsLeaveMainWindowWhole();
    void step14_quitFromRoom();
    void step14a_runScriptEnvironmentReachesRoom();
    void step15_crashLeavesDumpAndRecord();
    void step16_logsHoldNoSecret();

private:
    QString app(const QString& name) const { return m_app.filePath(name); }
    void computeLayout();
    void computePerivoLayout();
    QString deviceFile(const QString& key) const;
    // A click in the client's window where the mirror was clicked, and its
    // message boxes answered as the mirror's were.
    void clickHomework(const QPoint& at);
    bool homeworkShows(QWidget* widget, int ms = kWaitMs);
    // Answers the client's message boxes as the mirror's were answered.
    void confirmBoxes();
    // The demo tutor's action ("agree", "end", "chat?text=...") through the service.
    bool tutor(const QString& action);
    // Requests of the rooms' queues with this "method" so far.
    int roomActions(const QString& method) const;
    // No Updater, Pagora, Perivo or Cinaro runs.
    bool companionsGone() const;
    // The student's stream on the RTMP server, "" while nothing of his is published.
    QString studentStream() const;
    // Accepts the next invitation; the room's window once the main window made way.
    Window acceptInvitation(const QString& fromId, const QString& stream = QStringLiteral("demo_stream"));
    // The student queues (after `queuedBefore` queue joins of the run), the
    // tutor agrees, both videos of the room move and the student publishes
    // (`playsWhileQueued`: the videos move already before the agreement),
    // the names standing over the videos; then a chat line each way.
    // Pictures "<shotStem>" and "<shotStem>-chat".
    void checkRoomInUse(const Window& room, int queuedBefore, bool playsWhileQueued, const QString& shotStem);
    void checkRoomLive(const Window& room, int queuedBefore, bool playsWhileQueued);
    void checkRoomVideos(const Window& room);
    // Both names stand over the videos: the client's two caption windows at
    // the videos' corners, above the room.
    void checkRoomCaptions(const Window& room);
    // The student's line reaches the service intact and comes back through
    // the room's group, the tutor's shows too.
    void checkRoomChat(const Window& room);
    // The room is gone, nothing of the student is published, the main window is back.
    void checkRoomLeft();
    // Nothing asked whether to leave the room: it stays, no box, no leave request.
    void checkRoomStays(const Window& room, int leavesBefore);
    // Where the chooser's "Cancel" lies in a chooser of this size, from the same dialog off screen.
    QPoint chooserCancel(const QSize& size) const;
    // The middle of the first picture of this colour in the room's chat, in the room; null while none shows.
    QPoint chatPicture(const Window& room, QRgb colour) const;
    // The client as the suite starts it, or as scripts/run does: through
    // scripts/client-env, without the suite's own settings that let the web
    // engine run without its sandbox.
    enum class Launch { Suite, RunScript };
    qint64 startClient(const QStringList& args = {}, Launch launch = Launch::Suite);
    // Where the clients started here write their standard error.
    QString clientErrorFile() const { return m_output.filePath(QStringLiteral("client-stderr.txt")); }
    // Errors of the X server about drawing into windows that are gone
    // (BadDrawable, BadGC) that the clients reported after `from` bytes.
    QStringList drawingErrorsSince(qint64 from) const;
    // The student leaves the room with its title bar's close, confirmed.
    void leaveByTitleBar(const Window& room);
    // The update-succeeded notice answered with its "完成".
    void closeUpdateNotice(const Window& notice);
    qint64 waitNewClient(const QList<qint64>& before);
    Window waitLoginPage(qint64 pid);
    void logIn(qint64 pid, const Window& window);
    void shot(const Window& w, const QString& name);
    QString sessionId() const;
    QStringList allLogFiles() const;
    QString wardelLog() const;

    StandinHttpServer m_http;
    StandinEchoServer m_echo;
    QTemporaryDir m_app;
    QTemporaryDir m_feed;
    QString m_announced;
    QString m_localVersion;
    QString m_screenshots;
    Layout m_l;
    QStringList m_sessions; // every session id the service handed out, as the client sent it back
    QStringList m_requestSecrets; // phone numbers and session ids sent as request values
    qint64 m_client = 0;
    // The step that failed, after which the session's state is unknown.
    QString m_brokenAt;
    Window m_main;
    // The update-succeeded notice, while it waits for the device check to end.
    Window m_notice;
    QList<QProcess*> m_started;
    QTemporaryDir m_clips;
    QTemporaryDir m_output;
    std::unique_ptr<HomeworkMirror> m_homework;
    // The demo rooms' streams on the suite's RTMP server, when it runs.
    std::unique_ptr<DemoStreams> m_streams;
    // The window manager and compositing manager of the desktop pass.
    std::unique_ptr<Desktop> m_desktop;
};

void tst_E2eInstallation::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run)");
    for (const char* tool : {"xdotool", "xwininfo", "xprop"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                 qPrintable(QStringLiteral("%1 is missing: run scripts/install-deps").arg(tool)));
    g_desktop = qEnvironmentVariableIsSet("KOBALU_E2E_DESKTOP");
    if (g_desktop) {
        m_desktop = std::make_unique<Desktop>();
        QString error;
        QVERIFY2(m_desktop->start(&error), qPrintable(error));
    }
    childprograms::usePrivateTempDir(QStringLiteral("e2e-tmp"));
    m_screenshots = qEnvironmentVariable("KOBALU_SCREENSHOT_DIR");
    // The programs find the test-pattern camera as a user finds a real one;
    // Cinaro plays without a sound device of its own.
    qputenv("GST_PLUGIN_PATH", KOBALU_TEST_GST_PLUGIN_DIR);
    qputenv("CINARO_VLC_ARGS", "--aout=dummy --avcodec-hw=none --no-video-title-show");

    // The installation exactly as the build lays it out: the six programs and the two modules, nothing else.
    QVERIFY(m_app.isValid());
    for (const QString& name : kPrograms) {
        const QString source = QStringLiteral(KOBALU_APP_DIR "/") + name;
        QVERIFY2(QFileInfo(source).isExecutable(), qPrintable(source + " not built"));
        QVERIFY(!childprograms::copyProgram(source, m_app.path(), name).isEmpty());
    }
    // The modules the client loads from its own folder: the image codec and the pages after a login.
    for (const char* module : {"KobaluImageCodec.so", "KobaluPages.so"})
        QVERIFY(QFile::copy(QStringLiteral(KOBALU_APP_DIR "/") + module, m_app.filePath(module)));

    QVERIFY(m_http.listen());
    QVERIFY(m_echo.listen());
    DemoOptions demo;
    demo.echoPort = m_echo.port();
    demo.echo = &m_echo;
    const QString rtmp = qEnvironmentVariable("KOBALU_RTMP_URL");
    if (!rtmp.isEmpty()) {
        m_streams = std::make_unique<DemoStreams>(rtmp);
        demo.streamBase = rtmp;
    }
    demo.updatePath = QStringLiteral("127.0.0.1:%1/update").arg(m_http.port());
    installDemoService(m_http, demo);
    connect(&m_http, &StandinHttpServer::requestReceived, this, [this](const HttpRequest& r) {
        static const QRegularExpression cookie(QStringLiteral("PHPSESSID=([^;\\s]+)"));
        const auto m = cookie.match(QString::fromUtf8(r.header("Cookie")));
        if (m.hasMatch() && !m_sessions.contains(m.captured(1)))
            m_sessions << m.captured(1);
        // Phone numbers and session ids that the requests carry as values (the rooms' among them).
        static const QRegularExpression secretKey(QStringLiteral("phone|mobile|sess"),
                                                  QRegularExpression::CaseInsensitiveOption);
        QList<QPair<QString, QString>> pairs = r.query().queryItems(QUrl::FullyDecoded);
        if (r.method == "POST" && !r.header("Content-Type").startsWith("multipart/"))
            pairs << r.form().queryItems(QUrl::FullyDecoded);
        for (const auto& pair : qAsConst(pairs))
            if (secretKey.match(pair.first).hasMatch() && pair.second.size() >= 6
                && !m_requestSecrets.contains(pair.second))
                m_requestSecrets << pair.second;
    });
    installBrowserPages(m_http);
    installTutorDemo(m_http);
    // Long enough to be seen playing on a loaded machine, where the player may
    // take seconds to show its first picture.
    QVERIFY2(makeClips(m_clips.path(), 20), "ffmpeg could not make the course clips");
    installClipFeed(m_http, m_clips.path());
    m_localVersion = Utils::getVersion();
    m_announced = m_localVersion;
    // The announced version follows the test: a newer one until the update is installed.
    m_http.on("GET", "/client/update_student.php", [this, demo](const HttpRequest&) {
        const QJsonObject status{{"version", m_announced}, {"path", demo.updatePath}, {"updateMode", "no"},
                                 {"info", QStringLiteral("新版本")}};
        return HttpResponse::json(QJsonDocument(QJsonObject{{"status", status}}).toJson(QJsonDocument::Compact));
    });
    // The log-in redirect hands the browser on to the page it names, as the service's does.
    m_http.on("GET", "/login/v/", [](const HttpRequest& request) {
        const QUrl target(request.queryValue(QStringLiteral("url")));
        if (target.path().endsWith(QLatin1String(".png")) || target.path().endsWith(QLatin1String(".jpg")))
            return HttpResponse::text(demoPicturePng(90, 90, 0x507090u), "image/png");
        HttpResponse r = HttpResponse::text("", "text/html", 302);
        r.setHeader("Location", target.toEncoded());
        return r;
    });

    // The update: the client again and one new file.
    QVERIFY(!childprograms::copyProgram(app("Kobalu"), m_feed.path(), "Kobalu").isEmpty());
    QDir().mkpath(m_feed.filePath("notes"));
    {
        QFile note(m_feed.filePath("notes/whats-new.txt"));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("new in this version\n");
    }
    UpdateFeedOptions feed;
    feed.version = QStringLiteral("9.0.0.0");
    feed.files = feedFilesFromDir(m_feed.path());
    installUpdateFeed(m_http, feed);

    QSettings settings(app("config.ini"), QSettings::IniFormat);
    for (const char* key : {"MainWebHost", "QuestionHost", "MobileHost", "LoginRedirectHost"})
        settings.setValue(QStringLiteral("Service/") + key, m_http.baseUrl());
    settings.setValue("Service/AddressLookupUrl", m_http.baseUrl() + "/ip/lookup");
    settings.setValue("Service/WebChatUrl", m_http.baseUrl() + "/browser/client.html");
    settings.sync();

    // Perivo's pages off screen in Perivo's font; then the client's look, as
    // the client sets it up, for the client's windows drawn here.
    computePerivoLayout();
    widgets::installFontSubstitutions();
    qApp->setStyleSheet(Utils::loadStyleSheets(QStringLiteral(":/qss/Resources/Skins/stylesheet.ini"))
                        + widgets::commonStyleSheet());
    computeLayout();
}

void tst_E2eInstallation::init()
{
    const QLatin1String step(QTest::currentTestFunction());
    if (!m_brokenAt.isEmpty() && !step.endsWith(QLatin1String("_logsHoldNoSecret")))
        QSKIP(qPrintable(QStringLiteral("the session broke at %1").arg(m_brokenAt)));
}

void tst_E2eInstallation::cleanup()
{
    if (!QTest::currentTestFailed())
        return;
    if (m_brokenAt.isEmpty())
        m_brokenAt = QLatin1String(QTest::currentTestFunction());
    // For whoever reads the failure: the whole screen as it was.
    if (!m_screenshots.isEmpty()) {
        QDir().mkpath(m_screenshots);
        run(QStringLiteral("import"), {"-window", "root",
                                       QDir(m_screenshots).filePath(QStringLiteral("e2e-failed-%1.png").arg(m_brokenAt))});
    }
    // For whoever reads the failure: what the client said last.
    QFile errors(clientErrorFile());
    if (errors.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(errors.readAll()).split('\n');
        qInfo().noquote() << "The client's standard error, last lines:\n" + lines.mid(qMax(0, lines.size() - 40)).join('\n');
    }
}

void tst_E2eInstallation::computeLayout()
{
    // Off screen of the client: a folder of its own, hosts nobody answers.
    QTemporaryDir scratch;
    Utils::setAppDirOverride(scratch.path());
    {
        UIWndManager window;
        window.resize(1440, 792);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        UILoginModule* form = window.loginPage()->form();
        m_l.main = window.size();
        m_l.name = centreIn(form->nameEdit(), &window);
        m_l.password = centreIn(form->passWordEdit(), &window);
        m_l.login = centreIn(form->loginButton(), &window);
        UITitleBar* bar = window.titleBar();
        for (const char* name : {"gameButton", "contactButton", "detectionButton", "eyeHelpButton", "menuButton",
                                 "UserHeadLabel", "separatorLabel"})
            bar->findChild<QWidget*>(name)->show();
        // The card label carries the demo account's nick name once logged in.
        bar->findChild<QLabel*>("UserHeadLabel")->setText(QStringLiteral("林小雨"));
        bar->layout()->activate();
        m_l.game = centreIn(bar->findChild<QWidget*>("gameButton"), &window);
        m_l.contactButton = centreIn(bar->findChild<QWidget*>("contactButton"), &window);
        m_l.detection = centreIn(bar->findChild<QWidget*>("detectionButton"), &window);
        m_l.menuButton = centreIn(bar->findChild<QWidget*>("menuButton"), &window);
        m_l.close = centreIn(bar->findChild<QWidget*>("closeButton"), &window);
        window.stack()->setCurrentWidget(window.mainWindow());
        window.mainWindow()->layout()->activate();
        m_l.tutorTab = centreIn(window.mainWindow()->findChild<QPushButton*>("tutorButton"), &window);
        m_l.homeworkTab = centreIn(window.mainWindow()->findChild<QPushButton*>("homeworkButton"), &window);
        auto* homework = window.mainWindow()->findChild<UIHomeWorkTime*>();
        m_l.homeworkOrigin = homework->mapTo(&window, QPoint(0, 0));
        m_l.homeworkSize = homework->size();
        auto* tutor = window.mainWindow()->findChild<UIFullTimeTutor*>();
        m_l.tutorOrigin = tutor->mapTo(&window, QPoint(0, 0));
        m_l.tutorSize = tutor->size();
        window.hide();
    }
    {
        UITitleMenuAction menu(nullptr);
        menu.show();
        m_l.menu = menu.size();
        m_l.switchUser = centreIn(menu.findChild<QPushButton*>("user_button"), &menu);
        menu.hide();
    }
    {
        UITitleNoGames dialog(nullptr);
        m_l.lock = dialog.size();
        dialog.showPage(PageSetting);
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->toolTip() == QStringLiteral("关闭"))
                m_l.lockClose = centreIn(b, &dialog);
        m_l.lockSetting = centreIn(dialog.settingPage()->findChild<QPushButton*>(), &dialog);
        dialog.showPage(PageNewPassword);
        m_l.lockField = centreIn(dialog.passwordPage()->findChild<QLineEdit*>(), &dialog);
        m_l.lockSure = centreIn(buttonWithText(dialog.passwordPage(), QStringLiteral("确 定")), &dialog);
        dialog.showPage(PageSuccess);
        m_l.lockDone = centreIn(buttonWithText(dialog.successPage(), QStringLiteral("确 定")), &dialog);
        dialog.showPage(PageUnlock);
        m_l.unlockField = centreIn(dialog.passwordPage()->findChild<QLineEdit*>(), &dialog);
        m_l.unlockSure = centreIn(buttonWithText(dialog.passwordPage(), QStringLiteral("确 定")), &dialog);
        m_l.unlockCancel = centreIn(buttonWithText(dialog.passwordPage(), QStringLiteral("取 消")), &dialog);
        dialog.hide();
    }
    {
        DialogMessage box;
        box.arrange(DialogMessage::Variant::Swapped, DialogMessage::OkButton | DialogMessage::CancelButton,
                    QStringLiteral("接受"), QStringLiteral("拒绝"));
        m_l.invite = box.size();
        m_l.accept = box.okButton()->geometry().center();
        m_l.refuse = box.cancelButton()->geometry().center();
    }
    {
        ContactDlg contact(nullptr);
        contact.show();
        m_l.contact = contact.size();
        m_l.online = centreIn(buttonWithText(&contact, QStringLiteral("在线咨询")), &contact);
        contact.hide();
    }
    {
        UpdateKobalu updater(QStringLiteral("http://127.0.0.1:9/config/updateCfg.json"), QString());
        updater.show();
        QVERIFY(QTest::qWaitForWindowExposed(&updater));
        m_l.updater = updater.size();
        m_l.updateNow = centreIn(updater.findChild<QPushButton*>("updateNowButton"), &updater);
        updater.resize(442, 243);
        updater.findChild<BodyWidget*>()->showCompletion();
        updater.layout()->activate();
        m_l.updaterDone = updater.size();
        m_l.updateComplete = centreIn(updater.findChild<QPushButton*>("completeButton"), &updater);
        updater.hide();
    }
    {
        HomeWorkTimeStudio room;
        room.resize(1280, 618);
        room.setAttribute(Qt::WA_DontShowOnScreen);
        room.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto rectIn = [&](QWidget* w) { return QRect(w->mapTo(&room, QPoint(0, 0)), w->size()); };
        m_l.room = room.size();
        m_l.roomTutorCamera = rectIn(room.camera()->playerPage());
        m_l.roomDocument = rectIn(room.illustrate()->renderArea());
        m_l.roomChatView = rectIn(room.chat()->view());
        m_l.roomCaptions = {rectIn(room.camera()->playerStack()).topLeft(), rectIn(room.camera()->ownStack()).topLeft()};
        m_l.roomChatInput = centreIn(room.chat()->input(), &room);
        m_l.roomChatSend = centreIn(room.chat()->sendButton(), &room);
        m_l.roomImageButton = centreIn(room.chat()->imageButton(), &room);
        room.hide();
    }
    {
        DialogMessage box;
        box.setText(QStringLiteral("老师已结束辅导"));
        box.arrange(DialogMessage::Variant::Plain, DialogMessage::OkButton, QString(), QString());
        box.setAttribute(Qt::WA_DontShowOnScreen);
        box.show();
        m_l.okBox = box.size();
        m_l.okBoxOk = box.okButton()->geometry().center();
        m_l.tutorEndedText = screenmarks::OffscreenPage{&box, QPoint(0, 0)}.mark(box.contentLabel());
        box.hide();
        box.arrange(DialogMessage::Variant::Plain, DialogMessage::OkButton | DialogMessage::CancelButton, QString(),
                    QString());
        m_l.questionOk = box.okButton()->geometry().center();
    }
    {
        DialogMessage box;
        box.setText(QStringLiteral("是否要退出直播间？"));
        box.arrange(DialogMessage::Variant::Plain, DialogMessage::OkButton | DialogMessage::CancelButton, QString(),
                    QString());
        m_l.questionBox = box.size();
    }
    {
        UIListenStudio room;
        m_l.listenRoom = room.size();
        m_l.listenPlayer = QRect(room.player()->mapTo(&room, QPoint(0, 0)), room.player()->size());
    }
    {
        UITitleUpdateVersion notice;
        notice.setVersionInfo(QString(), m_localVersion);
        notice.showMode(1);
        m_l.notice = notice.size();
        m_l.noticeDone = centreIn(buttonWithText(&notice, QStringLiteral("完成")), &notice);
        notice.hide();
    }
    Utils::setAppDirOverride(QString());
    m_http.clearRequests();
}

void tst_E2eInstallation::computePerivoLayout()
{
    perivoInitResources();
    const QFont font = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("微软雅黑")));
    {
        DevDetect window{QString()};
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        DevWindow* pages = window.devWindow();
        auto* stack = pages->findChild<QStackedWidget*>();
        // Each page as it looks when it asks for the click; no page's entry
        // runs here, so nothing plays, records or pings.
        auto mark = [&](int page, QWidget* target) {
            stack->setCurrentIndex(page);
            target->show();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QRect rect(target->mapTo(&window, QPoint(0, 0)), target->size());
            return screenmarks::Mark{rect, window.grab(rect).toImage().convertToFormat(QImage::Format_RGB32)};
        };
        m_l.perivo = window.size();
        m_l.perivoClose = centreIn(window.title()->closeButton(), &window);
        m_l.perivoStart = mark(StackBegin, pages->beginPage()->startButton());
        m_l.perivoSpeakerYes = mark(StackSpeaker, pages->speakerPage()->okButton());
        m_l.perivoMicYes = mark(StackMic, pages->micPage()->yesButton());
        m_l.perivoCameraNext = mark(StackCamera, pages->cameraPage()->nextButton());
        QWidget* viewfinder = pages->cameraPage()->findChild<QCameraViewfinder*>();
        m_l.perivoViewfinder = QRect(viewfinder->mapTo(&window, QPoint(0, 0)), viewfinder->size());
        m_l.perivoResultOk = mark(StackResult, pages->resultPage()->button());
    }
    QApplication::setFont(font);
}

QString tst_E2eInstallation::deviceFile(const QString& key) const
{
    return QSettings(app("config/deviceCfg.ini"), QSettings::IniFormat).value(key).toString();
}

void tst_E2eInstallation::clickHomework(const QPoint& at)
{
    click(m_main, at);
    confirmBoxes();
}

bool tst_E2eInstallation::homeworkShows(QWidget* widget, int ms)
{
    return waitShows(m_main, m_homework->mark(widget), ms);
}

void tst_E2eInstallation::confirmBoxes()
{
    for (const HomeworkMirror::Box& expected : m_homework->takeBoxes()) {
        const Window box = waitWindow(m_client, expected.size);
        QVERIFY2(box.valid(), "no message box");
        click(box, expected.ok);
        // The next box may have the same size: this one is known by its window.
        QVERIFY2(waitWindowGone(m_client, box), "message box stays");
    }
}

bool tst_E2eInstallation::tutor(const QString& action)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(m_http.baseUrl() + "/standin/tutor/" + action)));
    const bool answered = waitFor([&] { return reply->isFinished(); });
    const bool sent = answered && reply->error() == QNetworkReply::NoError && !reply->readAll().contains("\"sent\":0");
    reply->deleteLater();
    return sent;
}

int tst_E2eInstallation::roomActions(const QString& method) const
{
    int n = 0;
    for (const HttpRequest& r : m_http.requestsTo("/kbtv/homework_action.php"))
        n += r.formValue("method") == method;
    return n;
}

bool tst_E2eInstallation::companionsGone() const
{
    for (const QString& name : kPrograms)
        if (name != "Kobalu" && name != "Wardel" && !livePidsOf(app(name)).isEmpty())
            return false;
    return true;
}

QString tst_E2eInstallation::studentStream() const
{
    for (const QString& stream : rtmpPublishedStreams())
        if (stream.endsWith(QStringLiteral("_10001")))
            return stream;
    return QString();
}

Window tst_E2eInstallation::acceptInvitation(const QString& fromId, const QString& stream)
{
    const int logs = m_http.requestsTo("/api/log.php").size();
    m_echo.sendInvitation(fromId, QStringLiteral("李老师"), "rtmp://127.0.0.1/live/demo_room.flv@demo", stream,
                          "30002");
    const Window box = waitWindow(m_client, m_l.invite);
    if (!box.valid())
        return {};
    click(box, m_l.accept);
    if (!m_http.waitForRequests("/api/log.php", logs + 1, kWaitMs))
        return {};
    // The top-level window makes way for the room.
    if (!waitFor([&] { return !findWindow(m_client, m_l.main).valid(); }))
        return {};
    return waitWindow(m_client, m_l.room);
}

void tst_E2eInstallation::checkRoomVideos(const Window& room)
{
    QVERIFY2(waitMoving(room, m_l.roomTutorCamera, 30000), "the tutor's camera does not play");
    QVERIFY2(waitMoving(room, m_l.roomDocument, 30000), "the document camera does not play");
}

void tst_E2eInstallation::checkRoomCaptions(const Window& room)
{
    QStringList captions;
    const auto shown = [&] {
        const QPoint origin = screenRectOf(room.id).topLeft();
        captions.clear();
        int found = 0;
        for (const Window& w : windowsOf(m_client)) {
            if (w.rect.size() != QSize(110, 25))
                continue;
            const QPoint at = w.rect.topLeft() - origin;
            const bool above = stackedAbove(w.id, room.id);
            captions << QStringLiteral("%1,%2%3").arg(at.x()).arg(at.y()).arg(above ? "" : " under the room");
            found += m_l.roomCaptions.contains(at) && above;
        }
        return found == m_l.roomCaptions.size();
    };
    QVERIFY2(waitFor(shown), qPrintable("the names over the videos are not there; captions: " + captions.join("; ")));
}

void tst_E2eInstallation::checkRoomLive(const Window& room, int queuedBefore, bool playsWhileQueued)
{
    if (playsWhileQueued) {
        checkRoomVideos(room);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(waitFor([&] { return roomActions("joinMicQueue") > queuedBefore; }),
             "the student did not queue for the microphone");
    QVERIFY2(tutor("agree"), "the tutor's agreement reached no client");
    if (!playsWhileQueued) {
        checkRoomVideos(room);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(waitFor([&] { return !studentStream().isEmpty() && rtmpPublishingVideoAndAudio(studentStream()); },
                     30000),
             "the student's stream is not published with video and audio");
    checkRoomCaptions(room);
}

void tst_E2eInstallation::checkRoomInUse(const Window& room, int queuedBefore, bool playsWhileQueued,
                                         const QString& shotStem)
{
    checkRoomLive(room, queuedBefore, playsWhileQueued);
    if (QTest::currentTestFailed())
        return;
    shot(room, shotStem);
    checkRoomChat(room);
    shot(room, shotStem + QStringLiteral("-chat"));
}

void tst_E2eInstallation::checkRoomChat(const Window& room)
{
    const QString line = QStringLiteral("is x=4 & y=6 right? 100%");
    const int sent = m_http.requestsTo("/kbtv/ask_action.php").size();
    const QImage empty = screenmarks::grab(room.id, m_l.roomChatView);
    typeInto(room, m_l.roomChatInput, line);
    click(room, m_l.roomChatSend);
    QVERIFY2(m_http.waitForRequests("/kbtv/ask_action.php", sent + 1, kWaitMs), "the student's chat line was not sent");
    QCOMPARE(m_http.requestsTo("/kbtv/ask_action.php").last().formValue("message"), line);
    QVERIFY2(waitFor([&] {
        return screenmarks::differingPixels(empty, screenmarks::grab(room.id, m_l.roomChatView)) > 50;
    }), "the student's chat line does not show");
    QTest::qWait(500); // the chat page settles after a new line; nothing tells when
    const QImage before = screenmarks::grab(room.id, m_l.roomChatView);
    QVERIFY(tutor(QStringLiteral("chat?text=") + QUrl::toPercentEncoding(QStringLiteral("对，做得好"))));
    QVERIFY2(waitFor([&] {
        return screenmarks::differingPixels(before, screenmarks::grab(room.id, m_l.roomChatView)) > 50;
    }), "the tutor's chat line does not show");
}

void tst_E2eInstallation::checkRoomLeft()
{
    QVERIFY2(waitFor([&] { return !findWindow(m_client, m_l.room).valid(); }), "the room stays after the tutor ended");
    QVERIFY2(waitFor([&] { return studentStream().isEmpty(); }, 30000), "the student's stream is still published");
    QVERIFY2(waitFor([&] { return findWindow(m_client, m_l.main).valid(); }), "the main window did not come back");
}

void tst_E2eInstallation::checkRoomStays(const Window& room, int leavesBefore)
{
    // Nothing shows that a question did not come: it would have come by now.
    QTest::qWait(1500);
    for (const Window& w : windowsOf(m_client))
        QVERIFY2(w.rect.size() != m_l.questionBox && w.rect.size() != m_l.okBox, "the room asked whether to leave");
    QVERIFY2(findWindow(m_client, m_l.room).id == room.id, "the room went");
    QCOMPARE(roomActions("unRegMic") + roomActions("closeMic"), leavesBefore);
}

QPoint tst_E2eInstallation::chooserCancel(const QSize& size) const
{
    QFileDialog dialog(nullptr, QStringLiteral("选择图像"), QString(), QStringLiteral("Images (*.png *.jpeg *.jpg)"));
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.show();
    dialog.resize(size);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QPoint at = centreIn(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), &dialog);
    dialog.hide();
    return at;
}

QPoint tst_E2eInstallation::chatPicture(const Window& room, QRgb colour) const
{
    const QImage chat = screenmarks::grab(room.id, m_l.roomChatView);
    qint64 sumX = 0;
    qint64 sumY = 0;
    int count = 0;
    for (int y = 0; y < chat.height(); ++y)
        for (int x = 0; x < chat.width(); ++x)
            if (chat.pixel(x, y) == colour) {
                sumX += x;
                sumY += y;
                ++count;
            }
    // The picture shows 100 by 60 in the chat, mostly in its one colour; a few
    // stray pixels of that colour elsewhere are no picture and barely move the middle.
    if (count < 1500)
        return {};
    return m_l.roomChatView.topLeft() + QPoint(int(sumX / count), int(sumY / count));
}

QStringList tst_E2eInstallation::drawingErrorsSince(qint64 from) const
{
    QFile file(clientErrorFile());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return {};
    static const QRegularExpression drawing(QStringLiteral("XCB error: (9|13) "));
    return QString::fromUtf8(file.readAll()).split('\n').filter(drawing);
}

void tst_E2eInstallation::leaveByTitleBar(const Window& room)
{
    raise(room);
    closeWithTitleBar(room);
    const Window box = waitWindow(m_client, m_l.okBox);
    QVERIFY2(box.valid(), "no question before leaving the room");
    click(box, m_l.questionOk);
}

void tst_E2eInstallation::cleanupTestCase()
{
    m_homework.reset();
    for (const QString& name : kPrograms)
        for (qint64 pid : pidsOf(app(name)))
            ::kill(pid_t(pid), SIGKILL);
    for (QProcess* p : m_started) {
        p->waitForFinished(2000);
        delete p;
    }
    m_desktop.reset();
}

qint64 tst_E2eInstallation::startClient(const QStringList& args, Launch launch)
{
    auto* process = new QProcess;
    process->setStandardErrorFile(clientErrorFile(), QIODevice::Append);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setWorkingDirectory(m_app.path());
    if (launch == Launch::RunScript) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        process->setProcessEnvironment(environment);
        // It runs the client in its own place (exec), which keeps the process id.
        process->start(QStringLiteral(KOBALU_SOURCE_DIR "/scripts/client-env"), QStringList{app("Kobalu")} + args);
    } else {
        process->start(app("Kobalu"), args);
    }
    process->waitForStarted();
    m_started << process;
    return process->processId();
}

// The new client is the one that shows its login page: a child the client
// forks to start another program looks like a client until it has started
// it, and once its first parent is gone not even its parent tells it apart.
qint64 tst_E2eInstallation::waitNewClient(const QList<qint64>& before)
{
    qint64 fresh = 0;
    waitFor([&] {
        for (qint64 pid : livePidsOf(app("Kobalu")))
            if (!before.contains(pid) && findWindow(pid, m_l.main).valid())
                fresh = pid;
        return fresh != 0;
    }, 2 * kWaitMs);
    return fresh;
}

Window tst_E2eInstallation::waitLoginPage(qint64 pid)
{
    return waitWindow(pid, m_l.main);
}

void tst_E2eInstallation::logIn(qint64 pid, const Window& window)
{
    const int logins = m_http.requestsTo("/api/login.php").size();
    const int echoAsks = m_http.requestsTo("/kbtv/get_message_server.php").size();
    typeInto(window, m_l.name, QStringLiteral("demo"));
    typeInto(window, m_l.password, QStringLiteral("demo123"));
    click(window, m_l.login);
    QVERIFY2(m_http.waitForRequests("/api/login.php", logins + 1, kWaitMs), "no login request");
    QCOMPARE(m_http.requestsTo("/api/login.php").last().queryValue("userpwd"), demoCredential("demo123"));
    // The main window asks for the echo server once it is shown.
    QVERIFY2(m_http.waitForRequests("/kbtv/get_message_server.php", echoAsks + 1, kWaitMs),
             "main window did not open");
    Q_UNUSED(pid);
}

void tst_E2eInstallation::shot(const Window& w, const QString& name)
{
    if (m_screenshots.isEmpty() || !w.valid())
        return;
    QDir().mkpath(m_screenshots);
    // A picture for people, taken from outside the client: its last paint has
    // no signal here. No assertion depends on it.
    QTest::qWait(400);
    const QString png = QDir(m_screenshots).filePath(name + ".png");
    run(QStringLiteral("import"), {"-window", QString::number(w.id), png});
}

QString tst_E2eInstallation::sessionId() const
{
    return m_sessions.isEmpty() ? QString() : m_sessions.last();
}

QStringList tst_E2eInstallation::allLogFiles() const
{
    QStringList files;
    for (const char* folder : {"LogFile", "dumpFile"}) {
        QDirIterator it(app(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

QString tst_E2eInstallation::wardelLog() const
{
    QString text;
    QDirIterator it(app("LogFile/Wardel"), QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// ---- The session ------------------------------------------------------------

void tst_E2eInstallation::step01_updateAnnouncedBesideLoginPage()
{
    m_announced = QStringLiteral("9.0.0.0");
    const qint64 first = startClient();
    const Window login = waitLoginPage(first);
    QVERIFY2(login.valid(), "no login page");
    shot(login, "e2e-login");

    // Updater runs beside the login page with the manifest address and the mode.
    QVERIFY(waitFor([&] { return !livePidsOf(app("Updater")).isEmpty(); }));
    const qint64 updater = livePidsOf(app("Updater")).first();
    QCOMPARE(argumentsOf(updater).mid(1),
             (QStringList{QStringLiteral("http://127.0.0.1:%1/update/config/updateCfg.json").arg(m_http.port()),
                          "loginSelectUpdate"}));
    const Window offer = waitWindow(updater, m_l.updater);
    QVERIFY2(offer.valid(), "no Updater window");
    shot(offer, "e2e-updater");

    click(offer, m_l.updateNow);
    // Updater ends the client before it fetches anything.
    QVERIFY2(waitFor([&] { return isZombieOrGone(first); }), "Updater did not stop the client");
    m_announced = m_localVersion;
    // The manifest is stored last, once every file is in place.
    QVERIFY2(waitFor([&] { return QFile::exists(app("config/updateCfg.json")); }), "update not installed");
    QVERIFY(QFile::exists(app("notes/whats-new.txt")));

    const Window done = waitWindow(updater, m_l.updaterDone);
    QVERIFY2(done.valid(), "no completion page");
    click(done, m_l.updateComplete);

    // The client comes back with the mode as its only argument.
    const qint64 again = waitNewClient({first});
    QVERIFY2(again, "Updater did not start the client again");
    QCOMPARE(argumentsOf(again).mid(1), QStringList{"loginSelectUpdate"});
    m_client = again;
    m_main = waitLoginPage(again);
    QVERIFY(m_main.valid());
    QVERIFY(waitFor([&] { return isZombieOrGone(updater); }));
}

void tst_E2eInstallation::step02_loginOpensMainWindowWithEcho()
{
    QVERIFY(m_client);
    logIn(m_client, m_main);
    // The echo connection is up and logged in.
    QVERIFY(m_echo.waitForClients(1, kWaitMs));
    QVERIFY(waitFor([&] {
        for (const QString& frame : m_echo.received())
            if (frame.contains("\"login\""))
                return true;
        return false;
    }));
    QVERIFY(!sessionId().isEmpty());
    // The update-succeeded notice comes after the login of an updated client.
    const Window notice = waitWindow(m_client, m_l.notice);
    QVERIFY2(notice.valid(), "no update-succeeded notice");
    shot(notice, "e2e-update-succeeded");
    // A first login starts the device check on its own (walked through next).
    QVERIFY2(waitFor([&] { return !livePidsOf(app("Perivo")).isEmpty(); }), "Perivo not started after first login");
    // Perivo stays on top of every window: where a window manager places it,
    // it may cover the notice, and the student answers the notice once the
    // device check is done.
    if (g_desktop) {
        m_notice = notice;
        return;
    }
    closeUpdateNotice(notice);
}

void tst_E2eInstallation::closeUpdateNotice(const Window& notice)
{
    raise(notice);
    click(notice, m_l.noticeDone);
    QVERIFY2(waitFor([&] { return !findWindow(m_client, m_l.notice).valid(); }), "notice stays");
}

void tst_E2eInstallation::step03_deviceCheckWalkedToItsEnd()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("needs the sound server of scripts/test (PULSE_SERVER)");
    const QList<qint64> running = livePidsOf(app("Perivo"));
    QCOMPARE(running.size(), 1);
    const qint64 perivo = running.first();
    const Window check = waitWindow(perivo, m_l.perivo);
    QVERIFY2(check.valid(), "no Perivo window");
    raise(check);
    // The introduction follows the wait page by itself.
    QVERIFY2(waitShows(check, m_l.perivoStart), "no introduction page");
    shot(check, "e2e-perivo-begin");
    click(check, m_l.perivoStart.centre());

    // After the welcome page the speaker page plays its sound on the sound server.
    QVERIFY2(waitShows(check, m_l.perivoSpeakerYes), "no speaker page");
    QVERIFY2(waitFor([&] { return soundClients("sink-inputs").contains(perivo); }), "no test sound played");
    click(check, m_l.perivoSpeakerYes.centre());
    QVERIFY2(waitFor([&] { return !deviceFile("Speaker/name").isEmpty(); }), "speaker not stored");

    // The microphone page records for 10 s and plays the recording back before it asks.
    QVERIFY2(waitFor([&] { return soundClients("source-outputs").contains(perivo); }), "nothing recorded");
    QVERIFY2(waitShows(check, m_l.perivoMicYes, 60000), "no microphone question");
    click(check, m_l.perivoMicYes.centre());
    QVERIFY2(waitFor([&] { return !deviceFile("Mic/name").isEmpty(); }), "microphone not stored");

    QVERIFY2(waitShows(check, m_l.perivoCameraNext), "no camera page");
    QVERIFY2(waitMoving(check, m_l.perivoViewfinder), "the camera's picture does not move");
    shot(check, "e2e-perivo-camera");
    click(check, m_l.perivoCameraNext.centre());
    QVERIFY2(waitShows(check, m_l.perivoResultOk), "no result page");
    shot(check, "e2e-perivo-result");

    // What the rooms will use: the suite's sound server's devices and the test-pattern camera.
    QCOMPARE(deviceFile("Other/flag"), QStringLiteral("true"));
    QCOMPARE(deviceFile("Camera/name"), QStringLiteral("Kobalu Test Pattern Camera"));
    QVERIFY2(soundDevices("sinks").contains(deviceFile("Speaker/name")), qPrintable(deviceFile("Speaker/name")));
    QVERIFY2(soundDevices("sources").contains(deviceFile("Mic/name")), qPrintable(deviceFile("Mic/name")));
    click(check, m_l.perivoResultOk.centre());
    QVERIFY2(waitFor([&] { return isZombieOrGone(perivo); }), "\"好的\" did not end Perivo");
    if (m_notice.valid())
        closeUpdateNotice(std::exchange(m_notice, Window()));
}

void tst_E2eInstallation::step04_lessonPageShowsBookedLessons()
{
    shot(m_main, "e2e-main-window");
    m_http.clearRequests();
    click(m_main, m_l.tutorTab);
    // The tutor tab asks for the booked lessons with the session of this login.
    QList<HttpRequest> lessons;
    QVERIFY2(waitFor([&] {
        lessons.clear();
        for (const HttpRequest& r : m_http.requests())
            if (r.path.startsWith("/one_on_one/"))
                lessons << r;
        return !lessons.isEmpty();
    }), "no lesson request");
    QVERIFY(lessons.first().header("Cookie").contains("PHPSESSID="));
    QTest::qWait(1500); // the rows' pictures for the screenshot; nothing asserted on them
    shot(m_main, "e2e-lesson-page");
}

// The live lesson entered from the lesson page that step 4 left shown: its
// enter-classroom control is found on the same page drawn off screen.
void tst_E2eInstallation::step05_lessonEnteredFromLessonPage()
{
    if (!m_streams)
        QSKIP("needs the RTMP server of scripts/test (KOBALU_RTMP_URL) for the room");
    LessonMirror lessons(m_http.baseUrl(), m_l.tutorSize, m_l.tutorOrigin);
    QVERIFY2(lessons.open(kWaitMs), "the mirror's lesson page did not come");
    // The control counts down three seconds before it takes a click.
    QPushButton* enter = lessons.enterButton(kWaitMs);
    QVERIFY2(enter, "no lesson in class on the lesson page");
    QCOMPARE(enter->text(), QStringLiteral("进入教室"));
    raise(m_main);
    QVERIFY2(waitShows(m_main, lessons.mark(enter)), "the lesson's enter-classroom control is not active");
    const int asked = m_http.requestsTo("/one_on_one/personal/api/search_living_status.php").size();
    const int queued = roomActions("joinMicQueue");
    click(m_main, lessons.at(enter));
    QVERIFY2(m_http.waitForRequests("/one_on_one/personal/api/search_living_status.php", asked + 1, kWaitMs),
             "the lesson's state was not asked for");
    // The top-level window makes way for the lesson's room.
    QVERIFY2(waitFor([&] { return !findWindow(m_client, m_l.main).valid(); }), "the main window stays");
    const Window room = waitWindow(m_client, m_l.room);
    QVERIFY2(room.valid(), "no tutor room after entering the lesson");
    QCOMPARE(xdo({"getwindowname", QString::number(room.id)}).trimmed(), QStringLiteral("专职家教直播间"));
    checkRoomInUse(room, queued, false, QStringLiteral("e2e-lesson-room"));
    if (QTest::currentTestFailed())
        return;
    // The student queued for this lesson's tutor.
    QString queuedFor;
    for (const HttpRequest& r : m_http.requestsTo("/kbtv/homework_action.php"))
        if (r.formValue("method") == "joinMicQueue")
            queuedFor = r.formValue("lesson_id") + '/' + r.formValue("mic_type");
    QCOMPARE(queuedFor, lessons.liveLessonId() + "/1");

    // The tutor ends the student's microphone: the room fetches the queue,
    // says so in a box, which the student closes, and goes with the stream.
    const int queueFetches = roomActions("getMicQueue");
    QVERIFY(tutor(QStringLiteral("end")));
    const Window box = waitWindow(m_client, m_l.okBox);
    QVERIFY2(box.valid(), "no message box after the tutor ended");
    QVERIFY2(waitFor([&] { return roomActions("getMicQueue") > queueFetches; }), "the queue was not fetched again");
    raise(box);
    QVERIFY2(waitShows(box, m_l.tutorEndedText), "the box does not tell that the tutor ended");
    shot(box, "e2e-lesson-ended");
    QVERIFY2(waitFor([&] { return studentStream().isEmpty(); }, 30000), "the student is on air while the box waits");
    click(box, m_l.okBoxOk);
    checkRoomLeft();
    m_main = waitWindow(m_client, m_l.main);
}

// The homework tab is walked twice: first in the mirror, which shows where
// to click and how the page must look, then in the client from outside.
void tst_E2eInstallation::step06_homeworkQuestionWithPhoto()
{
    m_homework = std::make_unique<HomeworkMirror>(m_l.homeworkSize, m_l.homeworkOrigin);
    UIHomeWorkTime& tab = m_homework->tab();
    QVERIFY(m_homework->waitForPage(5));
    m_homework->takeBoxes();
    raise(m_main);
    click(m_main, m_l.homeworkTab);
    // The demo account's pending question comes first; it goes before a new one is asked.
    QVERIFY2(homeworkShows(tab.waitPage()->button("deleteButton")), "no wait page for the pending question");
    const QPoint deleteAt = m_homework->at(tab.waitPage()->button("deleteButton"));
    tab.waitPage()->button("deleteButton")->click();
    QVERIFY(m_homework->waitForPage(1));
    clickHomework(deleteAt);
    QVERIFY2(homeworkShows(tab.counselingPage()->card(HomePageText)), "no help types after the deletion");

    const QPoint textHelp = m_homework->at(tab.counselingPage()->card(HomePageText));
    homeworktest::chooseHelp(tab, HomePageText);
    QVERIFY(m_homework->waitForPage(2));
    clickHomework(textHelp);
    QVERIFY2(homeworkShows(tab.gradePage()->summaryLabel()), "no grade page");

    const QPoint grade = m_homework->at(tab.gradePage()->buttons()->button(MiddleSecondGrade));
    QVERIFY(homeworktest::chooseGrade(tab, MiddleSecondGrade));
    clickHomework(grade);
    QVERIFY2(homeworkShows(tab.subjectPage()->summaryLabel()), "no subject page");

    const QPoint subject = m_homework->at(tab.subjectPage()->tile(SubjectMath)->questionButton());
    QVERIFY(homeworktest::chooseSubject(tab, SubjectMath));
    clickHomework(subject);
    UIDetailsPage* details = tab.detailsPage();
    QVERIFY2(homeworkShows(details->submitButton()), "no details page");
    shot(m_main, "e2e-homework-details");

    // Characters that a form or a query would take apart if they were not encoded.
    const QString title = QStringLiteral("x+y=10 & x-y=2?");
    const QString detail = QStringLiteral("Find x & y: 50% of 2x = 10 + y; a=b?c#d");
    const QString photo = m_clips.filePath(QStringLiteral("question.png"));
    QVERIFY(homeworktest::writePhoto(photo, 0, "PNG"));
    const QPoint titleAt = m_homework->at(details->titleEdit());
    const QPoint detailAt = m_homework->at(details->input()->editor());
    const QPoint photoAt = m_homework->at(details->input()->addImageLabel());
    const QPoint submitAt = m_homework->at(details->submitButton());
    details->titleEdit()->setText(title);
    details->input()->editor()->setPlainText(detail);
    UIDetailsInput::setFileChooser([photo](QWidget*) { return photo; });
    QTest::mousePress(details->input()->addImageLabel(), Qt::LeftButton);
    UIDetailsInput::setFileChooser({});
    QTRY_VERIFY(!details->input()->isPreparingImage());
    QVERIFY(!details->input()->noImage());

    typeInto(m_main, titleAt, title);
    typeInto(m_main, detailAt, detail);
    click(m_main, photoAt);
    // The file dialog: the student types the photo's path into its name field.
    Window chooser;
    QVERIFY2(waitFor([&] {
        for (const Window& w : windowsOf(m_client))
            if (w.rect.size() != m_l.main)
                chooser = w;
        return chooser.valid();
    }), "no file dialog");
    focus(chooser);
    xdo({"type", "--delay", "20", photo});
    xdo({"key", "Return"});
    QVERIFY2(waitFor([&] { return windowsOf(m_client).size() == 1; }), "file dialog stays");
    QVERIFY2(homeworkShows(details->input()->preview()), "no photo preview");
    shot(m_main, "e2e-homework-photo");

    const int submits = m_http.requestsTo("/api/user_text_submit.php").size();
    details->submitButton()->click();
    QVERIFY(m_homework->waitForPage(5));
    clickHomework(submitAt);
    QVERIFY2(m_http.waitForRequests("/api/user_text_submit.php", submits + 1, kWaitMs), "question not sent");
    QMap<QString, QByteArray> fields;
    for (const MultipartPart& part : parseMultipart(m_http.requestsTo("/api/user_text_submit.php").last()))
        fields.insert(QString::fromUtf8(part.name), part.fileName.isEmpty() ? part.data : part.fileName);
    QCOMPARE(QString::fromUtf8(fields.value("title")), title);
    QCOMPARE(QString::fromUtf8(fields.value("content")), detail);
    QCOMPARE(fields.value("status"), QByteArray("1"));
    QCOMPARE(fields.value("PreviewImage"), QByteArray("A.png"));
    QVERIFY2(homeworkShows(tab.waitPage()->button("viewIssuesButton")), "no wait page for the question");
    // The picture without the "提交成功" toast over the buttons.
    waitFor([&] { return windowsOf(m_client).size() == 1; });
    shot(m_main, "e2e-homework-wait");
}

void tst_E2eInstallation::step07_homeworkListsAndCourseVideo()
{
    QVERIFY(m_homework);
    UIHomeWorkTime& tab = m_homework->tab();
    auto waitButton = [&](const char* name) { return tab.waitPage()->button(QLatin1String(name)); };
    const QPoint back = m_homework->at(m_homework->titleButton("backButton"));
    auto goBack = [&](int page) {
        QTest::mouseClick(m_homework->titleButton("backButton"), Qt::LeftButton);
        QVERIFY(m_homework->waitForPage(page));
        clickHomework(back);
    };

    // The question as it was asked, with its picture.
    const QString askId = QString::number(tab.waitPage()->question().ask_id);
    const QPoint view = m_homework->at(waitButton("viewIssuesButton"));
    waitButton("viewIssuesButton")->click();
    QVERIFY(m_homework->waitForPage(6));
    QVERIFY(waitFor([&] { return homeworktest::hasPicture(tab.questionPage()->imageLabel()); }));
    clickHomework(view);
    QVERIFY2(homeworkShows(tab.questionPage()->imageLabel()), "question view without its picture");
    QCOMPARE(m_http.requestsTo("/my_ask_answer.php").last().queryValue("id"), askId);
    shot(m_main, "e2e-homework-question");
    goBack(5);

    // Similar questions, and one of them in detail with its pictures.
    QVERIFY2(homeworkShows(waitButton("viewAnswersButton")), "wait page not back");
    const QPoint similar = m_homework->at(waitButton("viewAnswersButton"));
    waitButton("viewAnswersButton")->click();
    QVERIFY(m_homework->waitForPage(7));
    QVERIFY(waitFor([&] {
        const QList<IssueAnswersItem*> entries = tab.similarIssuesPage()->entries();
        return !entries.isEmpty() && homeworktest::hasPicture(entries.first()->questionPicture());
    }));
    clickHomework(similar);
    IssueAnswersItem* entry = tab.similarIssuesPage()->entries().first();
    QVERIFY2(homeworkShows(entry->questionPicture()), "no similar questions with pictures");
    shot(m_main, "e2e-homework-similar");
    const QString entryId = QString::number(entry->entry().id);
    const QPoint entryAt = m_homework->at(entry->titleLabel());
    QTest::mouseClick(entry, Qt::LeftButton);
    QVERIFY(m_homework->waitForPage(9));
    QVERIFY(waitFor([&] { return !tab.issueDetailPage()->picturesLoading(); }));
    clickHomework(entryAt);
    QVERIFY2(waitFor([&] {
        for (const HttpRequest& r : m_http.requests())
            if (r.path.startsWith("/demo/pictures/answer_" + entryId.toUtf8()))
                return true;
        return false;
    }), "the detail's pictures were not fetched");
    ShowPicture* picture = nullptr;
    for (ShowPicture* p : tab.issueDetailPage()->findChildren<ShowPicture*>())
        if (!picture && p->isVisible() && homeworktest::hasPicture(p))
            picture = p;
    QVERIFY(picture);
    QVERIFY2(homeworkShows(picture), "the detail shows no picture");
    shot(m_main, "e2e-homework-detail");
    goBack(7);
    goBack(5);

    // A related course's video in Cinaro, the client covered meanwhile.
    QVERIFY2(homeworkShows(waitButton("viewCoursesButton")), "wait page not back");
    const QPoint courses = m_homework->at(waitButton("viewCoursesButton"));
    waitButton("viewCoursesButton")->click();
    QVERIFY(m_homework->waitForPage(8));
    UIVideoCoursesItem* tile = nullptr;
    QVERIFY(waitFor([&] {
        const QList<UIVideoCoursesItem*> tiles = tab.relatedCoursesPage()->tiles();
        tile = tiles.isEmpty() ? nullptr : tiles.first();
        return tile && homeworktest::hasPicture(tile->coverLabel());
    }));
    clickHomework(courses);
    QVERIFY2(homeworkShows(tile->coverLabel()), "no related courses");
    shot(m_main, "e2e-homework-courses");
    click(m_main, m_homework->at(tile->playButton()));
    QVERIFY2(waitFor([&] { return !livePidsOf(app("Cinaro")).isEmpty(); }), "Cinaro not started");
    const qint64 cinaro = livePidsOf(app("Cinaro")).first();
    const Window player = waitFirstWindow(cinaro);
    QVERIFY2(player.valid(), "no Cinaro window");
    raise(player);
    QVERIFY2(waitMoving(player, QRect(QPoint(0, 0), player.rect.size()), 30000), "Cinaro shows no moving picture");
    QVERIFY(m_http.requestsTo(QByteArray(clipUrlPrefix()) + ClipNames::sd().toUtf8()).size()
            + m_http.requestsTo(QByteArray(clipUrlPrefix()) + ClipNames::hd().toUtf8()).size()
            + m_http.requestsTo(QByteArray(clipUrlPrefix()) + ClipNames::shd().toUtf8()).size() > 0);
    shot(player, "e2e-cinaro");

    // While the player runs, the client takes no click, and its cover shows
    // nothing: it stands at the middle of the window, the page shows there.
    raise(m_main);
    click(m_main, back);
    QTest::qWait(1000); // the back button would change the page within this time
    QVERIFY2(screenmarks::looksLike(m_main.id, m_homework->mark(tile->coverLabel())),
             "the client took a click under the cover");
    const screenmarks::Mark playIcon = m_homework->mark(tile->playButton());
    QVERIFY2(!screenmarks::looksLike(m_main.id, playIcon), "the tile shows no pause while Cinaro plays");
    QVERIFY(waitFor([&] {
        const QList<UIVideoCoursesItem*> tiles = tab.relatedCoursesPage()->tiles();
        return std::all_of(tiles.begin(), tiles.end(),
                           [](UIVideoCoursesItem* t) { return homeworktest::hasPicture(t->coverLabel()); });
    }));
    const QRect middle(QPoint(m_l.main.width() / 2 - 150, m_l.main.height() / 2 - 60), QSize(300, 120));
    // Without a compositing manager a see-through cover would be a black box
    // there. (On the desktop the compositor draws such a cover see-through,
    // and the player, which stays on top, stands where the window manager
    // put it, over the page.)
    if (!g_desktop)
        QVERIFY2(waitShows(m_main, m_homework->mark(middle), 5000), "the cover hides the page while Cinaro plays");
    // The student closes the player: with its title bar's close button on a
    // desktop; on the bare X server, where nothing draws title bars, the
    // system asks it to end.
    if (g_desktop) {
        raise(player);
        closeWithTitleBar(player);
    } else {
        ::kill(pid_t(cinaro), SIGTERM);
    }
    QVERIFY2(waitFor([&] { return isZombieOrGone(cinaro); }), "Cinaro did not end");
    // The cover goes once the client has seen the player end, which may come
    // after the player is gone; a click before that lands on the cover. The
    // tile's play icon comes back with the same step.
    QVERIFY2(waitShows(m_main, playIcon), "the client did not see Cinaro end");
    goBack(5);
    QVERIFY2(homeworkShows(waitButton("deleteButton")), "the cover stayed after Cinaro ended");

    // The listen-in room plays the recording of the room it names, and goes with Escape.
    if (m_streams) {
        const QPoint listen = m_homework->at(waitButton("listenButton"));
        const int leaves = roomActions("logoutWatchQueue");
        click(m_main, listen);
        const Window room = waitWindow(m_client, m_l.listenRoom);
        QVERIFY2(room.valid(), "no listen-in room");
        QVERIFY2(waitMoving(room, m_l.listenPlayer, 30000), "the listen-in room plays nothing");
        shot(room, "e2e-listen-room");
        focus(room);
        xdo({"key", "Escape"});
        QVERIFY2(waitFor([&] { return !findWindow(m_client, m_l.listenRoom).valid(); }), "the listen-in room stays");
        QVERIFY2(waitFor([&] { return roomActions("logoutWatchQueue") > leaves; }), "the listener place was not given up");
        QVERIFY2(homeworkShows(waitButton("deleteButton")), "no wait page after the listen-in room");
    } else {
        qInfo("no RTMP server (KOBALU_RTMP_URL): the listen-in room is left out");
    }

    // The question deleted: back to the help types.
    const QPoint deleteAt = m_homework->at(waitButton("deleteButton"));
    waitButton("deleteButton")->click();
    QVERIFY(m_homework->waitForPage(1));
    clickHomework(deleteAt);
    QVERIFY2(homeworkShows(tab.counselingPage()->card(HomePageText)), "not on the help types after the deletion");
    bool deleted = false;
    for (const HttpRequest& r : m_http.requestsTo("/api/user_question.php"))
        deleted = deleted || (r.queryValue("type") == "delete_ask" && r.queryValue("ask_id") == askId);
    QVERIFY2(deleted, "the question was not deleted at the service");
    m_homework.reset();
}

void tst_E2eInstallation::step08_deviceCheckStartsPerivo()
{
    click(m_main, m_l.detection);
    QVERIFY2(waitFor([&] { return !livePidsOf(app("Perivo")).isEmpty(); }), "Perivo not started");
    const qint64 perivo = livePidsOf(app("Perivo")).first();
    QVERIFY(waitFor([&] { return !windowsOf(perivo).isEmpty(); }));
    shot(windowsOf(perivo).first(), "e2e-perivo");
    // A second click starts nothing while the check runs.
    click(m_main, m_l.detection);
    QTest::qWait(1000); // no second Perivo starts within this time
    QCOMPARE(livePidsOf(app("Perivo")).size(), 1);
    // Perivo stays on top of every window: on a desktop it may stand over the
    // main window's buttons, and the student closes it with its own button.
    if (g_desktop) {
        click(windowsOf(perivo).first(), m_l.perivoClose);
        QVERIFY2(waitFor([&] { return isZombieOrGone(perivo); }), "Perivo's close button did not end it");
    }
}

void tst_E2eInstallation::step09_lockSetAndLifted()
{
    click(m_main, m_l.game);
    Window dialog = waitWindow(m_client, m_l.lock);
    QVERIFY2(dialog.valid(), "no lock dialog");
    shot(dialog, "e2e-lock-dialog");
    click(dialog, m_l.lockSetting);
    typeInto(dialog, m_l.lockField, kPin);
    click(dialog, m_l.lockSure);
    typeInto(dialog, m_l.lockField, kPin);
    click(dialog, m_l.lockSure);
    QVERIFY(waitFor([&] {
        for (const HttpRequest& r : m_http.requestsTo("/space/api/game_pwd.php"))
            if (r.queryValue("type") == "lock")
                return true;
        return false;
    }));
    // The dialog turns to its "lock set" page with the reply; from outside
    // the client nothing shows when.
    QTest::qWait(500);
    click(dialog, m_l.lockDone);

    // Locked: the close button asks for the PIN instead of ending the client.
    click(m_main, m_l.close);
    dialog = waitWindow(m_client, m_l.lock);
    QVERIFY2(dialog.valid(), "close did not ask for the PIN");
    QVERIFY(!isZombieOrGone(m_client));
    click(dialog, m_l.unlockCancel);
    QVERIFY2(waitFor([&] { return !findWindow(m_client, m_l.lock).valid(); }), "PIN dialog stays");

    click(m_main, m_l.game);
    dialog = waitWindow(m_client, m_l.lock);
    QVERIFY2(dialog.valid(), "no unlock dialog");
    typeInto(dialog, m_l.unlockField, kPin);
    click(dialog, m_l.unlockSure);
    QVERIFY(waitFor([&] {
        for (const HttpRequest& r : m_http.requestsTo("/space/api/game_pwd.php"))
            if (r.queryValue("type") == "unlock")
                return true;
        return false;
    }));
    QVERIFY2(waitFor([&] { return !findWindow(m_client, m_l.lock).valid(); }, 5000), "lock not lifted");
    QVERIFY(!isZombieOrGone(m_client));
}

void tst_E2eInstallation::step10_servicePageInPagoraReceivesLogin()
{
    click(m_main, m_l.contactButton);
    const Window box = waitWindow(m_client, m_l.contact);
    QVERIFY2(box.valid(), "no contact box");
    click(box, m_l.online);
    QVERIFY2(waitFor([&] { return !livePidsOf(app("Pagora")).isEmpty(); }), "Pagora not started");
    // The page's client function is called with the user and the credential.
    QVERIFY2(m_http.waitForRequests("/browser/record", 1, 40000), "page did not get the login");
    const QByteArray record = m_http.requestsTo("/browser/record").last().body;
    QVERIFY2(record.contains("\"demo\""), record.constData());
    QVERIFY2(record.contains(demoCredential("demo123").toUtf8()), record.constData());
    const qint64 pagora = livePidsOf(app("Pagora")).first();
    if (!windowsOf(pagora).isEmpty())
        shot(windowsOf(pagora).first(), "e2e-pagora");
    // On a desktop the student closes it with its title bar's close button.
    if (!g_desktop)
        return;
    const Window browser = waitFirstWindow(pagora);
    QVERIFY2(browser.valid(), "no Pagora window");
    raise(browser);
    closeWithTitleBar(browser);
    QVERIFY2(waitFor([&] { return isZombieOrGone(pagora); }), "Pagora did not end with its window");
}

void tst_E2eInstallation::step11_switchUserRestartsClient()
{
    const qint64 before = m_client;
    click(m_main, m_l.menuButton);
    const Window menu = waitWindow(m_client, m_l.menu);
    QVERIFY2(menu.valid(), "no title menu");
    shot(menu, "e2e-title-menu");
    click(menu, m_l.switchUser);
    QVERIFY2(waitFor([&] { return isZombieOrGone(before); }), "client did not end");
    // The companions went with it.
    QVERIFY(waitFor([&] { return livePidsOf(app("Perivo")).isEmpty() && livePidsOf(app("Pagora")).isEmpty(); }));
    m_client = waitNewClient({before});
    QVERIFY2(m_client, "no new client after the restart");
    m_main = waitLoginPage(m_client);
    QVERIFY(m_main.valid());
    QVERIFY2(!wardelLog().contains("record: code"), qPrintable(wardelLog()));
}

void tst_E2eInstallation::step12_quitLeavesWatchdogRecord()
{
    logIn(m_client, m_main);
    const qint64 before = m_client;
    click(m_main, m_l.close);
    QVERIFY2(waitFor([&] { return isZombieOrGone(before); }), "close did not end the client");
    QVERIFY2(waitFor([&] { return wardelLog().contains("record: code 1"); }), qPrintable(wardelLog()));
    QSettings settings(app("config.ini"), QSettings::IniFormat);
    QCOMPARE(settings.value("Running/onceDetect").toString(), QStringLiteral("1"));
}

void tst_E2eInstallation::step13_invitationRefusedAndAccepted()
{
    m_client = startClient();
    m_main = waitLoginPage(m_client);
    QVERIFY(m_main.valid());
    m_echo.clearReceived();
    logIn(m_client, m_main);
    QVERIFY(waitFor([&] { return m_echo.received().join('\n').contains("\"login\""); }));

    m_echo.clearReceived();
    m_echo.sendInvitation("9001", QStringLiteral("王老师"), "rtmp://127.0.0.1/live/demo_room.flv@demo", "demo_stream",
                          "30001");
    Window box = waitWindow(m_client, m_l.invite);
    QVERIFY2(box.valid(), "no invitation");
    shot(box, "e2e-invitation");
    click(box, m_l.refuse);
    QVERIFY2(waitFor([&] { return m_echo.received().join('\n').contains("9001"); }), "refusal not sent");

    if (!m_streams)
        QSKIP("needs the RTMP server of scripts/test (KOBALU_RTMP_URL) for the room");
    const int queued = roomActions("joinMicQueue");
    const Window room = acceptInvitation("9002");
    QVERIFY2(room.valid(), "no homework-help room after the accepted invitation");
    checkRoomInUse(room, queued, true, QStringLiteral("e2e-room"));
    if (QTest::currentTestFailed())
        return;

    // The tutor ends the microphone: the room goes, and the student's stream with it.
    QVERIFY(tutor(QStringLiteral("end")));
    checkRoomLeft();
}

// In a room while on air, the chat's picture windows close as a student
// closes them: the chooser cancelled with Escape and with its button, then a
// picture chosen and sent, and the tutor's picture opened in the preview and
// closed by the window's close. None of them asks whether to leave the room,
// and the names over the videos stay.
void tst_E2eInstallation::step13a_roomPictureWindowsAskNothing()
{
    if (!m_streams)
        QSKIP("needs the RTMP server of scripts/test (KOBALU_RTMP_URL) for the room");
    const int queued = roomActions("joinMicQueue");
    const Window room = acceptInvitation("9004");
    QVERIFY2(room.valid(), "no homework-help room after the accepted invitation");
    checkRoomLive(room, queued, true);
    if (QTest::currentTestFailed())
        return;
    const int leaves = roomActions("unRegMic") + roomActions("closeMic");
    const QString photo = m_clips.filePath(QStringLiteral("board.png"));
    QVERIFY(QImage::fromData(demoPicturePng(64, 48, 0x3070b0u)).save(photo));

    for (const QString& answer : {QStringLiteral("Escape"), QStringLiteral("Cancel"), QStringLiteral("choose")}) {
        const int uploads = m_http.requestsTo("/kbtv/ask_image_action.php").size();
        raise(room);
        click(room, m_l.roomImageButton);
        const Window chooser = waitWindowTitled(m_client, QStringLiteral("选择图像"));
        QVERIFY2(chooser.valid(), "no picture chooser");
        if (answer == QLatin1String("Cancel")) {
            click(chooser, chooserCancel(chooser.rect.size()));
        } else {
            focus(chooser);
            if (answer == QLatin1String("choose"))
                xdo({"type", "--delay", "12", photo});
            xdo({"key", answer == QLatin1String("choose") ? QStringLiteral("Return") : answer});
        }
        // A Return that only closed the file name's completion list is pressed again.
        if (answer == QLatin1String("choose") && !waitWindowGone(m_client, chooser, 3000))
            xdo({"key", "Return"});
        QVERIFY2(waitWindowGone(m_client, chooser), qPrintable("the chooser stays after " + answer));
        if (answer == QLatin1String("choose"))
            QVERIFY2(m_http.waitForRequests("/kbtv/ask_image_action.php", uploads + 1, kWaitMs),
                     "the chosen picture was not sent");
        checkRoomStays(room, leaves);
        checkRoomCaptions(room);
        if (QTest::currentTestFailed())
            return;
    }

    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(m_http.baseUrl() + "/demo/pictures/board_1.png")));
    QVERIFY(waitFor([&] { return reply->isFinished(); }));
    const QRgb colour = QImage::fromData(reply->readAll()).pixel(2, 2);
    reply->deleteLater();
    QVERIFY(tutor(QStringLiteral("picture")));
    QPoint picture;
    QVERIFY2(waitFor([&] { return !(picture = chatPicture(room, colour)).isNull(); }),
             "the tutor's picture does not show in the chat");
    click(room, picture);
    const Window preview = waitWindowTitled(m_client, QStringLiteral("图片预览"));
    QVERIFY2(preview.valid(), "no picture preview");
    shot(preview, "e2e-room-picture-preview");
    // The student closes it with its title bar's close button on a desktop;
    // on the bare X server, as that button would ask it.
    if (g_desktop)
        closeWithTitleBar(preview);
    else
        QVERIFY(askWindowToClose(preview.id));
    QVERIFY2(waitWindowGone(m_client, preview), "the preview stays");
    checkRoomStays(room, leaves);
    checkRoomCaptions(room);
}

// While on air in a room, another tutor's invitation is accepted: the first
// visit ends as a leave would (its group left, its place given up, its stream
// gone from the RTMP server) and the second runs in the same window.
void tst_E2eInstallation::step13b_secondInvitationEndsTheFirstVisit()
{
    if (!m_streams)
        QSKIP("needs the RTMP server of scripts/test (KOBALU_RTMP_URL) for the room");
    const QString first = QStringLiteral("demo_stream");
    const QString second = QStringLiteral("demo_stream_2");
    QVERIFY2(rtmpPublishing(first + QStringLiteral("_10001")), "the student is not on air in the first room");
    auto leftFirst = [&] {
        for (const HttpRequest& r : m_http.requestsTo("/kbtv/homework_action.php"))
            if ((r.formValue("method") == "closeMic" || r.formValue("method") == "unRegMic")
                && r.formValue("channel") == first)
                return true;
        return false;
    };
    QVERIFY(!leftFirst());
    m_echo.clearReceived();
    const int queued = roomActions("joinMicQueue");
    const Window room = acceptInvitation("9005", second);
    QVERIFY2(room.valid(), "no room after the second invitation");
    QVERIFY2(waitFor([&] {
        return !m_echo.received().filter(QStringLiteral("\"type\":\"leave_group\"")).filter(
            QStringLiteral("\"group\":\"%1\"").arg(first)).isEmpty();
    }), "the first room's group was not left");
    QVERIFY2(waitFor(leftFirst), "the first room's place was not given up");
    QVERIFY2(waitFor([&] { return !rtmpPublishing(first + QStringLiteral("_10001")); }, 30000),
             "the student still publishes to the first room");
    checkRoomLive(room, queued, true);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(rtmpPublishing(second + QStringLiteral("_10001")));
    shot(room, "e2e-room-second-visit");
    QVERIFY(tutor(QStringLiteral("end")));
    checkRoomLeft();
}

// Two more visits in the client of step 13, each ended as the student ends
// one (on a desktop with the room's title bar, else the tutor ends it): the
// main window comes back as it was after the first visit, every time, and
// the client never draws into a window that is gone.
void tst_E2eInstallation::step13c_laterVisitsLeaveMainWindowWhole()
{
    if (!m_streams)
        QSKIP("needs the RTMP server of scripts/test (KOBALU_RTMP_URL) for the room");
    const auto picture = [this] { return screenmarks::grab(m_main.id, QRect(QPoint(0, 0), m_l.main)); };
    // The main window alone, the ending's toast gone.
    QVERIFY(waitFor([&] {
        m_main = findWindow(m_client, m_l.main);
        return m_main.valid() && windowsOf(m_client).size() == 1;
    }));
    parkPointer();
    QImage first;
    QVERIFY(waitFor([&] {
        const QImage before = picture();
        QTest::qWait(300); // its time labels tick each second; the rest stays
        first = picture();
        return screenmarks::differingShare(before, first) < 0.002;
    }));
    shot(m_main, "e2e-main-after-visit-1");
    const qint64 errorsFrom = QFileInfo(clientErrorFile()).size();
    for (const QString& tutorId : {QStringLiteral("9011"), QStringLiteral("9012")}) {
        const int queued = roomActions("joinMicQueue");
        const Window room = acceptInvitation(tutorId);
        QVERIFY2(room.valid(), "no homework-help room after the accepted invitation");
        checkRoomLive(room, queued, true);
        if (QTest::currentTestFailed())
            return;
        if (g_desktop)
            leaveByTitleBar(room);
        else
            QVERIFY(tutor(QStringLiteral("end")));
        if (QTest::currentTestFailed())
            return;
        checkRoomLeft();
        if (QTest::currentTestFailed())
            return;
        m_main = waitWindow(m_client, m_l.main);
        parkPointer();
        const bool whole = waitFor([&] { return screenmarks::differingShare(first, picture()) < 0.005; });
        shot(m_main, "e2e-main-after-visit-" + QString::number(tutorId == QLatin1String("9011") ? 2 : 3));
        if (!whole) {
            QStringList shown;
            for (const Window& w : windowsOf(m_client))
                shown << QStringLiteral("%1x%2+%3+%4").arg(w.rect.width()).arg(w.rect.height()).arg(w.rect.x()).arg(w.rect.y());
            QFAIL(qPrintable("the main window is not whole after the visit; the client shows " + shown.join(", ")));
        }
        QVERIFY2(drawingErrorsSince(errorsFrom).isEmpty(), qPrintable(drawingErrorsSince(errorsFrom).join('\n')));
    }
}

void tst_E2eInstallation::step14_quitFromRoom()
{
    // The student publishes in a room, a companion runs, and the client is
    // asked to end. (The companion starts last: it stays on top of every
    // window, the invitation's buttons too.)
    const Window room = acceptInvitation("9003");
    QVERIFY2(room.valid(), "no homework-help room after the accepted invitation");
    QVERIFY2(tutor("agree"), "the tutor's agreement reached no client");
    QVERIFY2(waitFor([&] { return !studentStream().isEmpty(); }, 30000), "the student's stream is not published");
    auto* perivo = new QProcess;
    perivo->setWorkingDirectory(m_app.path());
    perivo->start(app("Perivo"), {"x"});
    m_started << perivo;
    QVERIFY(waitFor([&] { return !livePidsOf(app("Perivo")).isEmpty(); }));
    const int records = wardelLog().count("record: code 1");
    // The desktop session ends: the window system asks the room to close, then the client to end.
    ::kill(pid_t(m_client), SIGTERM);
    QVERIFY2(waitFor([&] { return isZombieOrGone(m_client); }), "the client did not end");
    QVERIFY2(waitFor([&] { return companionsGone(); }), "a companion program outlived the client");
    QVERIFY2(waitFor([&] { return studentStream().isEmpty(); }, 30000), "the student's stream outlived the client");
    QVERIFY2(waitFor([&] { return wardelLog().count("record: code 1") > records; }), qPrintable(wardelLog()));
}

// As the superuser (the suite's machines run as root), the client started
// the way scripts/run starts it, without the suite's own settings for the
// web engine's sandbox: an invitation leads into a room whose chat works.
void tst_E2eInstallation::step14a_runScriptEnvironmentReachesRoom()
{
    if (!m_streams)
        QSKIP("needs the RTMP server of scripts/test (KOBALU_RTMP_URL) for the room");
    m_client = startClient({}, Launch::RunScript);
    m_main = waitLoginPage(m_client);
    QVERIFY(m_main.valid());
    m_echo.clearReceived();
    logIn(m_client, m_main);
    QVERIFY(waitFor([&] { return m_echo.received().join('\n').contains("\"login\""); }));
    const Window room = acceptInvitation(QStringLiteral("9021"));
    QVERIFY2(room.valid(), "no homework-help room after the accepted invitation");
    checkRoomChat(room);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(tutor(QStringLiteral("end")));
    checkRoomLeft();
    if (QTest::currentTestFailed())
        return;
    // The student ends the client with its own close button.
    const qint64 client = m_client;
    m_main = waitWindow(client, m_l.main);
    click(m_main, m_l.close);
    QVERIFY2(waitFor([&] { return isZombieOrGone(client); }), "the client did not end");
}

void tst_E2eInstallation::step15_crashLeavesDumpAndRecord()
{
    m_client = startClient();
    m_main = waitLoginPage(m_client);
    QVERIFY(m_main.valid());
    logIn(m_client, m_main);
    // A companion runs when the client crashes.
    auto* perivo = new QProcess;
    perivo->setWorkingDirectory(m_app.path());
    perivo->start(app("Perivo"), {"x"});
    m_started << perivo;
    QVERIFY(waitFor([&] { return !livePidsOf(app("Perivo")).isEmpty(); }));
    const int records = wardelLog().count("record: code");
    // The fault lands on the GUI thread, as a fault in the client's own code
    // would; a process-wide signal may pick a library's thread in the middle
    // of holding a lock that the crash path then waits for until its deadline.
    QVERIFY(waitFor([&] { return sleepsInEventLoop(m_client); }));
    ::syscall(SYS_tgkill, pid_t(m_client), pid_t(m_client), SIGSEGV);
    QVERIFY(waitFor([&] { return isZombieOrGone(m_client); }));
    QVERIFY2(waitFor([&] { return wardelLog().count("record: code") > records; }), qPrintable(wardelLog()));
    QVERIFY(waitFor([&] { return !QDir(app("dumpFile")).entryList(QDir::Files).isEmpty(); }));
    QVERIFY2(waitFor([&] { return companionsGone(); }), "a companion program outlived the crash");
}

void tst_E2eInstallation::step16_logsHoldNoSecret()
{
    QVERIFY(!m_sessions.isEmpty());
    QStringList secrets{demoCredential("demo123"), QStringLiteral("13800000000"),
                              QStringLiteral("txSecret=demo10001"), "pwd=" + StackedPassword::encodePin(kPin),
                              kPin.split("").join("   ").trimmed()};
    secrets << m_sessions << m_requestSecrets;
    const QRegularExpression pin(QStringLiteral("(?<![0-9])%1(?![0-9])").arg(kPin));
    // The push address's query in any form but a masked one.
    const QRegularExpression pushQuery(QStringLiteral("tx(?:Secret|Time)=(?!\\*)"));
    const QStringList files = allLogFiles();
    QVERIFY(files.size() >= 4);
    for (const QString& path : files) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString asUtf16 = readUtf16(bytes);
        const QString asUtf8 = QString::fromUtf8(bytes);
        for (const QString& text : {asUtf16, asUtf8}) {
            for (const QString& secret : secrets)
                QVERIFY2(!text.contains(secret, Qt::CaseInsensitive), qPrintable(path + " holds " + secret));
            QVERIFY2(!pin.match(text).hasMatch(), qPrintable(path + " holds the PIN"));
            QVERIFY2(!pushQuery.match(text).hasMatch(), qPrintable(path + " holds the push address's query"));
        }
    }
}

QTEST_MAIN(tst_E2eInstallation)
#include "tst_e2e_installation.moc"
