// The crash handler in a real crashing process: called once, then the process
// ends by the same signal with its default action.

#include "Platform.h"

#include <QProcess>
#include <QtTest>

#include <csignal>
// No core files from the crashes the test causes on purpose.
#include <sys/resource.h>

class tst_CrashSignals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const rlimit noCoreFiles{0, 0};  // inherited by the crashing helpers
        QCOMPARE(::setrlimit(RLIMIT_CORE, &noCoreFiles), 0);
    }

    void handlerRunsOnceThenTheSignalEndsTheProcess_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("segmentation fault") << "segv" << int(SIGSEGV);
        QTest::newRow("abort") << "abort" << int(SIGABRT);
        QTest::newRow("division by zero") << "fpe" << int(SIGFPE);
        QTest::newRow("crash inside the handler") << "nested" << int(SIGSEGV);
    }
    void handlerRunsOnceThenTheSignalEndsTheProcess()
    {
        QFETCH(QString, kind);
        QFETCH(int, signalNumber);
        QProcess helper;
        helper.start(QStringLiteral(PLATFORM_HELPER), {QStringLiteral("crash"), kind});
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
        QCOMPARE(helper.exitCode(), signalNumber);
        QCOMPARE(helper.readAllStandardOutput(), QStringLiteral("handled %1\n").arg(signalNumber).toUtf8());
    }
};

QTEST_GUILESS_MAIN(tst_CrashSignals)
#include "tst_crash_signals.moc"
