// The program's start-up rules: exactly one argument, one instance at a time,
// also when the earlier instance was killed and left its segment behind; and
// an output that nobody reads does not end it.
#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>

class tst_PerivoStartup : public QObject {
    Q_OBJECT

private:
    static QString program() { return QDir(QStringLiteral(KOBALU_APP_DIR)).filePath(QStringLiteral("Perivo")); }

    // A started instance with its own environment: no display of the test's
    // own, no sound server, a quiet network bar.
    static void prepare(QProcess& p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setProgram(program());
    }

    // Waits until the instance has its window, or has ended.
    static bool waitShown(QProcess& p, QByteArray* output)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 15000) {
            if (p.waitForReadyRead(200))
                output->append(p.readAll());
            if (output->contains("Perivo window shown"))
                return true;
            if (p.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    // Starts an instance that must get the window. Another suite of the same
    // run may hold the single-instance lock for a moment with a Perivo of its
    // own; such a start ends with 0 and is tried again.
    static bool startShown(QProcess& p, QByteArray* output)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            output->clear();
            prepare(p);
            p.setArguments({QString()});
            p.start();
            if (waitShown(p, output))
                return true;
            p.waitForFinished(5000);
            if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                return false;
            QTest::qWait(500); // a pause before the next attempt
        }
        return false;
    }

    // Whether the process has a window on the X server.
    static bool hasWindow(const QString& pid)
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--pid"), pid});
        return search.waitForFinished(5000) && search.exitCode() == 0 && !search.readAll().trimmed().isEmpty();
    }

    static void stop(QProcess& p)
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(program()), qPrintable(program()));
    }

    void wrongArgumentCountEndsAtOnce_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("two") << QStringList{QString(), QString()};
        QTest::newRow("three") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    }

    void wrongArgumentCountEndsAtOnce()
    {
        QFETCH(QStringList, arguments);
        QProcess p;
        prepare(p);
        // Not even a display: the count is checked before anything is opened.
        QProcessEnvironment env = p.processEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(env);
        p.setArguments(arguments);
        p.start();
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!p.readAll().contains("Perivo window shown"));
    }

    void secondInstanceEndsAlsoAfterFirstWasKilled()
    {
        QProcess first;
        QByteArray out;
        QVERIFY2(startShown(first, &out), out.constData());

        QProcess second;
        prepare(second);
        second.setArguments({QString()});
        second.start();
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!second.readAll().contains("Perivo window shown"));
        QCOMPARE(first.state(), QProcess::Running);

        // A killed instance cannot release its segment; the next start must not be locked out.
        stop(first);
        QProcess third;
        QByteArray thirdOut;
        QVERIFY2(startShown(third, &thirdOut), thirdOut.constData());

        QProcess fourth;
        prepare(fourth);
        fourth.setArguments({QString()});
        fourth.start();
        QVERIFY(fourth.waitForFinished(10000));
        QCOMPARE(fourth.exitCode(), 0);
        QCOMPARE(third.state(), QProcess::Running);
        stop(third);
    }

    // The page's steps go to the output the program was started with; a
    // reader of it that has gone away (a closed terminal, a log reader that
    // stopped) must not end the check without a word: the window comes and stays.
    void closedOutputDoesNotEndIt()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (run under xvfb-run)");
        QProcess p;
        for (int attempt = 0; attempt < 20; ++attempt) {
            prepare(p);
            QProcessEnvironment env = p.processEnvironment();
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            p.setProcessEnvironment(env);
            // Output and errors go into a pipe whose reader has ended already.
            p.setProgram(QStringLiteral("bash"));
            p.setArguments({QStringLiteral("-c"), QStringLiteral("exec 4> >(true); wait $!; exec \"$0\" '' >&4 2>&4"),
                            program()});
            p.start();
            QVERIFY(p.waitForStarted(5000));
            const QString pid = QString::number(p.processId());
            QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning || hasWindow(pid), 15000);
            if (p.state() == QProcess::Running)
                break;
            // The closed output ended it. Anything else is another suite's doing:
            // its instance held the lock for a moment, or its client ended every
            // Perivo of this user as it quit.
            QVERIFY2(p.exitStatus() != QProcess::CrashExit || p.exitCode() != SIGPIPE, "ended by SIGPIPE");
            QTest::qWait(500);
        }
        QCOMPARE(p.state(), QProcess::Running);
        stop(p);
    }
};

QTEST_GUILESS_MAIN(tst_PerivoStartup)
#include "tst_perivo_startup.moc"
