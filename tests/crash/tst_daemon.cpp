// The watchdog channel: the record's bytes, the segment, and the hand-over to
// the watchdog's reader (the same code Wardel runs).

#include "ChildPrograms.h"
#include "PlatformFakes.h"
#include "Dump/Daemon.h"
#include "Dump/DaemonRecord.h"
#include "Utils/Utils.h"
#include "Watchdog.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Attaches under the key, copies the whole segment and detaches when the local object goes out of
// scope. The result is empty when no such segment exists, so a comparison with expected bytes then
// fails instead of crashing.
QByteArray segmentBytes(const char* key)
{
    QSharedMemory segment(QString::fromLatin1(key));
    if (!segment.attach(QSharedMemory::ReadOnly))
        return {};
    // Held only for the copy, so a writer that takes the same lock cannot change the bytes
    // halfway. QByteArray makes its own copy here, which is why the result outlives the detach.
    segment.lock();
    const QByteArray bytes(static_cast<const char*>(segment.constData()), segment.size());
    segment.unlock();
    return bytes;
}

// A file that cannot be opened reads as empty text, so a missing log shows up as a failed check on
// its content.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The tests share one Daemon instance and its segments, and Qt Test runs them in the order they
// are declared. A test that depends on an unread or absent record therefore has to set that state
// up itself.
class tst_Daemon : public QObject {
    Q_OBJECT

private:
    // Removed with its content when the test object dies. Most tests give their watchdog a
    // subfolder of their own here, so a log read back holds that watchdog's lines alone.
    QTemporaryDir m_logs;

private slots:
    void initTestCase()
    {
        // Comes before any segment is used, because Qt on Unix keeps the key files of
        // QSharedMemory in the temporary folder.
        childprograms::usePrivateTempDir(QStringLiteral("ipc"));
        QVERIFY(m_logs.isValid());
    }

    // First, while this process has published nothing yet.
    void aSegmentLeftByAKilledProcessDoesNotBlockTheRecord()
    {
        QProcess holder;
        holder.start(QStringLiteral(PLATFORM_HELPER), {QStringLiteral("hold"), QStringLiteral("DaemonTestKey"),
                                                       QString::fromLatin1(daemonrecord::segmentKey())});
        QVERIFY(holder.waitForReadyRead(5000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
        // A killed process runs no destructors, so QSharedMemory never gets to remove the segment.
        // The next lines wait until it is detached, which leaves a segment that exists but has no
        // user.
        holder.kill();
        QVERIFY(holder.waitForFinished(5000));
        QVERIFY(childprograms::waitUntilSegmentDetached(QString::fromLatin1(daemonrecord::segmentKey())));
        // Proves the precondition: creating under the same key must fail with AlreadyExists.
        // Without this check the publish below could succeed simply because nothing was left
        // behind.
        QSharedMemory leftOver(QString::fromLatin1(daemonrecord::segmentKey()));
        QVERIFY(!leftOver.create(1));
        QCOMPARE(leftOver.error(), QSharedMemory::AlreadyExists);

        QVERIFY(Daemon::instance().publish(QStringLiteral("1"), {}));
        // The size counts too: the segment has to hold the ten bytes of the new record, not
        // whatever the dead process had allocated.
        QCOMPARE(segmentBytes(daemonrecord::segmentKey()), QByteArray::fromHex("00000002003100000000"));
    }

    void theExitRecordIsTenBytes()
    {
        // Four bytes give the length of the code in bytes (2), two hold its single UTF-16
        // character, and four give the number of paths (0): 4 + 2 + 4 = 10.
        QCOMPARE(daemonrecord::serialize({QStringLiteral("1"), {}}), QByteArray::fromHex("00000002003100000000"));
    }

    void aCrashRecordListsItsPaths()
    {
        const QByteArray bytes = daemonrecord::serialize({QStringLiteral("2"), {QStringLiteral("/a"), QStringLiteral("/bc")}});
        // Lengths count bytes, not characters: "/a" is announced as 4 and "/bc" as 6. The whole
        // record is 4 + 2 + 4 + (4 + 4) + (4 + 6) = 28 bytes.
        QCOMPARE(bytes, QByteArray::fromHex("00000002"
                                            "0032"
                                            "00000002"
                                            "00000004"
                                            "002f0061"
                                            "00000006"
                                            "002f00620063"));
        daemonrecord::Record record;
        // A reader may be handed more than the record, so parsing has to stop after the announced
        // number of paths and ignore the zeros behind it.
        QVERIFY(daemonrecord::deserialize(bytes + QByteArray(4000, '\0'), record));  // the rest of a page
        QCOMPARE(record.code, QStringLiteral("2"));
        QCOMPARE(record.paths, (QStringList{QStringLiteral("/a"), QStringLiteral("/bc")}));
        // One byte short cuts into the last path, and that must fail the whole record instead of
        // giving a shortened path.
        QVERIFY(!daemonrecord::deserialize(bytes.left(bytes.size() - 1), record));
        // Sixteen zeros would parse as an empty code and no paths. Rejecting the empty code keeps
        // a zeroed segment from passing as a record.
        QVERIFY(!daemonrecord::deserialize(QByteArray(16, '\0'), record));  // no code
    }

    void publishPutsExactlyTheRecordIntoTheSegment()
    {
        QVERIFY(Daemon::instance().publish(QStringLiteral("1"), {}));
        QCOMPARE(segmentBytes(daemonrecord::segmentKey()), QByteArray::fromHex("00000002003100000000"));
        // Publishing also leaves the acknowledgement segment at zero, the state in which no reader
        // has taken the record yet.
        QCOMPARE(segmentBytes(daemonrecord::acknowledgementKey()), QByteArray(4, '\0'));
    }

    void aNewRecordReplacesTheOldOne()
    {
        QVERIFY(Daemon::instance().publish(QStringLiteral("1"), {}));
        // The second record is longer than the first, 18 bytes against 10, so this also covers a
        // replacement that does not fit the size of the old one.
        QVERIFY(Daemon::instance().publish(QStringLiteral("2"), {QStringLiteral("/x")}));
        daemonrecord::Record record;
        QVERIFY(daemonrecord::deserialize(segmentBytes(daemonrecord::segmentKey()), record));
        QCOMPARE(record.code, QStringLiteral("2"));
        QCOMPARE(record.paths, QStringList{QStringLiteral("/x")});
    }

    void theWatchdogLogsAndAcknowledgesEachRecordOnce()
    {
        const QStringList paths = {QStringLiteral("/app/LogFile/NetRequest/n.log"), QStringLiteral("/app/dumpFile/d.dmp")};
        QVERIFY(Daemon::instance().publish(QStringLiteral("2"), paths));
        // A timeout of 0 looks once without waiting. It has to fail here, so that the success
        // after pollRecord() can only come from this watchdog and not from an earlier
        // acknowledgement.
        QVERIFY(!Daemon::instance().waitForAcknowledgement(0));

        Watchdog watchdog(m_logs.filePath(QStringLiteral("once")));
        QVERIFY(watchdog.pollRecord());
        QVERIFY(Daemon::instance().waitForAcknowledgement(0));
        QVERIFY(!watchdog.pollRecord());  // already read

        const QString log = readAll(watchdog.logFilePath());
        QVERIFY(log.contains(QStringLiteral(" record: code 2 (crash), 2 path(s)\n")));
        QVERIFY(log.contains(QStringLiteral(" path: /app/LogFile/NetRequest/n.log\n")));
        QVERIFY(log.contains(QStringLiteral(" path: /app/dumpFile/d.dmp\n")));
        // The second poll must not only return false but also leave the log alone.
        QCOMPARE(log.count(QStringLiteral("record:")), 1);
    }

    void waitingForTheAcknowledgementIsBounded()
    {
        QVERIFY(Daemon::instance().publish(QStringLiteral("1"), {}));
        QElapsedTimer clock;
        clock.start();
        // No watchdog exists in this test, so the wait runs its full 200 ms. The lower bound
        // catches giving up early, and the wide upper bound leaves room for a busy machine.
        QVERIFY(!Daemon::instance().waitForAcknowledgement(200));
        QVERIFY(clock.elapsed() >= 200);
        QVERIFY(clock.elapsed() < 2000);
    }

    void theWatchdogEndsWhenTheClientIsGoneAfterALastLook()
    {
        QVERIFY(Daemon::instance().publish(QStringLiteral("1"), {}));
        Watchdog watchdog(m_logs.filePath(QStringLiteral("run")));
        QElapsedTimer clock;
        clock.start();
        // The process id makes the name one that no running program has, so the client counts as
        // gone from the start. The record was published before the run, and the watchdog still has
        // to log and acknowledge it before ending.
        QCOMPARE(watchdog.run(QStringLiteral("no-such-client-%1").arg(QCoreApplication::applicationPid()),
                              QCoreApplication::applicationDirPath()),
                 0);
        QVERIFY(clock.elapsed() < 3000);
        const QStringList lines = readAll(watchdog.logFilePath()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Exactly three lines in this order: start, record, end. Skipping empty parts drops the
        // piece after the last newline.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].contains(QStringLiteral(" started; watching no-such-client-")));
        QVERIFY(lines[1].endsWith(QStringLiteral(" record: code 1 (normal end), 0 path(s)")));
        QVERIFY(lines[2].endsWith(QStringLiteral(" is gone; Wardel ends")));
        QVERIFY(Daemon::instance().waitForAcknowledgement(0));
    }

    void theGammaGoesBackUnlessTheClientEndedNormally_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("restored");
        QTest::newRow("normal end") << "1" << false;
        QTest::newRow("crash") << "2" << true;
        // An empty code tells the test to publish nothing, as when a client dies before it can
        // report.
        QTest::newRow("no record: killed") << "" << true;
    }

    void theGammaGoesBackUnlessTheClientEndedNormally()
    {
        QFETCH(QString, code);
        QFETCH(bool, restored);
        // Matters most for the row that publishes nothing: an unread code 1 from an earlier test
        // would look like a normal end, and the gamma would not be restored.
        Watchdog(m_logs.filePath(QStringLiteral("drain"))).pollRecord(); // nothing unread from before
        if (!code.isEmpty())
            QVERIFY(Daemon::instance().publish(code, {}));
        // Declared before the scoped fake that points to it, so it is destroyed after the fake has
        // been taken out again.
        fakes::RecordingGammaBackend gamma;
        fakes::ScopedPlatformFake<platform::GammaBackend> fake(&gamma);
        Watchdog watchdog(m_logs.filePath(QStringLiteral("gamma")));
        QCOMPARE(watchdog.run(QStringLiteral("no-such-client-%1").arg(QCoreApplication::applicationPid()),
                              QCoreApplication::applicationDirPath(), 50, 100, 0),
                 0);
        QCOMPARE(gamma.ramps.size(), restored ? 1 : 0);
        if (restored) {
            const platform::GammaTable& normal = gamma.ramps.first();
            // The normal ramp is linear, with entry i at i * 256: 0 gives 0, 1 gives 256, 128
            // gives 32768 and 255 gives 65280.
            for (int i : {0, 1, 128, 255}) {
                QCOMPARE(int(normal.red[i]), i * 256);
                QCOMPARE(int(normal.green[i]), i * 256);
                QCOMPARE(int(normal.blue[i]), i * 256);
            }
            QVERIFY(!gamma.isLoaded()); // given back as it was found
        }
        QCOMPARE(readAll(watchdog.logFilePath()).contains(QStringLiteral(" display gamma restored\n")), restored);
    }

    // A restarting client is briefly gone; its fresh copy is watched on.
    void aClientBackWithinTheGraceIsWatchedOn()
    {
        const QString image = QStringLiteral("graceclient-%1").arg(QCoreApplication::applicationPid());
        QTemporaryDir bin;
        QVERIFY(!childprograms::copyProgram(QStringLiteral("/bin/sleep"), bin.path(), image).isEmpty());
        QProcess restart;
        // The shell waits 0.3 s and then exec turns it into the copied program for 1.5 s. It stays
        // one process, so the QProcess covers both phases.
        restart.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("sleep 0.3; exec '%1' 1.5").arg(bin.filePath(image))});
        QVERIFY(restart.waitForStarted());
        Watchdog watchdog(m_logs.filePath(QStringLiteral("grace")));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(watchdog.run(image, bin.path(), 50, 100, 2000), 0);
        // The client is there from about 0.3 s to 1.8 s, and the grace of 2 s after that ends the
        // run near 3.8 s. A watchdog that missed the return would end near 2 s, so 3 s separates
        // the two.
        QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(restart.waitForFinished(5000));
        QCOMPARE(readAll(watchdog.logFilePath()).count(QStringLiteral(" is gone; Wardel ends")), 1);
    }

    // The watchdog and the client's wait for it look at one installation:
    // programs of the same names run from another folder (another copy, or
    // another session of this user) are not its client or its watchdog.
    void onlyThisInstallationsProgramsCount_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("here"); // in the watched folder, or in another one
        QTest::newRow("client here") << "client" << true;
        QTest::newRow("client of another folder") << "client" << false;
        QTest::newRow("Wardel here") << "Wardel" << true;
        QTest::newRow("Wardel of another folder") << "Wardel" << false;
    }

    void onlyThisInstallationsProgramsCount()
    {
        QFETCH(QString, program);
        QFETCH(bool, here);
        const bool client = program == QLatin1String("client");
        const QString image = client ? QStringLiteral("ownclient-%1").arg(QCoreApplication::applicationPid())
                                     : platform::programFileName(QStringLiteral("Wardel"));
        // The copy goes into one of these two folders, but only the first is ever named as the
        // installation, so the folder alone decides whether the program counts.
        QTemporaryDir installation;
        QTemporaryDir elsewhere;
        const QString copy =
            childprograms::copyProgram(QStringLiteral("/bin/sleep"), (here ? installation : elsewhere).path(), image);
        QVERIFY(!copy.isEmpty());
        QProcess running;
        running.start(copy, {QStringLiteral("3")});
        QVERIFY(running.waitForStarted());

        QElapsedTimer clock;
        clock.start();
        if (client) {
            Watchdog watchdog(m_logs.filePath(QStringLiteral("own")));
            QCOMPARE(watchdog.run(image, installation.path(), 50, 100, 0), 0);
        } else {
            // Nobody acknowledges here: the exit waits its whole bound for a watchdog of its own only.
            Utils::setAppDirOverride(installation.path());
            Daemon::instance().sendExit();
            // Reset before any check below can return early, or the override would leak into later
            // tests.
            Utils::setAppDirOverride(QString());
        }
        // Taken before the kill, so that cleaning up does not count as waiting.
        const qint64 waited = clock.elapsed();
        running.kill();
        running.waitForFinished();
        // The program sleeps for 3 s. A watchdog that sees its client stays at least 2.5 s, and an
        // exit that sees its own Wardel waits the full acknowledgement bound; a program from
        // elsewhere must cause neither delay.
        if (here)
            QVERIFY2(waited >= (client ? 2500 : Daemon::exitAcknowledgementMs), qPrintable(QString::number(waited)));
        else
            QVERIFY2(waited < 1000, qPrintable(QString::number(waited)));
    }

    void watchdogLogNamesCountUpWithinASecond()
    {
        const QString folder = m_logs.filePath(QStringLiteral("names"));
        // Made back to back, so they usually share the time stamp and only the number at the end
        // can tell their names apart.
        Watchdog first(folder);
        Watchdog second(folder);
        Watchdog third(folder);
        QVERIFY(!first.logFilePath().isEmpty());
        const QRegularExpression pattern(QStringLiteral("/\\d{4}(_\\d\\d){5}_wardel_(\\d+)\\.log$"));
        QVERIFY(pattern.match(first.logFilePath()).hasMatch());
        QVERIFY(first.logFilePath() != second.logFilePath());
        QVERIFY(second.logFilePath() != third.logFilePath());
        // Three files also settle that the first and third names differ, which is not compared
        // above.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
    }
};

QTEST_GUILESS_MAIN(tst_Daemon)
#include "tst_daemon.moc"
