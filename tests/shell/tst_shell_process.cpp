// The real Kobalu, started from a temporary application folder against the
// stand-in service: single instance, the installation check, the 15-day
// clean-up, the update decision with a recording Updater, quit and restart.
// Each client gets a private TMPDIR, so its single-instance keys are its own.
#include "ChildPrograms.h"
#include "DemoService.h"
#include "StandinHttpServer.h"

#include "InstallJournal.h"
#include "Utils/Utils.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

using namespace standin;

namespace {
// Starts the built client as a separate process, steers it with a script and judges it by what it
// leaves behind: its exit code, the records of the programs it started, logs, config.ini and the
// requests at the local server. A process test builds an Installation, changes files or settings
// in it, calls start and then waits. The waiting has to run the event loop, since the server
// answers from this same process. When the Installation goes out of scope it ends its programs
// before its folders are removed, so a test may return with a client still running.
const QStringList companions{"Updater", "Wardel", "Perivo", "Pagora"};

// One installation: the built client, recording stand-ins for the companions
// (or the real watchdog), and a config.ini that points at the server.
class Installation {
public:
    // `missing` names files to leave out. A failed QVERIFY in here ends only the constructor: the
    // test is marked as failed but goes on with a half-filled folder.
    Installation(const QString& baseUrl, bool realWatchdog = false, const QStringList& missing = {})
    {
        // QFile::copy takes the permissions along, so the copy can be executed.
        QVERIFY(QFile::copy(KOBALU_APP_DIR "/Kobalu", path("Kobalu")));
        if (!missing.contains("KobaluPages.so"))
            QVERIFY(QFile::copy(KOBALU_APP_DIR "/KobaluPages.so", path("KobaluPages.so")));
        for (const QString& name : companions) {
            if (missing.contains(name))
                continue;
            // Only Wardel can be the real program. The others are one recorder copied under
            // different names, and the name tells their records apart.
            const QString source = name == "Wardel" && realWatchdog ? QStringLiteral(KOBALU_APP_DIR "/Wardel")
                                                                      : QStringLiteral(KOBALU_TEST_BIN_DIR "/launch_recorder");
            QVERIFY(QFile::copy(source, path(name)));
        }
        QSettings settings(path("config.ini"), QSettings::IniFormat);
        // All four hosts lead to the same server, so no request made through them leaves this
        // machine.
        for (const char* key : {"MainWebHost", "QuestionHost", "MobileHost", "LoginRedirectHost"})
            settings.setValue(QStringLiteral("Service/") + key, baseUrl);
        // A clean-up period that has just begun, so the client removes no old files unless a test
        // sets another stamp.
        settings.setValue("Common/timestamp", QString::number(QDateTime::currentSecsSinceEpoch()));
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString tmp() const { return m_tmp.path(); }

    // Returns a process that this object keeps and deletes; callers must not delete it. A failed
    // start is not reported here and shows only in the state of the process.
    QProcess* start(const QStringList& script, const QStringList& arguments = {}, bool onScreen = false)
    {
        // There is one script file per installation, and a later start overwrites it.
        QFile file(m_dir.filePath("script.txt"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(script.join('\n').toUtf8());
        file.close();
        auto* process = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The same folder for each start of this installation, so that two of its clients find
        // each other while those of another test do not.
        env.insert("TMPDIR", m_tmp.path());
        env.insert("KOBALU_TEST_SCRIPT", file.fileName());
        // Set before the extra environment is applied, which can therefore override it.
        if (!onScreen)
            env.insert("QT_QPA_PLATFORM", "offscreen");
        for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it) {
            // Null and empty differ here: a null value removes the variable, an empty one sets it
            // to an empty text.
            if (it.value().isNull())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value());
        }
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Nobody reads the client's standard output, so it is thrown away; errors still appear in
        // the test's own output.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(path("Kobalu"), arguments);
        process->waitForStarted();
        m_processes.append(process);
        return process;
    }

    // The values of `key` in each recorded start of a stand-in, oldest first.
    QList<QStringList> recorded(const QString& program, const QByteArray& key) const
    {
        QList<QStringList> result;
        QDir dir(m_dir.path());
        // QDir::Time puts the newest first, so it is reversed to get the order in which the
        // programs started.
        for (const QString& name : dir.entryList({program + "-*.rec"}, QDir::Files, QDir::Time | QDir::Reversed)) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::ReadOnly);
            QStringList values;
            // The key is matched together with "=", so that "gl" does not pick up a longer key
            // that begins with it.
            for (const QByteArray& line : file.readAll().split('\n'))
                if (line.startsWith(key + '='))
                    values << QString::fromUtf8(line.mid(key.size() + 1));
            // Added even when the key does not occur. The size of the result is therefore the
            // number of starts, also for starts without arguments.
            result << values;
        }
        return result;
    }

    // Arguments of each recorded start of a stand-in, oldest first.
    QList<QStringList> starts(const QString& program) const { return recorded(program, "arg"); }

    // Set (or, with a null value, removed) for the next start.
    QHash<QString, QString> extraEnvironment;

    // Pids of clients running from this folder.
    // Running clients of this installation; a child the client forked to start
    // another program is not one (see livePidsOfExecutable).
    QList<qint64> clients() const { return childprograms::livePidsOfExecutable(path("Kobalu")); }

    // Joins the logs in whatever order the folder gives them, so a caller can search the text but
    // not rely on its order. Without a log folder the result is empty.
    QString watchdogLog() const
    {
        QString text;
        QDirIterator it(path("LogFile/Wardel"), {"*.log"}, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            file.open(QIODevice::ReadOnly);
            text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    ~Installation()
    {
        // Every program of this installation ends before its folders go: a
        // watchdog left running keeps System V segments whose key files are
        // removed with the folder, and a key file made elsewhere later may get
        // the same key.
        QElapsedTimer clock;
        clock.start();
        // The list is read afresh in each round, because a program may have started another one
        // after the last look. After 5 seconds it gives up rather than hang the test run.
        for (;;) {
            const QList<qint64> pids = clients() + childprograms::pidsOfExecutable(path("Wardel"));
            if (pids.isEmpty() || clock.elapsed() > 5000)
                break;
            // SIGKILL cannot be caught, so these programs end without writing anything more.
            for (qint64 pid : pids)
                ::kill(pid_t(pid), SIGKILL);
            QThread::msleep(20);
        }
        // The QProcess objects may not have noticed the end of their programs yet; each is waited
        // for before it is deleted.
        for (QProcess* process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(3000);
            }
            delete process;
        }
    }

private:
    // Both folders are removed when the members are destroyed, which comes after the destructor's
    // body and so after the programs have ended.
    QTemporaryDir m_dir;
    QTemporaryDir m_tmp;
    QList<QProcess*> m_processes;
};

// Waits with the event loop running: the stand-in service lives in this process.
bool finished(QProcess* process, int ms)
{
    // False means that the time ran out; the process is then still running and is left to the
    // Installation.
    return QTest::qWaitFor([process] { return process->state() == QProcess::NotRunning; }, ms);
}
} // namespace

// Runs each client in an installation of its own, so the process tests do not depend on each
// other's files. Those that need special answers or count requests bring their own server as well.
class tst_ShellProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void versionComparison_data();
    void versionComparison();
    void secondInstanceEndsAtOnce();
    void installationCheck_data();
    void installationCheck();
    void cleanUp_data();
    void cleanUp();
    void waitingUpdaterReplacesInstalledOne();
    void interruptedUpdateIsFinishedAtStart();
    void updateDecision_data();
    void updateDecision();
    void deeplyNestedUpdateReply_data();
    void deeplyNestedUpdateReply();
    void quitLeavesWatchdogRecord();
    void pagesLibrariesComeWithTheFirstLogin();
    void restartStartsFreshCopy();
    void companionsGetTheEnvironmentAsItWas_data();
    void companionsGetTheEnvironmentAsItWas();

private:
    // Requests of several tests pile up here, so it suits only tests that do not count them.
    StandinHttpServer m_http;
};

void tst_ShellProcess::initTestCase()
{
    QVERIFY(m_http.listen());
    installDemoService(m_http);
}

// Versions compare part by part, as numbers, and a missing or unreadable text has to give a usable
// answer too.
void tst_ShellProcess::versionComparison_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<bool>("newer");
    // The second part decides, 10 against 2, so the local version is ahead. As plain text "1.10"
    // would sort before "1.2" and an older version would be taken for an update.
    QTest::newRow("1.10.0.6 vs 1.2.0.16") << "1.10.0.6" << "1.2.0.16" << false;
    QTest::newRow("1.2.0.16 vs 1.10.0.6") << "1.2.0.16" << "1.10.0.6" << true;
    QTest::newRow("equal") << "1.0.0.1" << "1.0.0.1" << false;
    QTest::newRow("last part") << "1.0.0.1" << "1.0.0.2" << true;
    // A client without a version of its own counts as older than even the smallest announced one.
    QTest::newRow("no version block") << "" << "0.0.0.1" << true;
    // An unreadable announcement must not start an update.
    QTest::newRow("announced garbage") << "1.0.0.1" << "x" << false;
    // Two parts are enough when they already differ: 1 against 0 in the second.
    QTest::newRow("short text") << "1.0.0.1" << "1.1" << true;
}

void tst_ShellProcess::versionComparison()
{
    QFETCH(QString, local);
    QFETCH(QString, announced);
    QFETCH(bool, newer);
    // The announced version is the first argument. Equal and older both come out as not newer.
    QCOMPARE(Utils::compareVersions(announced, local) > 0, newer);
}

void tst_ShellProcess::companionsGetTheEnvironmentAsItWas_data()
{
    QTest::addColumn<QString>("gl");
    // The null text makes start() remove the variable, even if the test itself runs with it set.
    QTest::newRow("not set") << QString();
    QTest::newRow("set by the user") << QStringLiteral("xcb_egl");
}

// The client keeps the GL driver out of its own windows only.
void tst_ShellProcess::companionsGetTheEnvironmentAsItWas()
{
    QFETCH(QString, gl);
    Installation app(m_http.baseUrl());
    // Has to be in place before start(), which reads it.
    app.extraEnvironment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), gl);
    QProcess* client = app.start({"sleep 300", "quit 0"});
    QVERIFY(finished(client, 20000));
    // The watchdog is a process of its own and may write its record after the client has ended.
    QTRY_COMPARE_WITH_TIMEOUT(app.recorded("Wardel", "gl").size(), 1, 10000);
    // The recorder writes "(unset)" for a variable it does not find, which keeps that case apart
    // from an empty value.
    QCOMPARE(app.recorded("Wardel", "gl").first(), QStringList{gl.isNull() ? QStringLiteral("(unset)") : gl});
}

void tst_ShellProcess::secondInstanceEndsAtOnce()
{
    Installation app(m_http.baseUrl());
    // With an empty script the client simply keeps running.
    QProcess* first = app.start({});
    // The watchdog's start is the sign that the first client is up; a second one started earlier
    // could win the race for being the single instance.
    QTRY_COMPARE_WITH_TIMEOUT(app.starts("Wardel").size(), 1, 10000);
    QElapsedTimer clock;
    clock.start();
    // Shares the folder and TMPDIR of the first, so it meets the first one's keys.
    QProcess* second = app.start({});
    QVERIFY(finished(second, 5000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    // Ending because another client runs is not an error, hence 0.
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(clock.elapsed() < 4000);
    QTest::qWait(300); // no second watchdog starts within this time
    QCOMPARE(app.starts("Wardel").size(), 1);
    QCOMPARE(first->state(), QProcess::Running);
    // Sends SIGTERM. The client handles it and ends with code 0 instead of being killed by the
    // signal.
    first->terminate();
    QVERIFY(finished(first, 8000));
    QCOMPARE(first->exitCode(), 0);
}

void tst_ShellProcess::installationCheck_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<bool>("starts");
    QTest::newRow("Perivo missing") << "Perivo" << false;
    QTest::newRow("Updater missing") << "Updater" << false;
    QTest::newRow("pages module missing") << "KobaluPages.so" << false;
    // Cinaro is not among the companions, so the folder lacks it in the other rows as well; this
    // row shows that the client starts all the same.
    QTest::newRow("Cinaro is not checked") << "Cinaro" << true;
}

void tst_ShellProcess::installationCheck()
{
    QFETCH(QString, missing);
    QFETCH(bool, starts);
    Installation app(m_http.baseUrl(), false, {missing});
    QProcess* client = app.start({"wait-main"});
    // The watchdog's start shows that the check was passed. The client is still running at the
    // return and is ended by the Installation.
    if (starts) {
        QTRY_COMPARE_WITH_TIMEOUT(app.starts("Wardel").size(), 1, 10000);
        return;
    }
    // The critical box waits for its OK; nothing else starts meanwhile.
    QTest::qWait(2500);
    QCOMPARE(client->state(), QProcess::Running);
    QCOMPARE(app.starts("Wardel").size(), 0);
    QString log;
    // The log may lie in a subfolder, and its name is not known here, so all files are read.
    QDirIterator it(app.path("LogFile"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        // The client's logs are read as UTF-16, two bytes to a unit, whereas those of the watchdog
        // are read as UTF-8.
        log += QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    // On failure only the last 500 characters of the log are shown.
    QVERIFY2(log.contains("checkInstallFiles : " + missing + " missing"), qPrintable(log.right(500)));
}

void tst_ShellProcess::cleanUp_data()
{
    QTest::addColumn<QString>("stamp"); // "now-<s>", "now+<s>" or a literal text, "" for none
    QTest::addColumn<bool>("cleaned");
    // 15 days are 15 * 86400 = 1296000 seconds. The minute less leaves room for the time until the
    // client reads the clock.
    QTest::newRow("15 days less a minute") << "now-1295940" << false;
    // Exactly at the limit. The time the client needs to start only adds to the age, so the
    // outcome is certain.
    QTest::newRow("15 days") << "now-1296000" << true;
    // A stamp ahead of the clock gives a negative age, which must not count as a period that has
    // run out.
    QTest::newRow("in the future") << "now+1000" << false;
    QTest::newRow("not a number") << "abc" << true;
    QTest::newRow("first start") << "" << false;
}

void tst_ShellProcess::cleanUp()
{
    QFETCH(QString, stamp);
    QFETCH(bool, cleaned);
    Installation app(m_http.baseUrl());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // For "now-1296000" the part after "now" is read as a signed number and added to the current
    // time; other texts go in unchanged.
    QString value = stamp;
    if (stamp.startsWith("now"))
        value = QString::number(now + stamp.mid(3).toLongLong());
    {
        // The block ends the life of this QSettings, which writes the file before the client is
        // started.
        QSettings settings(app.path("config.ini"), QSettings::IniFormat);
        settings.setValue("Common/timestamp", value);
    }
    // The first two files go only with a clean-up, the picture under TempFiles at each start. The
    // files are empty, as only their existence is checked.
    for (const char* file : {"dumpFile/old.dmp", "LogFile/NetRequest/old.log", "TempFiles/Images/old.png"}) {
        QDir().mkpath(QFileInfo(app.path(file)).path());
        QFile f(app.path(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QProcess* client = app.start({"sleep 200", "quit 0"});
    QVERIFY(finished(client, 15000));
    QCOMPARE(client->exitCode(), 0);

    QCOMPARE(QFile::exists(app.path("dumpFile/old.dmp")), !cleaned);
    QCOMPARE(QFile::exists(app.path("LogFile/NetRequest/old.log")), !cleaned);
    // Expected in every row, whether the period has run out or not.
    QVERIFY(!QFile::exists(app.path("TempFiles/Images/old.png")));
    // Only the contents are removed; the folders must still be there afterwards.
    QVERIFY(QFileInfo(app.path("TempFiles/Images")).isDir());
    QVERIFY(QFileInfo(app.path("dumpFile")).isDir());
    // This run's log stays.
    bool runLog = false;
    QDirIterator it(app.path("LogFile"), {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
    // "old.log" is passed over because it is still there in the rows without a clean-up and would
    // make the check pass by itself.
    while (it.hasNext())
        runLog |= !it.next().endsWith("old.log");
    QVERIFY(runLog);

    // Opened only after the client has ended, so it reads what the client finally wrote.
    QSettings settings(app.path("config.ini"), QSettings::IniFormat);
    const QString after = settings.value("Common/timestamp").toString();
    // A clean-up and the first start begin a new period.
    if (cleaned || value.isEmpty())
        QVERIFY2(qAbs(after.toLongLong() - now) < 30, qPrintable(after));
    else
        QCOMPARE(after, value);
}

void tst_ShellProcess::waitingUpdaterReplacesInstalledOne()
{
    Installation app(m_http.baseUrl());
    QDir().mkpath(app.path("config"));
    {
        // The block closes the file before the client starts, so the whole script is on disk by
        // then.
        QFile waiting(app.path("config/Updater"));
        QVERIFY(waiting.open(QIODevice::WriteOnly));
        // The text only serves to recognise the file later: the installed Updater must begin with
        // it.
        waiting.write("#!/bin/sh\necho new > \"$(dirname \"$0\")/new-updater-ran\"\n");
    }
    QProcess* client = app.start({"sleep 200", "quit 0"});
    QVERIFY(finished(client, 15000));
    QVERIFY(!QFile::exists(app.path("config/Updater")));
    // No half-way copy is left behind either.
    QVERIFY(!QFile::exists(app.path("Updater.new")));
    QFile installed(app.path("Updater"));
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QVERIFY(installed.readAll().startsWith("#!/bin/sh\necho new"));
}

// An Updater killed while it replaced the files: the client's next start
// finishes that installation.
void tst_ShellProcess::interruptedUpdateIsFinishedAtStart()
{
    Installation app(m_http.baseUrl());
    QTemporaryDir downloaded;
    // "wanted.dll" exists on both sides and has to be replaced, while "added.dll" is new to the
    // application folder.
    for (const auto& file : {qMakePair(app.path("wanted.dll"), QByteArray("old")),
                             qMakePair(downloaded.filePath("wanted.dll"), QByteArray("new")),
                             qMakePair(downloaded.filePath("added.dll"), QByteArray("added")),
                             qMakePair(downloaded.filePath("updateCfg.json"), QByteArray("{\"data\":[]}"))}) {
        QFile f(file.first);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file.second);
    }
    {
        // The folder itself has no accessor, so it is taken from the path of a file in it.
        const QString appDir = QFileInfo(app.path("Kobalu")).path();
        updater::Installation installation({appDir, downloaded.path(), {"/wanted.dll", "/added.dll"}, {},
                                            downloaded.filePath("updateCfg.json")});
        QString error;
        QVERIFY2(installation.prepare(&error), qPrintable(error));
        QVERIFY(!installation.commit(&error, 1)); // killed after wanted.dll was replaced
        // Makes sure that the installation really stopped half-way; without this the client might
        // have nothing left to finish.
        QVERIFY(!QFile::exists(app.path("added.dll")));
    }
    QProcess* client = app.start({"sleep 200", "quit 0"});
    QVERIFY(finished(client, 15000));
    // The update description ends up under config, not beside the libraries.
    for (const auto& file : {qMakePair(QStringLiteral("wanted.dll"), QByteArray("new")),
                             qMakePair(QStringLiteral("added.dll"), QByteArray("added")),
                             qMakePair(QStringLiteral("config/updateCfg.json"), QByteArray("{\"data\":[]}"))}) {
        QFile f(app.path(file.first));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file.first));
        QCOMPARE(f.readAll(), file.second);
    }
    // With the journal and the install folder gone, a later start finds nothing more to finish.
    QVERIFY(!QFile::exists(app.path("config/updateJournal.json")));
    QVERIFY(!QFile::exists(app.path("config/updateInstall")));
}

void tst_ShellProcess::updateDecision_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("postponed");
    QTest::addColumn<QString>("updaterMode"); // empty: Updater not started
    QTest::addColumn<bool>("windowShown");

    // The version this build was made with, so the row for equal versions holds for each build.
    const QString local = QStringLiteral(KOBALU_VERSION_TEXT);
    // The mode asks for a forced update, yet an equal version starts none.
    QTest::newRow("same version") << local << "yes" << false << "" << true;
    QTest::newRow("newer, offered") << "9.0.0.0" << "no" << false << "loginSelectUpdate" << true;
    // Without a mode the update is offered and not forced.
    QTest::newRow("newer, empty mode") << "9.0.0.0" << "" << false << "loginSelectUpdate" << true;
    QTest::newRow("newer, offered, postponed") << "9.0.0.0" << "no" << true << "" << true;
    QTest::newRow("newer, forced") << "9.0.0.0" << "yes" << false << "handleSelectUpdate" << false;
    // Postponing holds back only an offered update, not a forced one. "force:yes" is treated like
    // "yes".
    QTest::newRow("newer, forced, postponed") << "9.0.0.0" << "force:yes" << true << "handleSelectUpdate" << false;
    // Run together, 0.9.9.99 would read as the larger number.
    QTest::newRow("older by parts") << "0.9.9.99" << "yes" << false << "" << true;
}

void tst_ShellProcess::updateDecision()
{
    QFETCH(QString, version);
    QFETCH(QString, mode);
    QFETCH(bool, postponed);
    QFETCH(QString, updaterMode);
    QFETCH(bool, windowShown);

    // A server for this row alone: its answers depend on the row, and its login requests count
    // from zero.
    StandinHttpServer server;
    QVERIFY(server.listen());
    DemoOptions demo;
    demo.version = version;
    demo.updateMode = mode;
    demo.updatePath = QStringLiteral("127.0.0.1:%1/update").arg(server.port());
    installDemoService(server, demo);
    Installation app(server.baseUrl());
    // The settings object ends with this block and writes the file before the client starts.
    if (postponed) {
        QSettings settings(app.path("config.ini"), QSettings::IniFormat);
        settings.setValue("Update/selectUpdate", true);
    }
    // The same script for all rows. With a forced update the client ends before the login is
    // carried out, also with code 0.
    QProcess* client = app.start({"login demo demo123", "wait-main", "quit 0"});
    QVERIFY(finished(client, 20000));
    QCOMPARE(client->exitCode(), 0);
    // Only a client whose window was shown got to log in.
    QCOMPARE(server.requestsTo("/api/login.php").size(), windowShown ? 1 : 0);
    if (updaterMode.isEmpty()) {
        QTest::qWait(300); // no Updater starts within this time
        QCOMPARE(app.starts("Updater").size(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(app.starts("Updater").size(), 1, 5000);
        // The Updater gets exactly two arguments: the address of the update description and the
        // mode that the row names.
        QCOMPARE(app.starts("Updater").first(),
                 (QStringList{"http://" + demo.updatePath + "/config/updateCfg.json", updaterMode}));
    }
}

void tst_ShellProcess::deeplyNestedUpdateReply_data()
{
    QTest::addColumn<QByteArray>("body");
    // The brackets match, so nothing but the depth can be wrong with this text.
    QTest::newRow("array 1001 deep") << QByteArray(1001, '[') + QByteArray(1001, ']');
    // 1001 objects, each the value of "new_version" in the one around it, with a 1 in the
    // innermost.
    QTest::newRow("object 1001 deep") << QByteArray("{\"new_version\":").repeated(1001) + "1" + QByteArray(1001, '}');
}

// A start-up answer too deeply nested to read is one that does not parse: the
// client goes on to the login page instead of ending.
void tst_ShellProcess::deeplyNestedUpdateReply()
{
    QFETCH(QByteArray, body);
    StandinHttpServer server;
    QVERIFY(server.listen());
    installDemoService(server);
    // Registered after the demo service, for the one address asked at start-up; the other answers
    // stay those of the demo.
    server.on("GET", "/client/update_student.php", [body](const HttpRequest&) { return HttpResponse::json(body); });
    Installation app(server.baseUrl());
    QProcess* client = app.start({"login demo demo123", "wait-main", "quit 0"});
    QVERIFY(finished(client, 20000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(client->exitCode(), 0);
    // The login request shows that the client got past the unreadable answer.
    QCOMPARE(server.requestsTo("/api/login.php").size(), 1);
    QCOMPARE(app.starts("Updater").size(), 0);
}

void tst_ShellProcess::quitLeavesWatchdogRecord()
{
    // The real watchdog is needed here, since the recorder would write no exit record.
    Installation app(m_http.baseUrl(), true);
    QProcess* client = app.start({"login demo demo123", "wait-main", "quit 0"});
    QVERIFY(finished(client, 20000));
    QCOMPARE(client->exitCode(), 0);
    // The watchdog notices the end of the client a little later. The 1 in its record is not the
    // exit code, which was 0.
    QTRY_VERIFY_WITH_TIMEOUT(app.watchdogLog().contains("record: code 1"), 5000);
    // "Running/onceDetect" is marked by a quit.
    QSettings settings(app.path("config.ini"), QSettings::IniFormat);
    QCOMPARE(settings.value("Running/onceDetect").toString(), QStringLiteral("1"));
}

// What only the pages after a login use is not loaded for the login page:
// the watchdog starts right after the window is shown, the pages with the
// first login.
void tst_ShellProcess::pagesLibrariesComeWithTheFirstLogin()
{
    // Names without version numbers, as they are searched for as parts of the mapped paths.
    const QStringList pagesOnly{"KobaluPages.so", "libQt5WebEngineCore.so", "libQt5Multimedia.so",
                                "libgstreamer-1.0.so", "libQt5WebSockets.so", "libpulse.so"};
    // Reads the kernel's list of files mapped into the process. For a process that has ended the
    // text is empty.
    auto mapped = [](qint64 pid) {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        maps.open(QIODevice::ReadOnly);
        return QString::fromUtf8(maps.readAll());
    };
    Installation app(m_http.baseUrl());
    // The first pause leaves time to look at the client before its login, the second keeps it
    // alive while the list of libraries is polled.
    QProcess* client = app.start({"sleep 1500", "login demo demo123", "wait-main", "sleep 3000", "quit 0"});
    QTRY_COMPARE_WITH_TIMEOUT(app.starts("Wardel").size(), 1, 10000);
    QCOMPARE(app.clients().size(), 1);
    // Taken while exactly one client runs, so the id belongs to the client just started.
    const qint64 pid = app.clients().first();
    const QString atLogin = mapped(pid);
    // Guards the checks below: an empty or unreadable map would contain none of the libraries and
    // let them all pass.
    QVERIFY(atLogin.contains("libQt5Widgets.so"));
    for (const QString& library : pagesOnly)
        QVERIFY2(!atLogin.contains(library), qPrintable(library));
    // The pages module and what it needs are mapped one after another within
    // one load: the list is looked at until the load is complete.
    auto unmapped = [&](qint64 pid) {
        const QString maps = mapped(pid);
        QStringList missing;
        for (const QString& library : pagesOnly) {
            if (!maps.contains(library))
                missing << library;
        }
        return missing;
    };
    // An empty list means that each library has been seen in one and the same look; on failure the
    // names still missing are printed.
    QTRY_COMPARE_WITH_TIMEOUT(unmapped(pid), QStringList(), 10000);
    QVERIFY(finished(client, 20000));
    QCOMPARE(client->exitCode(), 0);
}

void tst_ShellProcess::restartStartsFreshCopy()
{
    Installation app(m_http.baseUrl(), true);
    QProcess* client = app.start({"mark " + app.path("restarted"), "sleep 300", "quit 996"});
    QVERIFY(finished(client, 20000));
    // The 996 in the script does not come back as exit code: the client ends with 0 and leaves a
    // fresh copy behind.
    QCOMPARE(client->exitCode(), 0);
    // The first client has already ended, so the one counted here is the copy.
    QTRY_COMPARE_WITH_TIMEOUT(app.clients().size(), 1, 10000);
    QTest::qWait(1000); // no exit record comes within this time
    // A restart must not be recorded as an end of the client, so the log holds no record with any
    // code yet.
    QVERIFY2(!app.watchdogLog().contains("record: code"), qPrintable(app.watchdogLog()));
    // The fresh copy runs on; its own normal end reports as usual.
    ::kill(pid_t(app.clients().first()), SIGTERM);
    // The copy was not started through a QProcess of this test, so its end can only be seen by
    // looking for its process.
    QTRY_COMPARE_WITH_TIMEOUT(app.clients().size(), 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(app.watchdogLog().contains("record: code 1"), 5000);
}

QTEST_MAIN(tst_ShellProcess)
#include "tst_shell_process.moc"
