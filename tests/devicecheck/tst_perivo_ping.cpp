// Reading the ping command's Linux output, grading it, and the network bar
// that runs it in a worker thread.
#include <QSignalSpy>
#include <QtTest>

#include "DevTypes.h"
#include "Ping.h"
#include "ProcessNetwork.h"

using platform::PingLineKind;
// QTest::addColumn and QFETCH carry values through QVariant, so the enum must be a known metatype
// before lines_data() can use it as a column type. The macro has to stand at global scope, outside
// the anonymous namespace below.
Q_DECLARE_METATYPE(PingLineKind)

namespace {
// Every reply carries icmp_seq=1, so the rows built from it rely on repeated sequence numbers
// counting as separate answers. The closing newline matters: the reader hands out a line only once
// it is complete.
QByteArray reply(int ms)
{
    return QByteArray("64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=") + QByteArray::number(ms) + " ms\n";
}
// Joins the replies into one batch, as if a single read had returned them all. To test several
// reads, a row lists several batches instead.
QByteArray replies(const QList<int>& times)
{
    QByteArray out;
    for (int t : times)
        out += reply(t);
    return out;
}
// Exactly 52 bytes with its newline; the cut positions in batchesAreCutIntoLines() depend on that
// length.
const QByteArray kOpening = "PING example.test (127.0.0.1) 56(84) bytes of data.\n";
const QByteArray kMissing = "no answer yet for icmp_seq=7\n";

// Stands in for ping with a shell script, so a test decides the output, the exit code and how long
// the process lives. Scripts that must stay alive end in "exec sleep 30", which replaces the shell
// and so keeps one process with one pid.
platform::PingCommand shell(const QString& script)
{
    return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, {}};
}
} // namespace

// The tests climb from pure functions to processes: host name check, single lines, lines cut from
// raw reads, grading over a run of answers, then the bar with scripted commands, and last the
// worker with the real ping. A failure in an early layer usually explains those in the later ones.
class tst_PerivoPing : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and each data row. It resets the shared timings
    // but not the command factory, which is global too, so a test that starts a bar has to install
    // its own factory first.
    void init()
    {
        devcheck::timings() = devcheck::Timings();
        // A short hold lets a report reach the bar well within the waits below, and lets the 100
        // ms wait in commandThatGivesUpFailsOnce() be long enough to catch a second one.
        devcheck::timings().networkReportHold = 10;
    }

    void hostNames_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("plain");
        QTest::newRow("name") << "www.example.test" << true;
        QTest::newRow("address") << "127.0.0.1" << true;
        QTest::newRow("hyphen inside") << "edge-01.example.test" << true;
        QTest::newRow("empty") << "" << false;
        // Ping would read a leading hyphen as an option, not as a host. The next row holds the
        // same rule for labels after the first.
        QTest::newRow("option") << "-f" << false;
        QTest::newRow("option in a label") << "a.-c.test" << false;
        QTest::newRow("space") << "a b" << false;
        QTest::newRow("shell") << "example.test;reboot" << false;
        QTest::newRow("address with port") << "127.0.0.1:80" << false;
        QTest::newRow("empty label") << "a..test" << false;
        QTest::newRow("non-ascii") << QStringLiteral("例子.test") << false;
        // A DNS label may have at most 63 characters, so 64 is the first length that must be
        // refused.
        QTest::newRow("label too long") << QString(64, QLatin1Char('a')) << false;
    }

    void hostNames()
    {
        QFETCH(QString, host);
        QFETCH(bool, plain);
        QCOMPARE(platform::isPlainHostName(host), plain);
        const platform::PingCommand command = platform::pingCommand(host);
        // A refused host yields a command with an empty program, which is how callers can tell
        // that there is nothing to run.
        QCOMPARE(command.program.isEmpty(), !plain);
        if (plain) {
            // The host is one argument of its own, last, after the options.
            QCOMPARE(command.arguments.last(), host);
            QCOMPARE(command.arguments.count(host), 1);
        }
    }

    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<PingLineKind>("kind");
        QTest::addColumn<int>("ms");
        QTest::newRow("reply") << "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=23.4 ms" << PingLineKind::Reply << 23;
        // Times become whole milliseconds, so 0.045 turns into 0. Zero is therefore a valid round
        // trip, and only the kind tells a reply from a line without a time.
        QTest::newRow("fast reply") << "64 bytes from 127.0.0.1: icmp_seq=2 ttl=64 time=0.045 ms" << PingLineKind::Reply << 0;
        // The TTL of the remote system is no round trip.
        QTest::newRow("ttl is not the time") << "64 bytes from 10.1.2.3: icmp_seq=3 ttl=128 time=150 ms" << PingLineKind::Reply << 150;
        QTest::newRow("named host") << "64 bytes from host.example.test (10.1.2.3): icmp_seq=4 ttl=52 time=1020 ms" << PingLineKind::Reply << 1020;
        QTest::newRow("duplicate") << "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=2.1 ms (DUP!)" << PingLineKind::Reply << 2;
        QTest::newRow("old time format") << "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time<1 ms" << PingLineKind::Reply << 1;
        QTest::newRow("no answer") << "no answer yet for icmp_seq=5" << PingLineKind::NoReply << 0;
        QTest::newRow("unreachable") << "From 10.0.0.1 icmp_seq=1 Destination Host Unreachable" << PingLineKind::NoReply << 0;
        // An error line is one missing answer; whether ping goes on shows in its process.
        QTest::newRow("unknown host") << "ping: nohost.test: Name or service not known" << PingLineKind::NoReply << 0;
        QTest::newRow("no network") << "ping: connect: Network is unreachable" << PingLineKind::NoReply << 0;
        QTest::newRow("one send failed") << "ping: sendmsg: Network is unreachable" << PingLineKind::NoReply << 0;
        QTest::newRow("opening") << "PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data." << PingLineKind::Other << 0;
        QTest::newRow("reply without time") << "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64" << PingLineKind::Other << 0;
    }

    void lines()
    {
        QFETCH(QString, line);
        QFETCH(PingLineKind, kind);
        QFETCH(int, ms);
        const platform::PingLine parsed = platform::parsePingLine(line);
        QCOMPARE(parsed.kind, kind);
        QCOMPARE(parsed.roundTripMs, ms);
    }

    void batchesAreCutIntoLines()
    {
        platform::PingOutputReader reader;
        // Each two-digit reply is 54 bytes, so the text is 52 + 54 + 54 = 160 bytes. The first
        // read of 70 ends 18 bytes into the first reply; the second, up to 100, ends right after
        // "time=".
        const QByteArray whole = kOpening + reply(12) + reply(30);
        // A reply split over two reads counts once, when it is complete.
        QCOMPARE(reader.feed(whole.left(70)).size(), 1);
        const auto rest = reader.feed(whole.mid(70, 30));
        QCOMPARE(rest.size(), 0);
        // This read starts with "12 ms", completing the held-back reply, and brings the second one
        // whole. The two extra newlines form empty lines, which must not produce results.
        const auto last = reader.feed(whole.mid(100) + "\n\n");
        QCOMPARE(last.size(), 2);
        QCOMPARE(last.at(0).roundTripMs, 12);
        QCOMPARE(last.at(1).roundTripMs, 30);
    }

    void grading_data()
    {
        QTest::addColumn<QList<QByteArray>>("batches");
        // An empty list is a real expectation: the batches must lead to no report at all.
        QTest::addColumn<QStringList>("reports");  // "ok:text" or "fail:text" per report
        const QString good = QStringLiteral("ok:当前网络：<font color = \"#00f000\">良好</font>");
        const QString fair = QStringLiteral("ok:当前网络：<font color = \"#00f000\">一般</font>");
        const QString poor = QStringLiteral("ok:当前网络：<font color = \"#f00000\">较差</font>");
        const QString plain = QStringLiteral("ok:当前网络：良好");
        const QString down = QStringLiteral("fail:当前网络：<font color = \"#ff0000\">断网</font>");
        // The first five average 250 / 5 = 50 and give the report; the sixth reply must not bring
        // another at once.
        QTest::newRow("average 50, once") << QList<QByteArray>{replies({40, 50, 60, 45, 55}), reply(50)} << QStringList{good};
        QTest::newRow("average 150") << QList<QByteArray>{replies({150, 150, 150, 150, 150})} << QStringList{fair};
        QTest::newRow("average 250") << QList<QByteArray>{replies({250, 250, 250, 250, 250})} << QStringList{poor};
        // Averages of exactly 100, 200 and 1 belong to none of the coloured grades and get the
        // plain text without a font tag. These rows pin the borders, so changing a < to <= in the
        // grading shows up here.
        QTest::newRow("average 100") << QList<QByteArray>{replies({100, 100, 100, 100, 100})} << QStringList{plain};
        QTest::newRow("average 200") << QList<QByteArray>{replies({200, 200, 200, 200, 200})} << QStringList{plain};
        QTest::newRow("average 1") << QList<QByteArray>{replies({1, 1, 1, 1, 1})} << QStringList{plain};
        // Four fast replies, a gap, then five slow ones: only the last five count.
        QTest::newRow("run after a gap") << QList<QByteArray>{replies({10, 10, 10, 10}), kMissing,
                                                              replies({250, 250, 250, 250, 250})}
                                         << QStringList{poor};
        // Misses add up across reads: 2 + 2 + 1 reaches five only with the last batch.
        QTest::newRow("five missing") << QList<QByteArray>{kMissing + kMissing, kMissing + kMissing, kMissing}
                                      << QStringList{down};
        QTest::newRow("opening counts as missing") << QList<QByteArray>{kOpening, kMissing + kMissing + kMissing + kMissing}
                                                   << QStringList{down};
        // Four misses, a reply, then four more: eight in total, but never five in a row, so
        // nothing is reported.
        QTest::newRow("reply clears the misses") << QList<QByteArray>{kOpening + kMissing + kMissing + kMissing, reply(5),
                                                                       kMissing + kMissing + kMissing + kMissing}
                                                 << QStringList{};
        const QByteArray sendFailed = "ping: sendmsg: Network is unreachable\n";
        QTest::newRow("a failed send is one miss") << QList<QByteArray>{sendFailed, replies({20, 20, 20, 20, 20})}
                                                   << QStringList{good};
        // Without the break, the first five replies would be 20, 20, 20, 250 and 250, averaging
        // 112 instead of 250.
        QTest::newRow("a failed send breaks a run")
            << QList<QByteArray>{replies({20, 20, 20}), sendFailed, replies({250, 250, 250, 250, 250})}
            << QStringList{poor};
        QTest::newRow("five failed sends") << QList<QByteArray>{sendFailed + sendFailed + sendFailed + sendFailed,
                                                                sendFailed}
                                           << QStringList{down};
        QTest::newRow("all in one read") << QList<QByteArray>{kOpening + replies({20, 20, 20, 20, 20, 20})}
                                         << QStringList{good};
        // The first batch ends inside the word "time". Joined with the next it reads 30.5 ms, and
        // with the three whole replies and the last batch it makes five.
        QTest::newRow("split lines") << QList<QByteArray>{"64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 ti",
                                                          "me=30.5 ms\n" + replies({30, 30, 30}), reply(30)}
                                     << QStringList{good};
    }

    void grading()
    {
        QFETCH(QList<QByteArray>, batches);
        QFETCH(QStringList, reports);
        PingEvaluator evaluator;
        QStringList seen;
        // Reports are gathered in order over all batches, with one evaluator keeping its state
        // between them, so the comparison also catches extra or early reports.
        for (const QByteArray& batch : batches)
            for (const auto& report : evaluator.feed(batch))
                seen.append((report.ok ? QStringLiteral("ok:") : QStringLiteral("fail:")) + report.text);
        QCOMPARE(seen, reports);
    }

    void refusedHostFailsAtOnce()
    {
        // The refused host gives an empty command, so the failure must come without any ping
        // output.
        devcheck::pingCommandFactory() = [] { return platform::pingCommand(QStringLiteral("example.test;reboot")); };
        ProcessNetwork bar;
        QSignalSpy abnormal(&bar, &ProcessNetwork::sigNetworkAbnormal);
        bar.startNetworkCheck();
        QTRY_COMPARE_WITH_TIMEOUT(abnormal.count(), 1, 5000);
        QVERIFY(bar.text().contains(QStringLiteral("断网")));
        QVERIFY(!bar.isChecking());
    }

    void commandThatGivesUpFailsOnce()
    {
        // The script prints a single miss, far from the five that grading needs, so the report has
        // to come from the process ending.
        devcheck::pingCommandFactory() = [] {
            return shell(QStringLiteral("echo 'ping: nohost.test: Name or service not known'; exit 2"));
        };
        ProcessNetwork bar;
        QSignalSpy abnormal(&bar, &ProcessNetwork::sigNetworkAbnormal);
        bar.startNetworkCheck();
        QTRY_COMPARE_WITH_TIMEOUT(abnormal.count(), 1, 5000);
        QTest::qWait(100); // no second report comes within this time
        QCOMPARE(abnormal.count(), 1);
    }

    // Ping reports one failed send and goes on: the check goes on with it, and
    // grades the answers that follow (slow ones, so that their report shows).
    void failedSendDoesNotEndTheCheck()
    {
        devcheck::pingCommandFactory() = [] {
            // The replies contain real newlines and no single quotes, so they can sit inside the
            // quoted printf argument. The sleep keeps the process alive; otherwise its exit would
            // end the check and spoil the last assertion.
            return shell(QStringLiteral("echo 'ping: sendmsg: Network is unreachable'; printf '%s' '")
                         + QString::fromLatin1(replies({250, 250, 250, 250, 250})) + QStringLiteral("'; exec sleep 30"));
        };
        ProcessNetwork bar;
        QSignalSpy abnormal(&bar, &ProcessNetwork::sigNetworkAbnormal);
        bar.startNetworkCheck();
        QTRY_VERIFY_WITH_TIMEOUT(bar.text().contains(QStringLiteral("较差")), 5000);
        QCOMPARE(abnormal.count(), 0);
        QVERIFY(bar.isChecking());
    }

    void fiveMissingAnswersEndTheCheck()
    {
        devcheck::pingCommandFactory() = [] {
            // The sleep outlasts the 5 second wait, so the check must end because of the five
            // misses and not because the process exited.
            return shell(QStringLiteral("for i in 1 2 3 4 5; do echo 'no answer yet for icmp_seq='$i; done; exec sleep 30"));
        };
        ProcessNetwork bar;
        QSignalSpy abnormal(&bar, &ProcessNetwork::sigNetworkAbnormal);
        bar.startNetworkCheck();
        QVERIFY(bar.isChecking());
        QTRY_COMPARE_WITH_TIMEOUT(abnormal.count(), 1, 5000);
        QVERIFY(!bar.isChecking());
    }

    void restartStopsTheOldPing()
    {
        int starts = 0;
        devcheck::pingCommandFactory() = [&starts] {
            ++starts;
            // "$$" is the shell's pid, and exec hands that same pid to sleep, so the file names
            // the process that must later disappear.
            return shell(QStringLiteral("echo $$ > \"$PERIVO_PID_FILE\"; exec sleep 30"));
        };
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        // Set before the start, because the child process inherits the environment as it is at
        // launch.
        qputenv("PERIVO_PID_FILE", pidFile.toLocal8Bit());
        ProcessNetwork bar;
        bar.startNetworkCheck();
        // The redirection creates the file before echo fills it, so waiting for mere existence
        // could read an empty pid.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 5000);
        QFile f(pidFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pid = f.readAll().trimmed();
        QVERIFY(QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)));
        bar.startNetworkCheck();
        // Checked without waiting: the factory must have been called by the time
        // startNetworkCheck() returns.
        QCOMPARE(starts, 2);
        // The old pid was read before the restart, so the new script overwriting the file does no
        // harm. An exited process keeps its /proc entry until its parent collects it, so this also
        // requires the old child to be reaped.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)), 5000);
        qunsetenv("PERIVO_PID_FILE");
    }

    void realPingOfLoopback()
    {
        devcheck::pingCommandFactory() = [] { return platform::pingCommand(QStringLiteral("127.0.0.1")); };
        // The first pair of parentheses fetches the stored factory, the second calls it to build
        // the command. The worker runs here without a bar.
        PingThread worker(devcheck::pingCommandFactory()());
        QSignalSpy status(&worker, &PingThread::sigNetworkStatus);
        worker.startPing();
        // Five replies a second apart; a system without ping rights gives up instead.
        QTRY_VERIFY_WITH_TIMEOUT(status.count() >= 1, 15000);
        if (!status.first().at(0).toBool())
            QSKIP("ping cannot run here");
        // Only the common prefix is compared, since the grade depends on how fast this machine
        // answers.
        QVERIFY(status.first().at(1).toString().startsWith(QStringLiteral("当前网络：")));
    }
};

QTEST_MAIN(tst_PerivoPing)
#include "tst_perivo_ping.moc"
