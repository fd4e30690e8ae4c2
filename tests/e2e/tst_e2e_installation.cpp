// The installation tried as a new user would: the six programs copied out of
// the build's application folder, the stand-in service in this process, and
// every action a mouse click or a keystroke from outside (xdotool) on the real
// windows. Results are read from what crosses the programs' borders: requests
// and echo frames the service records, processes, windows, files and logs.
//
// Where to click comes from the same widget classes built here, off screen of
// the client, so the suite follows the layout instead of pinning pixels.
//
// One ordered scenario: the slots step01_ to step11_ run in order as one
// session of one user, each from the state the step before it left. Once a
// step fails, the steps after it are skipped (the last, which reads the logs
// of the run, still runs): they would only fail for want of that state.
#include "ChildPrograms.h"
#include "BrowserPages.h"
#include "DemoFamilies.h"
#include "DemoService.h"
#include "StandinEchoServer.h"
#include "StandinHttpServer.h"
#include "TutorDemo.h"
#include "UpdateFeed.h"

#include "Login/UILogin.h"
#include "MainWindow/UIMainWindow.h"
#include "MainWindow/UIWndManager.h"
#include "TitleBar/ContactDlg.h"
#include "TitleBar/UITitleBar.h"
#include "TitleBar/UITitleMenuAction.h"
#include "TitleBar/UITitleNoGames.h"
#include "TitleBar/UITitleUpdateVersion.h"
#include "Utils/Utils.h"
#include "widgets/DialogMessage.h"
#include "mainWindow/UpdateKobalu.h"
#include "updateWindow/BodyWidget.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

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

// Visible top-level windows of a process, from the X server.
QList<Window> windowsOf(qint64 pid)
{
    QList<Window> result;
    const QStringList ids = xdo({"search", "--all", "--onlyvisible", "--pid", QString::number(pid), ""})
                                .split('\n', Qt::SkipEmptyParts);
    for (const QString& idText : ids) {
        Window w;
        w.id = idText.trimmed().toULongLong();
        QHash<QString, int> v;
        for (const QString& line : xdo({"getwindowgeometry", "--shell", idText.trimmed()}).split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                v.insert(line.left(eq), line.mid(eq + 1).toInt());
        }
        w.rect = QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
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

Window waitWindow(qint64 pid, const QSize& size, int ms = kWaitMs)
{
    Window found;
    waitFor([&] {
        found = findWindow(pid, size);
        return found.valid();
    }, ms);
    return found;
}

void click(const Window& w, const QPoint& offset)
{
    const QPoint at = w.rect.topLeft() + offset;
    xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    // The client takes the click before the next input comes; nothing outside
    // the client shows when it has.
    QTest::qWait(150);
}

// No window manager runs: the window gets the input focus from us, the line
// edit from the click, the text from the keyboard.
void typeInto(const Window& w, const QPoint& field, const QString& text)
{
    xdo({"windowfocus", QString::number(w.id)});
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
    QPoint game, contactButton, detection, menuButton, close;
    QPoint switchUser;
    QPoint unlockCancel, lockClose, lockSetting, lockField, lockSure, lockDone, unlockField, unlockSure;
    QPoint accept, refuse;
    QPoint online, noticeDone;
    QPoint updateNow, updateComplete;
};

QString readUtf16(const QByteArray& bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

QList<qint64> pidsOf(const QString& path) { return childprograms::pidsOfExecutable(path); }

using childprograms::isZombieOrGone;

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
    void step03_lessonPageShowsBookedLessons();
    void step04_deviceCheckStartsPerivo();
    void step05_lockSetAndLifted();
    void step06_servicePageInPagoraReceivesLogin();
    void step07_switchUserRestartsClient();
    void step08_quitLeavesWatchdogRecord();
    void step09_invitationRefusedAndAccepted();
    void step10_crashLeavesDumpAndRecord();
    void step11_logsHoldNoSecret();

private:
    QString app(const QString& name) const { return m_app.filePath(name); }
    void computeLayout();
    qint64 startClient(const QStringList& args = {});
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
    qint64 m_client = 0;
    // The step that failed, after which the session's state is unknown.
    QString m_brokenAt;
    Window m_main;
    QList<QProcess*> m_started;
};

void tst_E2eInstallation::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run)");
    QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is missing: run scripts/install-deps");
    childprograms::usePrivateTempDir(QStringLiteral("e2e-tmp"));
    m_screenshots = qEnvironmentVariable("KOBALU_SCREENSHOT_DIR");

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
    demo.updatePath = QStringLiteral("127.0.0.1:%1/update").arg(m_http.port());
    installDemoService(m_http, demo);
    connect(&m_http, &StandinHttpServer::requestReceived, this, [this](const HttpRequest& r) {
        static const QRegularExpression cookie(QStringLiteral("PHPSESSID=([^;\\s]+)"));
        const auto m = cookie.match(QString::fromUtf8(r.header("Cookie")));
        if (m.hasMatch() && !m_sessions.contains(m.captured(1)))
            m_sessions << m.captured(1);
    });
    installBrowserPages(m_http);
    installTutorDemo(m_http);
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

    computeLayout();
}

void tst_E2eInstallation::init()
{
    const QLatin1String step(QTest::currentTestFunction());
    if (!m_brokenAt.isEmpty() && step != QLatin1String("step11_logsHoldNoSecret"))
        QSKIP(qPrintable(QStringLiteral("the session broke at %1").arg(m_brokenAt)));
}

void tst_E2eInstallation::cleanup()
{
    if (QTest::currentTestFailed() && m_brokenAt.isEmpty())
        m_brokenAt = QLatin1String(QTest::currentTestFunction());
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
        bar->findChild<QLabel*>("UserHeadLabel")->setText(QStringLiteral("演示同学"));
        bar->layout()->activate();
        m_l.game = centreIn(bar->findChild<QWidget*>("gameButton"), &window);
        m_l.contactButton = centreIn(bar->findChild<QWidget*>("contactButton"), &window);
        m_l.detection = centreIn(bar->findChild<QWidget*>("detectionButton"), &window);
        m_l.menuButton = centreIn(bar->findChild<QWidget*>("menuButton"), &window);
        m_l.close = centreIn(bar->findChild<QWidget*>("closeButton"), &window);
        window.stack()->setCurrentWidget(window.mainWindow());
        window.mainWindow()->layout()->activate();
        m_l.tutorTab = centreIn(window.mainWindow()->findChild<QPushButton*>("tutorButton"), &window);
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

void tst_E2eInstallation::cleanupTestCase()
{
    for (const QString& name : kPrograms)
        for (qint64 pid : pidsOf(app(name)))
            ::kill(pid_t(pid), SIGKILL);
    for (QProcess* p : m_started) {
        p->waitForFinished(2000);
        delete p;
    }
}

qint64 tst_E2eInstallation::startClient(const QStringList& args)
{
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setWorkingDirectory(m_app.path());
    process->start(app("Kobalu"), args);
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
    // A first login starts the device check on its own.
    QVERIFY2(waitFor([&] { return !livePidsOf(app("Perivo")).isEmpty(); }), "Perivo not started after first login");
    for (qint64 pid : livePidsOf(app("Perivo")))
        ::kill(pid_t(pid), SIGTERM);
    QVERIFY(waitFor([&] { return livePidsOf(app("Perivo")).isEmpty(); }));
    click(notice, m_l.noticeDone);
    QVERIFY2(waitFor([&] { return !findWindow(m_client, m_l.notice).valid(); }), "notice stays");
}

void tst_E2eInstallation::step03_lessonPageShowsBookedLessons()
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

void tst_E2eInstallation::step04_deviceCheckStartsPerivo()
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
}

void tst_E2eInstallation::step05_lockSetAndLifted()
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

void tst_E2eInstallation::step06_servicePageInPagoraReceivesLogin()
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
}

void tst_E2eInstallation::step07_switchUserRestartsClient()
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

void tst_E2eInstallation::step08_quitLeavesWatchdogRecord()
{
    logIn(m_client, m_main);
    const qint64 before = m_client;
    click(m_main, m_l.close);
    QVERIFY2(waitFor([&] { return isZombieOrGone(before); }), "close did not end the client");
    QVERIFY2(waitFor([&] { return wardelLog().contains("record: code 1"); }), qPrintable(wardelLog()));
    QSettings settings(app("config.ini"), QSettings::IniFormat);
    QCOMPARE(settings.value("Running/onceDetect").toString(), QStringLiteral("1"));
}

void tst_E2eInstallation::step09_invitationRefusedAndAccepted()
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

    const int logs = m_http.requestsTo("/api/log.php").size();
    m_echo.sendInvitation("9002", QStringLiteral("李老师"), "rtmp://127.0.0.1/live/demo_room.flv@demo", "demo_stream",
                          "30002");
    box = waitWindow(m_client, m_l.invite);
    QVERIFY2(box.valid(), "no second invitation");
    click(box, m_l.accept);
    QVERIFY2(m_http.waitForRequests("/api/log.php", logs + 1, kWaitMs), "acceptance not reported");
    // The top-level window makes way for the room.
    QVERIFY2(waitFor([&] { return !findWindow(m_client, m_l.main).valid(); }), "main window still shown");
    QVERIFY(waitFor([&] { return !windowsOf(m_client).isEmpty(); }));
    shot(windowsOf(m_client).first(), "e2e-room");
}

void tst_E2eInstallation::step10_crashLeavesDumpAndRecord()
{
    // A companion runs when the client crashes.
    const QList<qint64> before = livePidsOf(app("Kobalu"));
    QVERIFY(!before.isEmpty());
    auto* perivo = new QProcess;
    perivo->setWorkingDirectory(m_app.path());
    perivo->start(app("Perivo"), {"x"});
    m_started << perivo;
    QVERIFY(waitFor([&] { return !livePidsOf(app("Perivo")).isEmpty(); }));
    const int records = wardelLog().count("record: code");
    ::kill(pid_t(m_client), SIGSEGV);
    QVERIFY(waitFor([&] { return isZombieOrGone(m_client); }));
    QVERIFY2(waitFor([&] { return wardelLog().count("record: code") > records; }), qPrintable(wardelLog()));
    QVERIFY(waitFor([&] { return !QDir(app("dumpFile")).entryList(QDir::Files).isEmpty(); }));
    QVERIFY2(waitFor([&] {
        for (const QString& name : kPrograms)
            if (name != "Kobalu" && name != "Wardel" && !livePidsOf(app(name)).isEmpty())
                return false;
        return true;
    }), "a companion program outlived the crash");
}

void tst_E2eInstallation::step11_logsHoldNoSecret()
{
    QVERIFY(!m_sessions.isEmpty());
    QStringList secrets{demoCredential("demo123"), QStringLiteral("13800000000"),
                              QStringLiteral("txSecret=demo10001"), "pwd=" + StackedPassword::encodePin(kPin),
                              kPin.split("").join("   ").trimmed()};
    secrets << m_sessions;
    const QRegularExpression pin(QStringLiteral("(?<![0-9])%1(?![0-9])").arg(kPin));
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
        }
    }
}

QTEST_MAIN(tst_E2eInstallation)
#include "tst_e2e_installation.moc"
