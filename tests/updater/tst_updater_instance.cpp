// The Updater program as a process: no arguments, a second instance, and a
// shared-memory segment left behind by a killed instance.

#include "ChildPrograms.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSharedMemory>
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

private:
    QProcess* startUpdater(const QStringList& args);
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

QProcess* tst_UpdaterInstance::startUpdater(const QStringList& args)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KOBALU_UPDATER_APP_DIR", m_dir.filePath("app"));
    env.insert("KOBALU_UPDATER_TEMP_DIR", m_dir.filePath("tmp/UpdateTemp"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->setProgram(QStringLiteral(KOBALU_APP_DIR "/") + platform::programFileName("Updater"));
    p->setArguments(args);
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

QTEST_MAIN(tst_UpdaterInstance)
#include "tst_updater_instance.moc"
