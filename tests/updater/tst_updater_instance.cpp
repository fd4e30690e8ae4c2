// The Updater program as a process: no arguments, a second instance, a
// shared-memory segment left behind by a killed instance, and an instance
// killed in the middle of replacing the installed files.

#include "ChildPrograms.h"
#include "InstallJournal.h"
#include "Platform.h"
#include "StandinHttpServer.h"
#include "UpdateFeed.h"
#include "UpdaterFixture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
const QString kSegment = QStringLiteral("SystemObject_VedurivUzarivi");

bool segmentHeld()
{
    QSharedMemory probe(kSegment);
    if (!probe.attach())
        return false;
    probe.detach();
    return true;
}
} // namespace

class tst_UpdaterInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noArgumentsEndsAtOnce();
    void secondInstanceEndsAtOnce();
    void staleSegmentDoesNotBlockAStart();
    void killedAtTheMiddleRename();

private:
    QProcess* startUpdater(const QStringList& args, const QString& tracer = QString(),
                           const QStringList& tracerArgs = {});
    bool waitUntilHeld(int timeoutMs = 10000);

    QTemporaryDir m_dir;
    QList<QProcess*> m_started;
};

void tst_UpdaterInstance::init()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(childprograms::waitUntilSegmentDetached(kSegment), "another Updater runs on this machine");
    segmentHeld(); // a probe removes what an earlier, killed instance left
    QVERIFY2(!segmentHeld(), "another Updater runs on this machine");
}

void tst_UpdaterInstance::cleanup()
{
    for (QProcess* p : qAsConst(m_started)) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_started.clear();
}

// With a tracer, Updater runs under it: `tracerArgs`, then the program and its arguments.
QProcess* tst_UpdaterInstance::startUpdater(const QStringList& args, const QString& tracer,
                                            const QStringList& tracerArgs)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KOBALU_UPDATER_APP_DIR", m_dir.filePath("app"));
    env.insert("KOBALU_UPDATER_TEMP_DIR", m_dir.filePath("tmp/UpdateTemp"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    const QString updater = QStringLiteral(KOBALU_APP_DIR "/") + platform::programFileName("Updater");
    p->setProgram(tracer.isEmpty() ? updater : tracer);
    p->setArguments(tracer.isEmpty() ? args : tracerArgs + QStringList{"--", updater} + args);
    p->start();
    // Settled here: a child can hold its segment before the start is reported.
    p->waitForStarted(5000);
    m_started << p;
    return p;
}

bool tst_UpdaterInstance::waitUntilHeld(int timeoutMs)
{
    return QTest::qWaitFor([this] { return segmentHeld(); }, timeoutMs);
}

void tst_UpdaterInstance::noArgumentsEndsAtOnce()
{
    QProcess* p = startUpdater({});
    QVERIFY(p->waitForFinished(5000));
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
    QVERIFY(!QFileInfo::exists(m_dir.filePath("app/LogFile")));
}

void tst_UpdaterInstance::secondInstanceEndsAtOnce()
{
    // Offer mode: the first one waits for the user.
    QProcess* first = startUpdater({"http://127.0.0.1:9/update/config/updateCfg.json", "loginSelectUpdate"});
    QVERIFY(waitUntilHeld());
    QProcess* second = startUpdater({"http://127.0.0.1:9/update/config/updateCfg.json", "loginSelectUpdate"});
    QVERIFY(second->waitForFinished(5000));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(segmentHeld());
}

void tst_UpdaterInstance::staleSegmentDoesNotBlockAStart()
{
    QProcess* killed = startUpdater({"http://127.0.0.1:9/update/config/updateCfg.json"});
    QVERIFY(waitUntilHeld());
    ::kill(pid_t(killed->processId()), SIGKILL); // leaves its System V segment behind
    QVERIFY(killed->waitForFinished(5000));
    QVERIFY(childprograms::waitUntilSegmentDetached(kSegment));
    QCOMPARE(childprograms::segmentAttachCount(kSegment), 0); // left behind, with nobody attached

    QProcess* next = startUpdater({"http://127.0.0.1:9/update/config/updateCfg.json"});
    QVERIFY(!next->waitForFinished(1500)); // still running: it took the instance
    QCOMPARE(next->state(), QProcess::Running);
    QVERIFY(segmentHeld());
    QProcess* third = startUpdater({"http://127.0.0.1:9/update/config/updateCfg.json"});
    QVERIFY(third->waitForFinished(5000)); // and it guards it like any instance
}

// A real SIGKILL, sent by the system call tracer as Updater enters the rename
// that puts the new client in place, the middle one of three: the client
// there is still the old one and can start, and the next start of Updater
// finishes the installation and, the service's manifest now being installed,
// ends the run as installed without a failure report.
void tst_UpdaterInstance::killedAtTheMiddleRename()
{
    using namespace updaterfixture;
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty())
        QSKIP("needs strace, which scripts/install-deps installs");
    const QString app = m_dir.filePath("app");
    const QString served = m_dir.filePath("served");
    const QString client = "/" + platform::programFileName("Kobalu");
    const QByteArray program = readAll(QStringLiteral(KOBALU_TEST_BIN_DIR "/updater_recording_client"));
    QVERIFY(writeFile(app + "/a.dll", "old a"));
    QVERIFY(writeFile(app + client, program));
    QVERIFY(QFile::setPermissions(app + client, QFile::permissions(app + client) | QFile::ExeOwner));
    QVERIFY(writeFile(served + "/a.dll", "new a"));
    QVERIFY(writeFile(served + client, program + "new")); // runs all the same
    QVERIFY(writeFile(served + "/z.dll", "new z"));
    const QJsonObject installed{{"Info", QJsonObject{{"appName", "Kobalu"}, {"version", "1.0.0.1"}}},
                                {"data", QJsonArray{QJsonObject{{"fkey", "a-v1"}, {"fname", "/a.dll"}},
                                                    QJsonObject{{"fkey", "k-v1"}, {"fname", client}}}}};
    QVERIFY(writeFile(app + "/config/updateCfg.json", QJsonDocument(installed).toJson()));

    standin::StandinHttpServer server;
    QVERIFY(server.listen());
    server.on("POST", "/kbtv/global_debug.php", [](const standin::HttpRequest&) {
        return standin::HttpResponse::json("{}");
    });
    standin::UpdateFeedOptions feed;
    // The keys order the files: a.dll, the client, z.dll; then the manifest.
    feed.files = {{"/a.dll", served + "/a.dll", "a-v2"}, {client, served + client, "k-v2"}, {"/z.dll", served + "/z.dll", "z-v1"}};
    const QString manifestUrl = standin::installUpdateFeed(server, feed);
    {
        QSettings config(app + "/config.ini", QSettings::IniFormat);
        config.setValue("Service/MainWebHost", server.baseUrl());
    }

    // The work folder names the client's new copy after its place in the journal.
    QProcess* killed = startUpdater({manifestUrl, "handleSelectUpdate"}, strace,
                                    {"-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2",
                                     "-P", updater::workDir(app) + "/new/1", "-e",
                                     "inject=rename,renameat,renameat2:signal=KILL:when=1"});
    QTRY_COMPARE_WITH_TIMEOUT(killed->state(), QProcess::NotRunning, 30000);
    QCOMPARE(killed->exitStatus(), QProcess::CrashExit);
    QVERIFY(QFile::exists(updater::journalPath(app)));
    QCOMPARE(readAll(app + "/a.dll"), QByteArray("new a"));
    QVERIFY2(QFile::exists(app + client), "the client's program is missing");
    QCOMPARE(readAll(app + client), program);
    QVERIFY(QFileInfo(app + client).isExecutable());
    QVERIFY(!QFile::exists(app + "/z.dll"));

    QProcess* next = startUpdater({manifestUrl, "handleSelectUpdate"});
    QByteArray log; // its log lines go to standard error as well
    QTRY_VERIFY_WITH_TIMEOUT((log += next->readAllStandardError()).contains("the update was installed by the interrupted "
                                                                           "installation finished at start"),
                             30000);
    QCOMPARE(readAll(app + "/a.dll"), QByteArray("new a"));
    QCOMPARE(readAll(app + client), program + "new");
    QVERIFY(QFileInfo(app + client).isExecutable());
    QCOMPARE(readAll(app + "/z.dll"), QByteArray("new z"));
    QCOMPARE(readAll(app + "/config/updateCfg.json"), standin::buildManifest(feed));
    QVERIFY(!QFile::exists(updater::journalPath(app)));
    QVERIFY(server.requestsTo("/kbtv/global_debug.php").isEmpty());
    QCOMPARE(next->state(), QProcess::Running); // waiting for its completion button
}

QTEST_MAIN(tst_UpdaterInstance)
#include "tst_updater_instance.moc"
