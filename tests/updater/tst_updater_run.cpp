// The whole update run in a test application folder: window states and modes,
// stopping the client, installation, failure reports and the restart.

#include "BodyWidget.h"
#include "FloodServer.h"
#include "InstallJournal.h"
#include "Platform.h"
#include "StandinHttpServer.h"
#include "TipMessageBox.h"
#include "UpdateFeed.h"
#include "UpdateKobalu.h"
#include "UpdateTipDlg.h"
#include "UpdaterEnv.h"
#include "UpdaterFixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace standin;
using namespace updaterfixture;

namespace {


// Stands in for the platform's process control, so that a run can stop a client without a real
// process. It reports one running client until the first kill, and records which name and folder
// that kill was given and how far the run had got.
class FakeProcesses : public platform::ProcessControl {
public:
    // Only the Kobalu program name matches, and the folder argument is ignored. After kill() has
    // cleared running the list is empty, so code that looks again sees the client gone.
    QList<qint64> find(const QString& imageName, const QString&) override
    {
        return running && imageName == platform::programFileName("Kobalu") ? QList<qint64>{4242} : QList<qint64>{};
    }
    bool kill(const QString& imageName, int, const QString& folder) override
    {
        killed << imageName;
        killedIn = folder;
        // The probe is called inside the kill, so the number is what the server had received at
        // that very moment. A count of 0 proves that stopping the client came before the first
        // request.
        requestsAtKill = probe ? probe() : -1;
        running = false;
        return true;
    }
    bool running = true;
    QStringList killed;
    QString killedIn;  // the folder of the last kill
    // -1 means that no kill took place or that no probe was set. It differs from 0, so a
    // comparison with 0 also fails when the client was not stopped at all.
    int requestsAtKill = -1;
    std::function<int()> probe;
};

// Takes the place of the browser. QDesktopServices calls the handler by its slot name, which is
// why this needs Q_OBJECT and a slot taking a QUrl.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// The folder is created on demand two levels above the test binaries. The cleaned path is returned
// because the raw one still contains the "../.." steps.
QString screenshotDir()
{
    const QString dir = QDir(QStringLiteral(KOBALU_TEST_BIN_DIR)).absoluteFilePath("../../screenshots");
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

} // namespace

// Each test starts from what init() builds: an installed application, a folder of served files and
// a listening server. A test adjusts m_feed, calls startFeed(), and only then constructs an
// UpdateKobalu window. The outcome is read from the window's state (1 while offering, 2 while
// updating, 3 once installed), from m_dialogs, from the server's request log and from the files on
// disk.
class tst_UpdaterRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fullRun_data();
    void fullRun();
    void modes_data();
    void modes();
    void failures_data();
    void failures();
    void downloadPageButton();
    void resumesWhatAKilledRunLeft_data();
    void resumesWhatAKilledRunLeft();
    void truncatedFilesAreNeverInstalled_data();
    void truncatedFilesAreNeverInstalled();
    void oneNameUnderTwoKeys();
    void manifestLimits_data();
    void manifestLimits();
    void freeSpace_data();
    void freeSpace();
    void interruptedInstallIsFinishedAtStart_data();
    void interruptedInstallIsFinishedAtStart();
    void screenshots();

private:
    void startFeed();
    void writeInstalled(const QJsonArray& data);
    QByteArray installedManifest() const { return readAll(m_app + "/config/updateCfg.json"); }
    QStringList startedArgs() const;
    void click(QWidget* root, const char* name);
    QString base() const { return m_server->baseUrl(); }
    // Runs the update in "handleSelectUpdate" mode until it is installed or
    // has reported its failure; the failure's description, or "" when installed.
    QString runUpdate(const QString& manifestUrl);
    // Nothing of a failed run reached the installation.
    void verifyUntouched(const QByteArray& manifestBefore);

    // Holds the application, staging and served folders of one test. It is a pointer so that
    // init() can make a fresh directory and cleanup() can remove it with all its contents for each
    // data row.
    QTemporaryDir* m_root = nullptr;
    QString m_app;
    QString m_staging;
    QString m_served;
    StandinHttpServer* m_server = nullptr;
    // Describes what the server will offer. Changes belong before startFeed(), which hands the
    // options to the server; a test that changes them later calls startFeed() again.
    UpdateFeedOptions m_feed;
    QString m_manifestUrl;
    // One instance serves the whole test program, since initTestCase() registers its address once.
    // Its state therefore carries over between tests, and init() resets it.
    FakeProcesses m_processes;
    // Filled by the hook from initTestCase() with the tip dialogs the run creates. An empty list
    // means that no failure was shown; the exit confirmation is not among them.
    QList<UpdateTipDlg*> m_dialogs;
};

void tst_UpdaterRun::initTestCase()
{
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), {QStringLiteral("Noto Sans CJK SC")});
    UpdateKobalu::setFileVersionReader([](const QString& path) {
        return QFileInfo(path).isFile() ? QStringLiteral("1.0.0.6") : QString();
    });
    // The hook and the process control are set once for all tests. Both refer to this test object,
    // which outlives every window the tests create.
    BodyWidget::setTipDialogHook([this](UpdateTipDlg* dialog) { m_dialogs << dialog; });
    platform::ProcessControl::setInstance(&m_processes);
}

void tst_UpdaterRun::init()
{
    m_root = new QTemporaryDir;
    QVERIFY(m_root->isValid());
    m_app = m_root->filePath("app");
    // The staging folder lies two levels below "tmp", and only "tmp" itself is created here. The
    // run has to make the rest, and an escaping name has a parent folder in which failures() can
    // look for it.
    m_staging = m_root->filePath("tmp/Kobalu/UpdateTemp");
    m_served = m_root->filePath("served");
    updater::setAppDir(m_app);
    updater::setTempDir(m_staging);
    QDir().mkpath(m_app);
    QDir().mkpath(m_root->filePath("tmp"));
    // A small recording program is copied in under the client's name. When the updater starts the
    // client, this program runs instead and startedArgs() can read what it was given.
    QVERIFY(QFile::copy(QStringLiteral(KOBALU_TEST_BIN_DIR "/updater_recording_client"),
                        m_app + "/" + platform::programFileName("Kobalu")));

    // Installed: a.dll (old), old.dll, a kept resource.
    QVERIFY(writeFile(m_app + "/a.dll", "old a"));
    QVERIFY(writeFile(m_app + "/old.dll", "dropped"));
    QVERIFY(writeFile(m_app + "/resources/keep.png", "keep"));
    // The fkey tells whether an entry has changed. Against the feed below, a-v1 becomes a-v2 and
    // is fetched, old-v1 has no counterpart and is dropped, and res-v1 is the same on both sides.
    writeInstalled({QJsonObject{{"fkey", "a-v1"}, {"fname", "/a.dll"}},
                    QJsonObject{{"fkey", "old-v1"}, {"fname", "/old.dll"}},
                    QJsonObject{{"fkey", "res-v1"}, {"fname", "/resources/keep.png"}}});

    // Served: a.dll changed, b.dll and sub/c.dll new, a new resource and the kept one.
    QVERIFY(writeFile(m_served + "/a.dll", "new a"));
    // The sizes of b.dll and c.dll are chosen to lie above the 40000 bytes at which several tests
    // cut a transfer. The rest is then 30000 bytes for b.dll and 10000 for c.dll.
    QVERIFY(writeFile(m_served + "/b.dll", pattern(70000, 2)));
    QVERIFY(writeFile(m_served + "/sub/c.dll", pattern(50000, 3)));
    QVERIFY(writeFile(m_served + "/resources/new.png", "new png"));
    QVERIFY(writeFile(m_served + "/resources/keep.png", "keep"));
    m_feed = UpdateFeedOptions();
    m_feed.files = {{"/a.dll", m_served + "/a.dll", "a-v2"},
                    {"/b.dll", m_served + "/b.dll", "b-v1"},
                    {"/sub/c.dll", m_served + "/sub/c.dll", "c-v1"},
                    {"/resources/new.png", m_served + "/resources/new.png", "res-v2"},
                    {"/resources/keep.png", m_served + "/resources/keep.png", "res-v1"}};

    m_server = new StandinHttpServer;
    QVERIFY(m_server->listen());
    // Failure reports are posted here. Without the route a report would get no proper answer, and
    // the tests read its text from the request log.
    m_server->on("POST", "/kbtv/global_debug.php", [](const HttpRequest&) { return HttpResponse::json("{}"); });
    // The server's address is known only once it listens, so config.ini is written after listen().
    // sync() puts it on disk before a window is constructed.
    QSettings config(m_app + "/config.ini", QSettings::IniFormat);
    config.setValue("Service/MainWebHost", m_server->baseUrl());
    config.sync();

    m_processes.running = true;
    m_processes.killed.clear();
    m_processes.requestsAtKill = -1;
    m_processes.probe = [this] { return m_server->requests().size(); };
    m_dialogs.clear();
    // The policy store is shared by the whole process and is not part of the temporary folder. A
    // version recorded by an earlier row would otherwise make the checks for an absent
    // DisplayVersion fail.
    platform::PolicyStore::instance().removeKey(QString::fromLatin1(UpdateKobalu::registryKey()));
    // Clears the probe that freeSpace() installs, which would otherwise report a nearly full disk
    // to the tests that follow.
    updater::setFreeSpaceProbe({});
}

void tst_UpdaterRun::cleanup()
{
    delete m_server;
    m_server = nullptr;
    delete m_root;
    m_root = nullptr;
}

void tst_UpdaterRun::startFeed() { m_manifestUrl = installUpdateFeed(*m_server, m_feed); }

// Failures of the waiting itself come back as texts in angle brackets, which equal neither "" nor
// an expected description. QVERIFY cannot be used here, because it leaves with a plain return and
// this method returns a string.
QString tst_UpdaterRun::runUpdate(const QString& manifestUrl)
{
    // The limit is needed only while the window is constructed, and is set back to 0 at once so
    // that windows of other tests do not get it. The "trickling" row of manifestLimits() relies on
    // this one second.
    BodyWidget::setManifestTimeoutMs(1000);
    UpdateKobalu window(manifestUrl, "handleSelectUpdate");
    BodyWidget::setManifestTimeoutMs(0);
    window.body()->setInstallDelayMs(0);
    window.show();
    // Either outcome ends the wait: state 3 for an installed update, or a tip dialog for a
    // failure. An update that does neither within 20 seconds gives its own text, so it is not
    // mistaken for success.
    if (!QTest::qWaitFor([&] { return window.state() == 3 || !m_dialogs.isEmpty(); }, 20000))
        return QStringLiteral("<neither installed nor failed>");
    if (window.state() == 3)
        return QString();
    // The dialog can appear before the report has reached the server, so its arrival is awaited
    // separately.
    if (!m_server->waitForRequests("/kbtv/global_debug.php", 1, 5000))
        return QStringLiteral("<no report>");
    const QByteArray prefix = "client_type:client, type:student, program:Updater.exe, description: ";
    // The fixed start of the report is cut off by length and not compared here. failures() checks
    // the whole body, prefix included.
    return QString::fromUtf8(m_server->requestsTo("/kbtv/global_debug.php").first().body.mid(prefix.size()));
}

void tst_UpdaterRun::verifyUntouched(const QByteArray& manifestBefore)
{
    QCOMPARE(installedManifest(), manifestBefore);
    QCOMPARE(readAll(m_app + "/a.dll"), QByteArray("old a"));
    QVERIFY(QFile::exists(m_app + "/old.dll"));
    // Asks for a file and not for mere existence, because the "folder" row of failures() itself
    // puts a directory named b.dll there.
    QVERIFY(!QFileInfo(m_app + "/b.dll").isFile());
    // A journal or work folder left behind would make the next start take up an installation that
    // this run has already given up.
    QVERIFY(!QFile::exists(updater::journalPath(m_app)));
    QVERIFY(!QFile::exists(updater::workDir(m_app)));
    const QString key = QString::fromLatin1(UpdateKobalu::registryKey());
    // The key was removed in init(), so a DisplayVersion found here can only have been written by
    // the run under test.
    QVERIFY(!platform::PolicyStore::instance().contains(key, "DisplayVersion"));
}

void tst_UpdaterRun::writeInstalled(const QJsonArray& data)
{
    const QJsonObject root{{"Info", QJsonObject{{"appName", "Kobalu"}, {"version", "1.0.0.1"}}}, {"data", data}};
    // Replaces the whole installed manifest, so a caller passes every entry it wants to keep, not
    // just the new ones.
    QVERIFY(writeFile(m_app + "/config/updateCfg.json", QJsonDocument(root).toJson()));
}

// The arguments are expected one to a line: the lines "handleSelectUpdate" and "--" give a list of
// two. An empty list stands for a client that has not been started, and empty lines are skipped.
QStringList tst_UpdaterRun::startedArgs() const
{
    const QByteArray text = readAll(m_app + "/kobalu-args.txt");
    return text.isEmpty() ? QStringList() : QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
}

void tst_UpdaterRun::click(QWidget* root, const char* name)
{
    auto* button = root->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    // click() also works on a hidden button, so visibility is checked first; otherwise a test
    // could press something the user cannot reach in the current state. The connected slots have
    // run when this returns, which lets callers check their effect at once.
    QVERIFY2(button->isVisible(), name);
    button->click();
}

void tst_UpdaterRun::fullRun_data()
{
    QTest::addColumn<QString>("installed"); // "present", "missing", "corrupt"
    QTest::newRow("installed manifest present") << "present";
    QTest::newRow("installed manifest missing") << "missing";
    QTest::newRow("installed manifest corrupt") << "corrupt";
}

void tst_UpdaterRun::fullRun()
{
    QFETCH(QString, installed);
    if (installed == "missing")
        QFile::remove(m_app + "/config/updateCfg.json");
    else if (installed == "corrupt")
        QVERIFY(writeFile(m_app + "/config/updateCfg.json", "{\"data\":[{\"fkey\":"));
    // For b.dll this means 40000 of 70000 bytes in the first answer, and then a request for
    // "bytes=40000-" that brings the other 30000.
    m_feed.closeAfterBytes = 40000; // every file is cut once and resumed
    startFeed();

    UpdateKobalu window(m_manifestUrl, "handleSelectUpdate");
    window.body()->setInstallDelayMs(0);
    window.show();
    // The client was stopped before anything was asked of the service: the
    // client of this installation, not one of the same name elsewhere.
    QCOMPARE(m_processes.killed, QStringList{platform::programFileName("Kobalu")});
    QCOMPARE(m_processes.killedIn, m_app);
    QCOMPARE(m_processes.requestsAtKill, 0);
    // In this mode no offer is shown. The window is already in the updating state when show()
    // returns, without a click and without the event loop having run in the test.
    QCOMPARE(window.state(), 2);
    QCOMPARE(window.size(), QSize(644, 273));
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The window is centred by integer division. In an area of 800 by 600 the position would be
    // (78, 163), since 327 / 2 is cut to 163.
    QCOMPARE(window.pos(), QPoint((area.width() - 644) / 2, (area.height() - 273) / 2));

    QTRY_COMPARE_WITH_TIMEOUT(window.state(), 3, 20000);
    QVERIFY(m_dialogs.isEmpty());
    QCOMPARE(window.size(), QSize(442, 243));
    QCOMPARE(readAll(m_app + "/a.dll"), QByteArray("new a"));
    QCOMPARE(readAll(m_app + "/b.dll"), pattern(70000, 2));
    QCOMPARE(readAll(m_app + "/sub/c.dll"), pattern(50000, 3));
    // The cut file is resumed once from its end; a repeat of the first
    // request is Qt's own, at most once.
    const auto bRequests = m_server->requestsTo("/update/b.dll");
    QVERIFY(bRequests.size() == 2 || bRequests.size() == 3);
    int resumed = 0;
    for (const auto& request : bRequests) {
        // A header that is absent or "bytes=0-" both ask for the whole file. Any other offset
        // would mean that the run lost count of the bytes it already had.
        const QByteArray range = request.header("Range");
        if (range == "bytes=40000-")
            ++resumed;
        else
            QVERIFY2(range.isEmpty() || range == "bytes=0-", range.constData());
    }
    QCOMPARE(resumed, 1);
    QCOMPARE(installedManifest(), buildManifest(m_feed));
    // With a readable installed manifest only the differences are handled. A missing and a corrupt
    // one count as the same case: there is nothing to compare with, so every served file is
    // fetched, the resources too, and no file is known to be dropped.
    if (installed == "present") {
        QVERIFY(!QFile::exists(m_app + "/old.dll"));
        QVERIFY(!QFile::exists(m_app + "/resources/new.png")); // resources are not compared
        QVERIFY(m_server->requestsTo("/update/resources/new.png").isEmpty());
    } else {
        QVERIFY(QFile::exists(m_app + "/old.dll")); // nothing known to drop
        QCOMPARE(readAll(m_app + "/resources/new.png"), QByteArray("new png"));
    }
    QCOMPARE(QDir(m_staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // The names begin with a dot, so QDir::Hidden is needed to see them at all on Unix. The list
    // must be empty because each new file has taken its final name by now.
    QCOMPARE(QDir(m_app).entryList({".*.kobalu-new"}, QDir::Files | QDir::Hidden), QStringList());

    // Being installed does not start the client; the click on the button below does. Checking
    // before the click keeps the two apart.
    QVERIFY(startedArgs().isEmpty());
    click(&window, "completeButton");
    QVERIFY(!window.isVisible());
    QTRY_COMPARE(startedArgs(), (QStringList{"handleSelectUpdate", "--"}));
    auto& store = platform::PolicyStore::instance();
    const QString key = QString::fromLatin1(UpdateKobalu::registryKey());
    QCOMPARE(store.value(key, "DisplayVersion").toString(), QString("1.0.0.6"));
    QCOMPARE(store.value(key, "DisplayVersionInt").toInt(), 1006);
}

void tst_UpdaterRun::modes_data()
{
    // An empty "started" list means that the client must stay stopped. The rows show that just
    // "loginSelectUpdate" and "handleSelectUpdate" bring it back, with the mode's name and "--" as
    // arguments, while an empty or unknown mode installs and records the version but starts
    // nothing.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("steps");   // the user's actions, in order
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<bool>("postponed");  // "Update/selectUpdate" written
    QTest::addColumn<bool>("recorded");   // version in the policy store

    QTest::newRow("offer, 暂不更新") << "loginSelectUpdate" << "later" << QStringList() << true << false;
    // Closing the offer is not the same as postponing it: neither fetches anything, but only the
    // "later" button writes the setting.
    QTest::newRow("offer, closed") << "loginSelectUpdate" << "close" << QStringList() << false << false;
    QTest::newRow("offer, 立即更新, completed")
        << "loginSelectUpdate" << "now,wait3,complete" << QStringList{"loginSelectUpdate", "--"} << false << true;
    QTest::newRow("no mode, completed") << "" << "now,wait3,complete" << QStringList() << false << true;
    QTest::newRow("closed while updating") << "handleSelectUpdate" << "stall,close" << QStringList() << false << false;
    // After the installation, closing the window has the same result as the complete button: the
    // client starts and the version is recorded.
    QTest::newRow("closed once installed")
        << "handleSelectUpdate" << "wait3,close" << QStringList{"handleSelectUpdate", "--"} << false << true;
    QTest::newRow("unknown mode, completed") << "other" << "now,wait3,complete" << QStringList() << false << true;
}

void tst_UpdaterRun::modes()
{
    QFETCH(QString, mode);
    QFETCH(QString, steps);
    QFETCH(QStringList, started);
    QFETCH(bool, postponed);
    QFETCH(bool, recorded);
    const QStringList actions = steps.split(',');
    // The stall has to be in the options before startFeed(). It holds b.dll back, so that the
    // window can be closed while the update is certain to be unfinished.
    if (actions.contains("stall"))
        m_feed.stall = {"/b.dll"};
    startFeed();
    const QByteArray before = installedManifest();

    UpdateKobalu window(m_manifestUrl, mode);
    window.body()->setInstallDelayMs(0);
    window.show();
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The offer sits in the lower right corner of the available area. With 800 by 600 that is
    // (358, 327), from 800 - 442 and 600 - 273.
    if (mode == "loginSelectUpdate")
        QCOMPARE(window.pos(), QPoint(area.width() - 442, area.height() - 273));
    // In the other modes the user decides first, so the client must still be running while the
    // offer is shown.
    if (mode != "handleSelectUpdate") {
        QCOMPARE(window.state(), 1);
        QVERIFY(m_processes.killed.isEmpty());
    }
    for (const QString& action : actions) {
        if (action == "later") {
            click(&window, "notUpdateButton");
        } else if (action == "now") {
            click(&window, "updateNowButton");
            // The kill happens within the click and before any request. Had there been no kill,
            // the value would still be -1 and this would fail.
            QCOMPARE(m_processes.requestsAtKill, 0);
        } else if (action == "wait3") {
            QTRY_COMPARE_WITH_TIMEOUT(window.state(), 3, 20000);
        } else if (action == "complete") {
            click(&window, "completeButton");
        } else if (action == "stall") {
            // The request for b.dll proves that the manifest was read and the downloads have
            // begun, so the close that follows hits a running update.
            QVERIFY(m_server->waitForRequests("/update/b.dll", 1, 10000));
        } else if (action == "close") {
            click(&window, "closeButton");
            // The close button only opens the confirmation, in either state of the window; the OK
            // button there ends the run. The dialog is already visible when click() returns, so it
            // must not block in an event loop of its own.
            QVERIFY(window.exitConfirmation()->isVisible());
            click(window.exitConfirmation(), "tipOkButton");
        }
    }
    QVERIFY(!window.isVisible());
    if (started.isEmpty()) {
        QTest::qWait(300); // no client starts within this time
        QCOMPARE(startedArgs(), QStringList());
    } else {
        QTRY_COMPARE(startedArgs(), started);
    }
    QSettings config(m_app + "/config.ini", QSettings::IniFormat);
    // A key that is absent reads as false, so this covers both "not written" and "written as
    // false".
    QCOMPARE(config.value("Update/selectUpdate").toBool(), postponed);
    // An offer that was put off or closed at once must not contact the service at all. The row
    // that closes during the update begins with "stall", so it does not come under this check.
    if (postponed || actions.first() == "close")
        QVERIFY(m_server->requests().isEmpty());
    const QString key = QString::fromLatin1(UpdateKobalu::registryKey());
    QCOMPARE(platform::PolicyStore::instance().contains(key, "DisplayVersion"), recorded);
    if (!recorded)
        QCOMPARE(installedManifest(), before);
}

void tst_UpdaterRun::failures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("description"); // "%1" stands for the server's base address
    // Tells how far the run got. It is false where the manifest alone ends the run, and true where
    // the fault shows only in a file or during the installation.
    QTest::addColumn<bool>("filesRequested");

    QTest::newRow("a file answers 404") << "404"
                                        << "Error transferring %1/update/b.dll - server replied: Not Found" << true;
    QTest::newRow("the manifest answers 404")
        << "manifest404" << "Error transferring %1/update/config/updateCfg.json - server replied: Not Found" << false;
    QTest::newRow("manifest unreadable") << "garbage" << "download json file to temp dir to read failed!" << false;
    QTest::newRow("manifests identical")
        << "identical" << "read local json file failed! local json file and download json file are the same." << false;
    // One bad name refuses the whole manifest: not even its good files are requested.
    QTest::newRow("a name leaves the folder") << "escape" << "manifest file name refused: /../escape.dll" << false;
    QTest::newRow("a file fails verification") << "md5" << "verification failed, md5 mismatch: /b.dll" << true;
    QTest::newRow("a file where a folder goes") << "copy" << "install failed, /sub/c.dll needs a folder where /sub is a file" << true;
    QTest::newRow("a folder where a file goes") << "folder" << "install failed, a folder stands where /b.dll goes" << true;
    QTest::newRow("a folder that is a link")
        << "link" << "install failed, /sub/c.dll would go through the symbolic link /sub" << true;
    QTest::newRow("a dropped file behind a link")
        << "dropped" << "install failed, /lnk/gone.dll would go through the symbolic link /lnk" << true;
}

void tst_UpdaterRun::failures()
{
    QFETCH(QString, setup);
    QFETCH(QString, description);
    QFETCH(bool, filesRequested);
    if (setup == "404")
        m_feed.notFound = {"/b.dll"};
    else if (setup == "manifest404")
        m_feed.manifestNotFound = true;
    else if (setup == "garbage")
        m_feed.manifestBody = "<html>502 Bad Gateway</html>";
    else if (setup == "copy")
        QVERIFY(writeFile(m_app + "/sub", "a file where a folder belongs"));
    // Through a link the update would write or delete outside the application folder.
    const QString outside = m_root->filePath("outside");
    // Written for every row, not just for the two that link to it, so that the checks on this
    // folder at the end need no special cases.
    QVERIFY(writeFile(outside + "/gone.dll", "not the update's to delete"));
    if (setup == "folder") {
        QVERIFY(QDir().mkpath(m_app + "/b.dll/inside"));
    } else if (setup == "link") {
        QVERIFY(QFile::link(outside, m_app + "/sub"));
    } else if (setup == "dropped") {
        QVERIFY(QFile::link(outside, m_app + "/lnk"));
        // The feed does not contain gone-v1, so the update would have to delete /lnk/gone.dll.
        // Through the link that is gone.dll in the outside folder, which must survive.
        writeInstalled({QJsonObject{{"fkey", "a-v1"}, {"fname", "/a.dll"}},
                        QJsonObject{{"fkey", "old-v1"}, {"fname", "/old.dll"}},
                        QJsonObject{{"fkey", "gone-v1"}, {"fname", "/lnk/gone.dll"}}});
    }
    if (setup == "escape" || setup == "md5") {
        QJsonDocument doc = QJsonDocument::fromJson(buildManifest(m_feed));
        QJsonObject root = doc.object();
        QJsonArray data = root["data"].toArray();
        if (setup == "escape") {
            data.append(QJsonObject{{"fkey", "evil"}, {"fname", "/../escape.dll"}});
        } else {
            // data[1] is the entry for /b.dll, the second in m_feed.files. Only its digest is
            // replaced while the file is served as it is, so the download completes and the
            // verification fails.
            QJsonObject b = data[1].toObject();
            b["md5"] = QString(32, '0');
            data[1] = b;
        }
        // Qt's JSON values are copies, so the change has to be written back level by level: the
        // entry into the array, the array into the root, and the root into the body that is
        // served.
        root["data"] = data;
        m_feed.manifestBody = QJsonDocument(root).toJson();
    }
    startFeed();
    // Equal manifests leave nothing to download, which the run reports as a failure.
    if (setup == "identical")
        QVERIFY(writeFile(m_app + "/config/updateCfg.json", buildManifest(m_feed)));
    // Taken after the rows above have made their own changes to the installed manifest, so the
    // comparison later sees only what the run did.
    const QByteArray before = installedManifest();

    UpdateKobalu window(m_manifestUrl, "handleSelectUpdate");
    window.body()->setInstallDelayMs(0);
    window.show();
    QVERIFY(m_server->waitForRequests("/kbtv/global_debug.php", 1, 15000));
    const HttpRequest report = m_server->requestsTo("/kbtv/global_debug.php").first();
    QCOMPARE(report.method, QByteArray("POST"));
    // arg() is applied only where there is a "%1" to fill, since Qt prints a warning for a string
    // without a place marker.
    QCOMPARE(QString::fromUtf8(report.body),
             "client_type:client, type:student, program:Updater.exe, description: "
                 + (description.contains("%1") ? description.arg(base()) : description));
    QTRY_COMPARE(m_dialogs.size(), 1);
    QCOMPARE(window.state(), 2);

    bool anyFile = false;
    for (const auto& r : m_server->requests())
        anyFile = anyFile || (r.path.startsWith("/update/") && !r.path.endsWith("updateCfg.json"));
    // Requests below /update/ other than the one for the manifest count as file requests. The
    // reports go to another path and are left out.
    QCOMPARE(anyFile, filesRequested);
    // Nothing of the failed run reached the installation.
    verifyUntouched(before);
    // In the "link" row an installation that followed the link would have left c.dll here; in the
    // "dropped" row gone.dll would have vanished.
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"gone.dll"});
    QCOMPARE(readAll(outside + "/gone.dll"), QByteArray("not the update's to delete"));
    // These are the two places where "/../escape.dll" could end up: one level above the
    // application folder, and one level above the staging folder.
    QVERIFY(!QFile::exists(m_root->filePath("escape.dll")));
    QVERIFY(!QFile::exists(m_root->filePath("tmp/Kobalu/escape.dll")));
    QCOMPARE(QDir(m_app).entryList({".*.kobalu-new"}, QDir::Files | QDir::Hidden), QStringList());

    click(m_dialogs.first(), "tipDlgCancel");
    QVERIFY(!window.isVisible());
    QTest::qWait(300); // no client starts within this time
    QCOMPARE(startedArgs(), QStringList());
    QSettings config(m_app + "/config.ini", QSettings::IniFormat);
    // Giving up after a failure must not count as putting the update off, so the key has to be
    // absent and not just false.
    QVERIFY(!config.contains("Update/selectUpdate"));
}

void tst_UpdaterRun::downloadPageButton()
{
    m_feed.manifestNotFound = true;
    startFeed();
    UrlRecorder recorder;
    // From here on, http addresses go to the recorder and no browser opens. The handler is removed
    // right after the click, while the recorder still exists.
    QDesktopServices::setUrlHandler("http", &recorder, "open");
    UpdateKobalu window(m_manifestUrl, "handleSelectUpdate");
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.size(), 1, 10000);
    click(m_dialogs.first(), "tipDlgDownload");
    QDesktopServices::unsetUrlHandler("http");
    // The page's address is built on the host from config.ini, which init() set to the test
    // server.
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl(base() + "/downloads/appdownload.html?type=windows")});
    QVERIFY(!window.isVisible());
    QTest::qWait(300); // no client starts within this time
    QCOMPARE(startedArgs(), QStringList());
}

void tst_UpdaterRun::resumesWhatAKilledRunLeft_data()
{
    QTest::addColumn<bool>("sameManifest");
    QTest::addColumn<bool>("withMd5");
    QTest::addColumn<bool>("rangeAs200");  // the server answers a Range with 200 and the rest
    QTest::addColumn<QByteArray>("stagedC"); // what the killed run left as c.dll
    QTest::addColumn<QByteArray>("bRange");  // of b.dll's first request
    QTest::addColumn<QByteArray>("cRange");  // of c.dll's first request; "-": none

    const QByteArray c = pattern(50000, 3);
    // The whole c.dll passes its digest and is not requested again, while b.dll goes on from the
    // 40000 bytes in its partial file.
    QTest::newRow("same manifest: resume") << true << true << false << c << QByteArray("bytes=40000-") << QByteArray("-");
    // With another manifest, what was staged may belong to other versions of the files. Neither
    // leftover is used, and both files are requested from byte 0.
    QTest::newRow("new manifest: start over")
        << false << true << false << QByteArray("stale") << QByteArray("bytes=0-") << QByteArray("bytes=0-");
    // A staged file that fails verification never sticks: it is fetched again.
    QTest::newRow("same manifest, a staged file fails its md5")
        << true << true << false << QByteArray("stale") << QByteArray("bytes=40000-") << QByteArray("bytes=0-");
    // Without a digest the server's length tells: a short one gets its rest.
    QTest::newRow("same manifest without md5, a staged file short")
        << true << false << false << c.left(20000) << QByteArray("bytes=40000-") << QByteArray("bytes=20000-");
    // c.dll is complete with 50000 bytes, but without a digest only the server can confirm that,
    // so the run asks for what follows byte 50000. The answers come as 200, and both files must
    // still end up correct.
    QTest::newRow("same manifest without md5, the rest answered whole")
        << true << false << true << c << QByteArray("bytes=40000-") << QByteArray("bytes=50000-");
}

void tst_UpdaterRun::resumesWhatAKilledRunLeft()
{
    QFETCH(bool, sameManifest);
    QFETCH(bool, withMd5);
    QFETCH(bool, rangeAs200);
    QFETCH(QByteArray, stagedC);
    QFETCH(QByteArray, bRange);
    QFETCH(QByteArray, cRange);
    m_feed.withMd5 = withMd5;
    m_feed.rangeAs200 = rangeAs200;
    startFeed();
    // What a killed run left: the manifest, half of b.dll, and c.dll.
    QVERIFY(writeFile(m_staging + "/config/updateCfg.json", sameManifest ? buildManifest(m_feed) : QByteArray("{}")));
    QVERIFY(writeFile(m_staging + "/b.dll_tmp", pattern(70000, 2).left(40000)));
    QVERIFY(writeFile(m_staging + "/sub/c.dll", stagedC));

    QCOMPARE(runUpdate(m_manifestUrl), QString());
    // Only the first request shows what the run made of the leftovers. Later ones may start over,
    // as they do when a range is answered with 200.
    QCOMPARE(m_server->requestsTo("/update/b.dll").first().header("Range"), bRange);
    const auto cRequests = m_server->requestsTo("/update/sub/c.dll");
    QCOMPARE(cRequests.isEmpty() ? QByteArray("-") : cRequests.first().header("Range"), cRange);
    QCOMPARE(readAll(m_app + "/b.dll"), pattern(70000, 2));
    QCOMPARE(readAll(m_app + "/sub/c.dll"), pattern(50000, 3));
}

void tst_UpdaterRun::truncatedFilesAreNeverInstalled_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("installs");
    QTest::newRow("every answer 3,000 bytes short of its length") << "short" << false;
    QTest::newRow("a resumed request answered with 200 and the rest") << "rest" << true;
}

// A manifest without "md5": only the announced length tells a whole file.
void tst_UpdaterRun::truncatedFilesAreNeverInstalled()
{
    QFETCH(QString, server);
    QFETCH(bool, installs);
    m_feed.withMd5 = false;
    // The usual a.dll has 5 bytes, too few to lose 3000. With 10000 bytes the shortened answer
    // carries 7000, and the missing part must be noticed by the length alone.
    QVERIFY(writeFile(m_served + "/a.dll", pattern(10000, 1)));
    if (server == "short") {
        m_feed.cutShortBy = 3000;
    } else {
        // The first answer for b.dll ends after 40000 bytes. The next one carries the last 30000
        // with status 200, which normally means a whole file; taken at its word, it would leave
        // b.dll 40000 bytes short.
        m_feed.closeAfterBytes = 40000;
        m_feed.rangeAs200 = true;
    }
    startFeed();
    const QByteArray before = installedManifest();
    const QString failure = runUpdate(m_manifestUrl);
    if (!installs) {
        QVERIFY2(failure.contains("/update/a.dll"), qPrintable(failure));
        verifyUntouched(before);
        return;
    }
    QCOMPARE(failure, QString());
    QCOMPARE(readAll(m_app + "/a.dll"), pattern(10000, 1));
    QCOMPARE(readAll(m_app + "/b.dll"), pattern(70000, 2));
    QCOMPARE(readAll(m_app + "/sub/c.dll"), pattern(50000, 3));
    // The rest that came as a whole file made b.dll start over from byte 0.
    QByteArrayList ranges;
    for (const auto& request : m_server->requestsTo("/update/b.dll"))
        ranges << request.header("Range");
    // The order matters here: the run first tries to resume, then distrusts the answer, and its
    // last request asks for everything again.
    QVERIFY2(ranges.contains("bytes=40000-") && ranges.last() == "bytes=0-", ranges.join(' ').constData());
}

void tst_UpdaterRun::oneNameUnderTwoKeys()
{
    // The same name and the same bytes appear under a second fkey. The file must be installed
    // correctly once, and the installed manifest must keep both entries just as they were served.
    m_feed.files.append({"/b.dll", m_served + "/b.dll", "b-v1-again"});
    startFeed();
    QCOMPARE(runUpdate(m_manifestUrl), QString());
    QCOMPARE(readAll(m_app + "/b.dll"), pattern(70000, 2));
    QCOMPARE(installedManifest(), buildManifest(m_feed));
}

void tst_UpdaterRun::manifestLimits_data()
{
    QTest::addColumn<qint64>("bodyBytes");  // -1: never ends
    QTest::addColumn<bool>("announced");
    QTest::addColumn<int>("trickleBytes");
    QTest::addColumn<QString>("failure");
    QTest::newRow("endless") << qint64(-1) << false << 0 << "is larger than 16777216 bytes";
    // The 1 here is only a marker that manifestLimits() turns into 2 to the power of 40 bytes. The
    // limit in the message is 16 * 1024 * 1024 = 16777216.
    QTest::newRow("announced far too large") << qint64(1) << true << 0 << "is larger than 16777216 bytes";
    // 16 bytes every 50 ms make about 320 bytes in a second, far below the size limit, so it is
    // the time limit that has to end this run.
    QTest::newRow("trickling") << qint64(-1) << false << 16 << "took longer than 1 s";
}

// A manifest that never ends, or never arrives, is given up within its limits:
// the disk is not filled and the run ends with its report.
void tst_UpdaterRun::manifestLimits()
{
    QFETCH(qint64, bodyBytes);
    QFETCH(bool, announced);
    QFETCH(int, trickleBytes);
    QFETCH(QString, failure);
    FloodOptions options;
    options.bodyBytes = bodyBytes == 1 ? 1LL << 40 : bodyBytes;
    options.announceLength = announced;
    options.trickleBytes = trickleBytes;
    options.trickleMs = 50;
    // This server replaces the usual one for the manifest only. The failure report still goes to
    // m_server, whose address is in config.ini, and runUpdate() reads it there.
    FloodServer flood(options);
    QVERIFY(flood.listen());
    const QByteArray before = installedManifest();
    const QString manifestUrl = flood.baseUrl() + "/update/config/updateCfg.json";
    const QString description = runUpdate(manifestUrl);
    QVERIFY2(description.contains(manifestUrl) && description.endsWith(failure), qPrintable(description));
    // Breaking a limit is final; the manifest is not asked for a second time.
    QCOMPARE(flood.requestCount(), 1);
    // Adds up sizes and does not count files: an empty file would be acceptable, but no byte of
    // the refused manifest may stay. A staging folder that does not exist also gives 0.
    qint64 staged = 0;
    QDirIterator it(m_staging, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        staged += QFileInfo(it.next()).size();
    QCOMPARE(staged, qint64(0));
    verifyUntouched(before);
}

void tst_UpdaterRun::freeSpace_data()
{
    QTest::addColumn<QString>("full");  // "staging" or "application folder"
    QTest::newRow("no room for the downloads") << "staging";
    QTest::newRow("no room to install") << "application folder";
}

// Free space is checked before a file's bytes are written and before the
// installation starts; a full disk ends the run with nothing installed.
void tst_UpdaterRun::freeSpace()
{
    QFETCH(QString, full);
    // Beyond the reserve there is room for 60000 bytes. The 5 bytes of a.dll fit, the 70000 of
    // b.dll do not, and neither does the installation as a whole.
    const qint64 left = updater::kFreeSpaceReserve + 60000;
    const QString app = m_app;
    // Everything is captured by value, because the probe stays registered after this method
    // returns, until init() clears it.
    updater::setFreeSpaceProbe([full, app, left](const QString& path) {
        const bool inApp = path.startsWith(app);
        // Picks the folder that is full. For "staging" the paths outside the application folder
        // get the small value; for "application folder" the paths inside it do. The other side
        // gets 2 to the power of 40 bytes, so only one check can fail.
        return (full == "staging") != inApp ? left : qint64(1) << 40;
    });
    startFeed();
    const QByteArray before = installedManifest();
    const QString description = runUpdate(m_manifestUrl);
    if (full == "staging") {
        QCOMPARE(description, QStringLiteral("not enough free space for %1/update/b.dll: 70000 bytes needed, %2 free")
                                  .arg(base()).arg(left));
        QVERIFY(!QFile::exists(m_staging + "/b.dll_tmp"));
    } else {
        // The sum of a.dll ("new a", 5 bytes), b.dll, c.dll and the new manifest, that is 120005
        // bytes plus the manifest. The new resource does not count, since resources are not
        // compared.
        const qint64 needed = 5 + 70000 + 50000 + buildManifest(m_feed).size();
        QCOMPARE(description,
                 QStringLiteral("install failed, not enough free space: %1 bytes needed, %2 free").arg(needed).arg(left));
    }
    verifyUntouched(before);
}

void tst_UpdaterRun::interruptedInstallIsFinishedAtStart_data()
{
    QTest::addColumn<bool>("staged"); // the killed run had staged every file
    QTest::newRow("finished at start: installed") << true;
    QTest::newRow("rolled back at start: nothing to download, as before") << false;
}

// A run killed while it installed this very update is finished by the next
// start of Updater, whose run then finds the service's manifest installed:
// it has installed the update, says so and starts the client. A run killed
// before its files were staged is rolled back, and finding nothing to
// download is the failure it always was.
void tst_UpdaterRun::interruptedInstallIsFinishedAtStart()
{
    QFETCH(bool, staged);
    startFeed();
    // The served folder doubles as the staging folder of the interrupted installation below, so it
    // needs the manifest next to the files.
    QVERIFY(writeFile(m_served + "/config/updateCfg.json", buildManifest(m_feed)));
    if (!staged)
        writeInstalled(QJsonDocument::fromJson(buildManifest(m_feed)).object()["data"].toArray());
    const QByteArray before = installedManifest();
    {
        // The object lives only in this block and is gone before the window is constructed. What
        // remains is what a killed process leaves: the files on disk, the journal among them.
        updater::Installation installation({m_app, m_served, {"/a.dll", "/b.dll", "/sub/c.dll"}, {"/old.dll"},
                                            m_served + "/config/updateCfg.json"});
        QString error;
        if (staged) {
            QVERIFY2(installation.prepare(&error), qPrintable(error));
            // The 1 stops the commit after its first file, so a.dll is new while b.dll is still
            // missing.
            QVERIFY(!installation.commit(&error, 1)); // killed after a.dll
            QCOMPARE(readAll(m_app + "/a.dll"), QByteArray("new a"));
            QVERIFY(!QFile::exists(m_app + "/b.dll"));
        } else {
            // Here the 1 stops the preparation itself, before every file is staged. Such an
            // installation cannot be finished, only undone.
            QVERIFY(!installation.prepare(&error, {}, 1));
        }
    }
    UpdateKobalu window(m_manifestUrl, "handleSelectUpdate");
    window.body()->setInstallDelayMs(0);
    // Checked before show(): the constructor alone has finished or rolled back the old
    // installation, so the run that follows starts without a journal or work folder.
    QVERIFY(!QFile::exists(updater::journalPath(m_app)));
    QVERIFY(!QFile::exists(updater::workDir(m_app)));
    window.show();
    if (!staged) {
        QVERIFY(m_server->waitForRequests("/kbtv/global_debug.php", 1, 15000));
        QCOMPARE(QString::fromUtf8(m_server->requestsTo("/kbtv/global_debug.php").first().body),
                 "client_type:client, type:student, program:Updater.exe, description: read local json file failed! "
                 "local json file and download json file are the same.");
        QTRY_COMPARE(m_dialogs.size(), 1);
        QCOMPARE(window.state(), 2);
        // The rollback must also have restored everything, as if the interrupted installation had
        // never begun.
        verifyUntouched(before);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(window.state(), 3, 20000);
    QVERIFY(m_dialogs.isEmpty());
    QCOMPARE(readAll(m_app + "/a.dll"), QByteArray("new a"));
    QCOMPARE(readAll(m_app + "/b.dll"), pattern(70000, 2));
    QCOMPARE(readAll(m_app + "/sub/c.dll"), pattern(50000, 3));
    QVERIFY(!QFile::exists(m_app + "/old.dll"));
    QCOMPARE(installedManifest(), buildManifest(m_feed));
    QCOMPARE(QDir(m_staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    click(&window, "completeButton");
    QTRY_COMPARE(startedArgs(), (QStringList{"handleSelectUpdate", "--"}));
    const QString key = QString::fromLatin1(UpdateKobalu::registryKey());
    QCOMPARE(platform::PolicyStore::instance().value(key, "DisplayVersion").toString(), QString("1.0.0.6"));
    QVERIFY(m_server->requestsTo("/kbtv/global_debug.php").isEmpty());
    // The new b.dll therefore came from what the interrupted installation had staged and not from
    // the server.
    QVERIFY(m_server->requestsTo("/update/b.dll").isEmpty());
}

void tst_UpdaterRun::screenshots()
{
    // c.dll is held back so that the update stays under way with part of the files loaded, which
    // gives the picture a bar that is neither empty nor full.
    m_feed.stall = {"/sub/c.dll"};
    startFeed();
    const QString dir = screenshotDir();
    {
        UpdateKobalu offer(m_manifestUrl, "loginSelectUpdate");
        offer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&offer));
        QVERIFY(offer.grab().save(dir + "/updater-1-offer.png"));
        click(&offer, "updateNowButton");
        QVERIFY(m_server->waitForRequests("/update/sub/c.dll", 1, 10000));
        QTRY_VERIFY(offer.body()->barWidth() > 0);
        QTest::qWait(50); // pictures for people: a moment for the last paints, which report nothing
        QVERIFY(offer.grab().save(dir + "/updater-2-updating.png"));
        click(&offer, "closeButton");
        QVERIFY(QTest::qWaitForWindowExposed(offer.exitConfirmation()));
        QVERIFY(offer.exitConfirmation()->grab().save(dir + "/updater-exit-confirmation.png"));
        // Closing the confirmation without its OK button leaves the update window open; it goes
        // away at the end of the block.
        offer.exitConfirmation()->close();
    }
    m_server->clearRequests();
    // The same server gets a new set of options for the next window, which takes effect with the
    // startFeed() below.
    m_feed.stall.clear();
    m_feed.notFound = {"/sub/c.dll"};
    startFeed();
    {
        UpdateKobalu failing(m_manifestUrl, "handleSelectUpdate");
        failing.show();
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.size(), 1, 10000);
        QVERIFY(QTest::qWaitForWindowExposed(m_dialogs.first()));
        QVERIFY(m_dialogs.first()->grab().save(dir + "/updater-failure-dialog.png"));
        m_dialogs.first()->close();
    }
    m_feed.notFound.clear();
    startFeed();
    // The two runs above ended early and may have left downloads behind. Without this the last run
    // would resume from them and not start afresh.
    QDir(m_staging).removeRecursively();
    {
        UpdateKobalu done(m_manifestUrl, "handleSelectUpdate");
        done.body()->setInstallDelayMs(0);
        done.show();
        QTRY_COMPARE_WITH_TIMEOUT(done.state(), 3, 20000);
        QTest::qWait(50); // as above
        QVERIFY(done.grab().save(dir + "/updater-3-installed.png"));
    }
}

QTEST_MAIN(tst_UpdaterRun)
#include "tst_updater_run.moc"
