// Cinaro as a process: argument forms, arguments that look like Qt's own
// options, addresses that are not web addresses, and the single-instance guard.

#include "ClipFeed.h"
#include "StandinHttpServer.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using standin::ClipNames;

// The tests run the real executable as a child process and judge it from outside: by its exit, by
// its standard error and by the clip paths the loopback server was asked for. Clips and server are
// set up once and shared; the processes and the request log are dropped after each test or data
// row.
class tst_PlayerProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void noArgumentEndsAtOnce();
    void listFormPlaysCurrentAndSecondInstanceEnds();
    void argumentsAreNeverQtOptions_data();
    void argumentsAreNeverQtOptions();

private:
    // The returned process belongs to m_processes and is deleted in cleanup, so a test must not
    // delete it. With the default mode the child's errors go to the test's own output and cannot
    // be read back; a test that reads them has to pass SeparateChannels.
    QProcess* startCinaro(const QStringList& args, QProcess::ProcessChannelMode mode = QProcess::ForwardedErrorChannel);
    QByteArray clipPath(const QString& name) const { return standin::clipUrlPrefix() + name.toUtf8(); }

    QTemporaryDir m_clips;
    // Shared by all the tests, so that copies started together also share it. Qt Test runs the
    // slots in declaration order, and noArgumentEndsAtOnce, which checks that no config.ini is
    // here, comes before the tests that open a window.
    QTemporaryDir m_appDir;
    standin::StandinHttpServer m_server;
    // Kept here rather than in the tests, because a failed QVERIFY returns from the test at once
    // and would leave its process behind.
    QList<QProcess*> m_processes;
};

void tst_PlayerProgram::initTestCase()
{
    // A skip or a failure here keeps all the test functions from running, so later tests can count
    // on a display, the clips and a listening server.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run)");
    QVERIFY(QFileInfo(QStringLiteral(KOBALU_APP_DIR "/Cinaro")).isExecutable());
    QVERIFY2(standin::makeClips(m_clips.path(), 8), "ffmpeg could not make the clips");
    QVERIFY(m_server.listen());
    standin::installClipFeed(m_server, m_clips.path());
}

void tst_PlayerProgram::cleanup()
{
    for (QProcess* p : m_processes) {
        if (p->state() != QProcess::NotRunning) {
            // A copy left alive would hold the single-instance guard, and the next row's Cinaro
            // would end at once instead of playing. The wait also lets the QProcess be deleted
            // with nothing running.
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_processes.clear();
    // Cleared after the kills, so that a process still running cannot add to the next test's log.
    m_server.clearRequests();
}

QProcess* tst_PlayerProgram::startCinaro(const QStringList& args, QProcess::ProcessChannelMode mode)
{
    auto* p = new QProcess;
    // Starts from the system environment because the child still needs DISPLAY; the settings
    // directory is the one thing changed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CINARO_APP_DIR"), m_appDir.path());
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(mode);
    // Returns before the process is up, so callers wait for the start, for a request or for the
    // end.
    p->start(QStringLiteral(KOBALU_APP_DIR "/Cinaro"), args);
    m_processes.append(p);
    return p;
}

void tst_PlayerProgram::noArgumentEndsAtOnce()
{
    // With an unusable display a created application object would abort the
    // process, so a clean 0 shows the program left before making one.
    auto* p = new QProcess;
    // Built by hand because the platform variable must be set before the start. It is listed
    // before the first check, so cleanup gets it even when a check fails.
    m_processes.append(p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    env.insert(QStringLiteral("CINARO_APP_DIR"), m_appDir.path());
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(KOBALU_APP_DIR "/Cinaro"), QStringList());
    QVERIFY(p->waitForFinished(5000));
    // Checked before the exit code, which has a meaning only after a normal exit.
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
    QVERIFY(!QFileInfo::exists(QDir(m_appDir.path()).filePath(QStringLiteral("config.ini"))));
}

void tst_PlayerProgram::listFormPlaysCurrentAndSecondInstanceEnds()
{
    const auto url = [this](const QString& name) { return standin::clipUrl(m_server, name); };

    // The order is title, sd, hd, shd, current. The current address repeats shd, so a request for
    // shd and none for the other two shows that the last argument decides.
    QProcess* first = startCinaro({QStringLiteral("二次函数"), url(ClipNames::sd()), url(ClipNames::hd()),
                                   url(ClipNames::shd()), url(ClipNames::shd())});
    QVERIFY(first->waitForStarted(5000));
    QVERIFY2(m_server.waitForRequests(clipPath(ClipNames::shd()), 1, 20000), "the current address was not played");
    QVERIFY(m_server.requestsTo(clipPath(ClipNames::sd())).isEmpty());
    QVERIFY(m_server.requestsTo(clipPath(ClipNames::hd())).isEmpty());

    // A second copy ends at once with 0 and plays nothing.
    QProcess* second = startCinaro({QStringLiteral("另一个"), url(ClipNames::sd())});
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    QTest::qWait(300); // the second copy fetches nothing within this time
    QVERIFY(m_server.requestsTo(clipPath(ClipNames::sd())).isEmpty());

    // A copy that was killed must not block the next start.
    first->kill();
    // Waiting matters: a third copy started while the first is still dying could meet a guard that
    // is really held.
    QVERIFY(first->waitForFinished(5000));
    QProcess* third = startCinaro({QStringLiteral("标题"), url(ClipNames::sd())});
    // The log still holds no sd request at this point, so the one waited for comes from the third
    // copy.
    QVERIFY2(m_server.waitForRequests(clipPath(ClipNames::sd()), 1, 20000), "a start after a killed copy was refused");
    QCOMPARE(third->state(), QProcess::Running);
}

void tst_PlayerProgram::argumentsAreNeverQtOptions_data()
{
    // "<sd>", "<hd>", "<shd>": the clips' web addresses; "<file>": the sd clip's own file.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("played"); // the clip fetched, or empty when the address is refused
    const QString sd = ClipNames::sd();
    QTest::newRow("style sheet as title") << QStringList{"-stylesheet=/etc/hostname", "<sd>"} << sd;
    // Qt takes the argument after -platform as its value, so if Qt saw these arguments the address
    // would be lost as well and nothing would be fetched.
    QTest::newRow("platform as title") << QStringList{"-platform", "<sd>"} << sd;
    QTest::newRow("double dash option as title") << QStringList{"--reverse", "<sd>"} << sd;
    QTest::newRow("option as title of the list")
        << QStringList{"-style=fusion", "<sd>", "<hd>", "<shd>", "<shd>"} << ClipNames::shd();
    QTest::newRow("upper-case scheme") << QStringList{"课程", "<SD>"} << sd;
    QTest::newRow("file address") << QStringList{"课程", "file://<file>"} << QString();
    QTest::newRow("plain path") << QStringList{"课程", "<file>"} << QString();
    QTest::newRow("other protocol") << QStringList{"课程", "rtsp://127.0.0.1:9/clip"} << QString();
    QTest::newRow("option as address") << QStringList{"课程", "-platform"} << QString();
    // The first three are playable web addresses; a refusal shows that the current one is judged
    // and that no other takes its place.
    QTest::newRow("file as the list's current")
        << QStringList{"课程", "<sd>", "<hd>", "<shd>", "file://<file>"} << QString();
}

// The title and the addresses are Cinaro's own texts, never options of Qt,
// and only web addresses are played.
void tst_PlayerProgram::argumentsAreNeverQtOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, played);
    // The replacements are case-sensitive, so "<SD>" and "<sd>" stay apart. Texts without a mark
    // pass through unchanged.
    for (QString& argument : arguments) {
        argument.replace("<sd>", standin::clipUrl(m_server, ClipNames::sd()));
        argument.replace("<SD>", standin::clipUrl(m_server, ClipNames::sd()).replace("http:", "HTTP:"));
        argument.replace("<hd>", standin::clipUrl(m_server, ClipNames::hd()));
        argument.replace("<shd>", standin::clipUrl(m_server, ClipNames::shd()));
        argument.replace("<file>", QDir(m_clips.path()).filePath(ClipNames::sd()));
    }
    QProcess* cinaro = startCinaro(arguments, QProcess::SeparateChannels);
    QVERIFY(cinaro->waitForStarted(5000));
    if (!played.isEmpty()) {
        QVERIFY2(m_server.waitForRequests(clipPath(played), 1, 20000), "the address was not played");
    } else {
        QByteArray said;
        // Each read empties the pipe, and the macro evaluates its condition again and again, so
        // the pieces are collected in said; a message split over two reads is still found.
        QTRY_VERIFY_WITH_TIMEOUT((said += cinaro->readAllStandardError()).contains("not a web address, not played"),
                                 10000);
        QTest::qWait(300); // nothing is fetched within this time either
        QVERIFY(m_server.requests().isEmpty());
    }
    // A refused address does not end the program: the window stays open in both cases.
    QCOMPARE(cinaro->state(), QProcess::Running);
}

QTEST_MAIN(tst_PlayerProgram)
#include "tst_player_program.moc"
