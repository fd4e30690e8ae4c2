// The single-instance guard, including a segment left by a killed process.

#include "ChildPrograms.h"
#include "Platform.h"

#include <QProcess>
#include <QSharedMemory>
#include <QtTest>

// Both guards in this process and the helper processes use the same two keys, so they compete for
// one and the same instance.
class tst_SingleInstance : public QObject {
    Q_OBJECT

private:
    const QString m_semaphoreKey = QStringLiteral("TestInstanceKey");
    const QString m_segmentKey = QStringLiteral("TestInstanceObject");

    // The helper's first line tells how its own attempt went, "held" or "busy". Waiting for it
    // means the attempt is over before the case goes on.
    void startHolder(QProcess& holder, const QByteArray& expected)
    {
        holder.start(QStringLiteral(PLATFORM_HELPER), {QStringLiteral("hold"), m_semaphoreKey, m_segmentKey});
        QVERIFY(holder.waitForReadyRead(5000));
        QCOMPARE(holder.readLine().trimmed(), expected);
    }

    void killHolder(QProcess& holder)
    {
        holder.kill();  // SIGKILL: no destructor runs, the segment stays behind
        QVERIFY(holder.waitForFinished(5000));
    }

private slots:
    void initTestCase()
    {
        // Comes before any guard is made: Qt on Unix ties its shared memory keys to files in the
        // temporary folder, so a private folder keeps other runs out.
        childprograms::usePrivateTempDir(QStringLiteral("ipc"));
    }

    void oneHolderAtATime()
    {
        platform::SingleInstance first(m_semaphoreKey, m_segmentKey);
        QVERIFY(!first.held());
        QVERIFY(first.acquire());
        QVERIFY(first.held());
        QVERIFY(first.acquire());  // already held

        platform::SingleInstance second(m_semaphoreKey, m_segmentKey);
        QVERIFY(!second.acquire());
        QVERIFY(!second.held());

        first.release();
        QVERIFY(!first.held());
        // The guard that was refused before can be used again; a failed acquire() leaves it ready
        // for another attempt.
        QVERIFY(second.acquire());
    }

    void anotherProcessHoldingItBlocksUs()
    {
        QProcess holder;
        startHolder(holder, "held");
        platform::SingleInstance instance(m_semaphoreKey, m_segmentKey);
        QVERIFY(!instance.acquire());
        killHolder(holder);
    }

    void aSegmentLeftByAKilledProcessDoesNotBlockAStart()
    {
        QProcess holder;
        startHolder(holder, "held");
        killHolder(holder);
        // The kernel detaches the segment as the killed process goes away. Until then it would
        // still count as in use.
        QVERIFY(childprograms::waitUntilSegmentDetached(m_segmentKey));

        // The killed holder's segment is still there: a plain create() fails.
        QSharedMemory leftOver(m_segmentKey);
        // A failed create() does not attach, so this probe does not become a holder itself and
        // cannot disturb the acquire() below.
        QVERIFY(!leftOver.create(1));
        QCOMPARE(leftOver.error(), QSharedMemory::AlreadyExists);

        platform::SingleInstance instance(m_semaphoreKey, m_segmentKey);
        QVERIFY(instance.acquire());

        // And the next program started now is the second instance.
        QProcess late;
        // Started while this process holds the instance, so the helper must report "busy"; taking
        // over a left segment has to leave the guard fully working.
        startHolder(late, "busy");
        killHolder(late);
    }
};

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_single_instance.moc"
