/*
 * Drives SslEchoWebSocket against echo servers running on the same machine and checks the frames
 * it sends, the signals it emits, how it reconnects and what it writes to the logs. Most
 * connection tests start from a Session, which has already logged in, then make the server drop,
 * refuse or send something and watch the client's signals through spies. The parsing tests need no
 * server: they hand text straight to dispatchFrame and look at the resulting signal at once. The
 * tests share the current user's globals, which init() sets again before each run, and one log
 * directory, which initTestCase() must set before a first frame is logged.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FloodServer.h"
#include "LatencyProbe.h"
#include "MemoryPeak.h"
#include "Socket/SslEchoWebSocket.h"
#include "StandinEchoServer.h"
#include "Utils/Session.h"
#include "log/Logger.h"

using standin::StandinEchoServer;

namespace {
// Shrinks a countdown of 10 ticks to about 100 ms, so that the six rounds before the client gives
// up take about 600 ms. The waits written as multiples of kTick depend on this.
constexpr int kTick = 10; // ms per countdown second in these tests

// Gives the first argument of each recorded emission as text, in the order of emission. value(0)
// yields an invalid QVariant for a signal without arguments, so that emission becomes an empty
// string instead of an out-of-range access.
QStringList spyTexts(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.value(0).toString();
    return out;
}

// Reads a whole log as UTF-16. A file that cannot be opened gives an empty string, so a check that
// something is absent would pass on it; callers first check for text that must be present.
QString readUtf16File(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    // The length is counted in 16-bit units, hence half the bytes: 10 bytes give 5 units, and an
    // odd last byte is left out.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}
// A client logged in to a fresh stand-in echo server.
struct Session {
    // The order of these members matters: the spy is built on the socket, so the socket must come
    // before it. Destruction runs the other way, which ends the spy first, then the client, and
    // the server last.
    StandinEchoServer server;
    SslEchoWebSocket socket;
    QSignalSpy login{&socket, &SslEchoWebSocket::sigLoginSuccess};

    // Returns true once the server has confirmed the login, and false if it cannot listen or no
    // confirmation comes within 5 seconds. Tests wrap it in QVERIFY, since nothing after it makes
    // sense without a connection.
    bool start()
    {
        // Set before open(), so that a countdown started by an early failure already runs at the
        // short tick.
        socket.setTickInterval(kTick);
        if (!server.listen())
            return false;
        socket.open(QUrl(server.url()));
        return login.wait(5000);
    }
};
} // namespace

// Qt Test runs the private slots in the order they are declared here, so moving a declaration
// changes the order of the run. A slot ending in _data fills the table for the slot of the same
// name, which then runs once per row, with init() before each row.
class tst_Echo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void loginFrameOnEveryConnection();
    void outgoingFramesAreExactAndEscaped();
    void serverStaysDownGivesFiveAttemptsThenFailure();
    void failedHandshakesCannotRestartTheCount();
    void serverBackOnSecondAttemptDispatchesOnce();
    void manualReconnectKeepsTheCounts();
    void selfSignedTlsIsRefused();
    void closeCodeIsNormal();

    void dispatchTable_data();
    void dispatchTable();
    void invitationRecord_data();
    void invitationRecord();
    void chatRecord();
    void answeredRecord();
    void pingIsAnsweredWithPong();
    void receivedFramesAreLoggedMasked();
    // Before the tests that fill the heap with large frames, whose freed
    // memory would hide what this one holds.
    void framesOfAFloodingServer_data();
    // Measures the growth of the process's peak memory, which is why its place in this list
    // matters.
    void framesOfAFloodingServer();
    void oversizeFramesAreDropped_data();
    void oversizeFramesAreDropped();

private:
    // Lives as long as the test object, so both logs stay readable through all tests; the
    // directory is removed when the object is destroyed.
    QTemporaryDir m_logDir;
};

// Points the logs at the temporary directory before any socket exists. Otherwise the first frame
// would open its log file elsewhere.
void tst_Echo::initTestCase()
{
    QVERIFY(m_logDir.isValid());
    setLogBaseDir(m_logDir.path());
}

// Puts the user back before every test and every data row. outgoingFramesAreExactAndEscaped
// changes the nick name, the expected login frames spell out these three values, and chatRecord
// counts on the id 1001 to recognise its own message.
void tst_Echo::init()
{
    currentUserId = "1001";
    currentNickName = "小明";
    currentVipFlag = "1";
}

// The login frame has to go out again after a reconnect, because the server knows nothing of the
// user on a new connection. received() keeps its frames across connections, so the second check
// expects the same text twice.
void tst_Echo::loginFrameOnEveryConnection()
{
    Session session;
    QVERIFY(session.start());
    auto& server = session.server;
    auto& socket = session.socket;
    auto& login = session.login;
    const QString expected = QStringLiteral("{\"type\":\"login\",\"from\":\"1001@小明\",\"status\":{\"vip\":\"1\"}}");
    QCOMPARE(server.received(), QStringList{expected});

    server.dropClients();
    // wait() needs a new emission after the call, so the login already recorded by start() does
    // not satisfy it. The drop is handled in the event loop that wait() runs.
    QVERIFY(login.wait(5000));
    QCOMPARE(server.received(), (QStringList{expected, expected}));
    QCOMPARE(login.count(), 2);
    QVERIFY(!socket.timerRunning());
}

// Compares whole frames as text, so the order of the members is fixed too, not just their values.
// Each request waits for its confirmation before the next is sent, which gives every frame a known
// index.
void tst_Echo::outgoingFramesAreExactAndEscaped()
{
    StandinEchoServer server;
    QVERIFY(server.listen());
    SslEchoWebSocket socket;
    QSignalSpy login(&socket, &SslEchoWebSocket::sigLoginSuccess);
    QSignalSpy joined(&socket, &SslEchoWebSocket::sigJoinSuccess);
    QSignalSpy left(&socket, &SslEchoWebSocket::sigLeaveSuccess);
    socket.open(QUrl(server.url()));
    QVERIFY(login.wait(5000));

    socket.joinGroup("room-7");
    QVERIFY(joined.wait(5000));
    socket.leaveGroup("room-7");
    QVERIFY(left.wait(5000));
    // Changed after the login, so the refusal shows that the sender's name is read when a frame is
    // built, not kept from the time of connecting.
    currentNickName = "a\"b";
    socket.refuseInvitation("t42");
    // Four frames: login at index 0, then join, leave and the refusal. The refusal has no
    // confirmation signal to wait for here, so the server's count is used instead.
    QVERIFY(server.waitForFrames(4));

    const QStringList frames = server.received();
    QCOMPARE(frames.at(1), QStringLiteral("{\"type\":\"join_group\",\"from\":\"1001@小明\",\"group\":\"room-7\"}"));
    QCOMPARE(frames.at(2), QStringLiteral("{\"type\":\"leave_group\",\"from\":\"1001@小明\",\"group\":\"room-7\"}"));
    QCOMPARE(frames.at(3), QStringLiteral("{\"type\":\"message\",\"from\":\"1001@a\\\"b\",\"to\":\"t42\","
                                          "\"messages\":[{\"coach_no\":\"no\"}],\"group\":\"null\"}"));
    // A quote in the nick name stays inside its string: the frame still has exactly its members.
    const QJsonObject refusal = QJsonDocument::fromJson(frames.at(3).toUtf8()).object();
    QCOMPARE(refusal.keys().size(), 5);
    QCOMPARE(refusal.value("from").toString(), QStringLiteral("1001@a\"b"));
}

// Follows the countdown to its end. Each round reports 9 down to 1 and then tries to connect;
// after five failed attempts a sixth round runs out and reports failure instead of trying again.
void tst_Echo::serverStaysDownGivesFiveAttemptsThenFailure()
{
    Session session;
    QVERIFY(session.start());
    auto& server = session.server;
    auto& socket = session.socket;

    QSignalSpy ticks(&socket, &SslEchoWebSocket::sigTimerSec);
    QSignalSpy reconnects(&socket, &SslEchoWebSocket::sigEchoReconnect);
    QSignalSpy failed(&socket, &SslEchoWebSocket::sigReconnectFailed);
    // Closing the port as well as the connection makes every later attempt fail; with
    // dropClients() alone the first one would succeed.
    server.stopListening();
    server.dropClients();
    QVERIFY(failed.wait(10000));
    QTest::qWait(20 * kTick); // no further attempt comes within this time

    QCOMPARE(failed.count(), 1);
    QCOMPARE(reconnects.count(), 5);
    // Six rounds of nine ticks, 6 * 9 = 54. The start value 10 and the final 0 are not reported,
    // as the next two checks on the texts confirm.
    QCOMPARE(ticks.count(), 54);
    const QStringList texts = spyTexts(ticks);
    QVERIFY(!texts.contains("10"));
    QVERIFY(!texts.contains("0"));
    QCOMPARE(texts.mid(0, 9), (QStringList{"9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    QVERIFY(!socket.timerRunning());
    // After giving up, both counters stand at their starting values again, ready for another drop.
    QCOMPARE(socket.countdown(), 10);
    QCOMPARE(socket.attempts(), 6);
}

// Here the server still accepts TCP connections but refuses the WebSocket handshake. If the client
// reset its attempts as soon as TCP connected, it would try for ever and the failure would not
// come; the result must equal that of a closed port, five attempts and one failure.
void tst_Echo::failedHandshakesCannotRestartTheCount()
{
    Session session;
    QVERIFY(session.start());
    auto& server = session.server;
    auto& socket = session.socket;

    QSignalSpy reconnects(&socket, &SslEchoWebSocket::sigEchoReconnect);
    QSignalSpy failed(&socket, &SslEchoWebSocket::sigReconnectFailed);
    server.setRefuseHandshake(true);
    server.dropClients();
    QVERIFY(failed.wait(15000));
    QCOMPARE(reconnects.count(), 5);
    QCOMPARE(failed.count(), 1);
    QVERIFY(server.connectionCount() >= 2); // the TCP connections were accepted
}

// The first attempt meets a closed port, the second an open one. Success must stop the timer and
// restore both counters, and the failed attempt must leave nothing behind that handles later
// frames twice.
void tst_Echo::serverBackOnSecondAttemptDispatchesOnce()
{
    Session session;
    QVERIFY(session.start());
    auto& server = session.server;
    auto& socket = session.socket;
    auto& login = session.login;

    QSignalSpy reconnects(&socket, &SslEchoWebSocket::sigEchoReconnect);
    server.stopListening();
    server.dropClients();
    QTRY_COMPARE_WITH_TIMEOUT(reconnects.count(), 1, 5000);
    // The client keeps the address it was given, so the server must come back on the same port.
    // The next countdown, about 100 ms long, leaves time for this before the second attempt.
    QVERIFY(server.listen(server.port()));
    QVERIFY(login.wait(5000));
    QCOMPARE(reconnects.count(), 2);
    QVERIFY(!socket.timerRunning());
    QCOMPARE(socket.countdown(), 10);
    QCOMPARE(socket.attempts(), 6);
    // One login from start() and one from the successful attempt; the failed attempt adds none.
    QCOMPARE(server.received().count(QStringLiteral("{\"type\":\"login\",\"from\":\"1001@小明\",\"status\":{\"vip\":\"1\"}}")), 2);

    // A handler connected again on each attempt would show up here as more than one signal for a
    // single command.
    QSignalSpy commands(&socket, &SslEchoWebSocket::sigEchoCommand);
    server.sendCommand("reFresh");
    QVERIFY(commands.wait(5000));
    QTest::qWait(100); // no second command comes within this time
    QCOMPARE(commands.count(), 1);
}

// Once the client has given up, a connection comes about through reconnect() alone. That call
// makes its attempt at once and leaves the countdown at 10 and the attempts at 6.
void tst_Echo::manualReconnectKeepsTheCounts()
{
    Session session;
    QVERIFY(session.start());
    auto& server = session.server;
    auto& socket = session.socket;
    auto& login = session.login;

    QSignalSpy failed(&socket, &SslEchoWebSocket::sigReconnectFailed);
    server.stopListening();
    server.dropClients();
    QVERIFY(failed.wait(10000));
    QVERIFY(!socket.timerRunning());

    // After the failure nothing happens until the student asks for one attempt.
    QVERIFY(server.listen(server.port()));
    // Three full countdown rounds with the server listening again: an attempt made by itself in
    // this time would succeed and show as a second login.
    QTest::qWait(30 * kTick);
    QCOMPARE(login.count(), 1);
    socket.reconnect();
    QCOMPARE(socket.countdown(), 10);
    QCOMPARE(socket.attempts(), 6);
    QVERIFY(login.wait(5000));
    QCOMPARE(login.count(), 2);
}

// A certificate that no known authority has signed must end the connection before the user's login
// frame leaves the client, so the server's list of frames is checked as well as the signals.
void tst_Echo::selfSignedTlsIsRefused()
{
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem");
    const QString key = dir.filePath("key.pem");
    QProcess openssl;
    // Needs the openssl program on the path; if it cannot be started, waitForFinished() returns
    // false and the test fails. -nodes leaves the key without a passphrase, so the server can load
    // it unattended.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                              "-days", "1", "-subj", "/CN=127.0.0.1"});
    QVERIFY(openssl.waitForFinished(30000));
    QCOMPARE(openssl.exitCode(), 0);

    StandinEchoServer server;
    QVERIFY(server.listenSecure(cert, key));
    QVERIFY(server.url().startsWith("wss://"));
    SslEchoWebSocket socket;
    socket.setTickInterval(kTick);
    QSignalSpy connected(&socket, &SslEchoWebSocket::sigEchoConnectSuccess);
    QSignalSpy login(&socket, &SslEchoWebSocket::sigLoginSuccess);
    socket.open(QUrl(server.url()));
    // Longer than the six countdown rounds of about 600 ms together, so that repeated attempts
    // would have time to show as well as the first.
    QTest::qWait(1500); // no connection comes about within this time
    QCOMPARE(connected.count(), 0);
    QCOMPARE(login.count(), 0);
    QVERIFY(server.received().isEmpty());
}

// A close the user asks for must differ from a drop: the server sees 1000, the WebSocket code for
// a normal closure, and the client neither reports a disconnect nor starts the countdown.
void tst_Echo::closeCodeIsNormal()
{
    Session session;
    QVERIFY(session.start());
    auto& server = session.server;
    auto& socket = session.socket;
    QSignalSpy disconnects(&socket, &SslEchoWebSocket::sigEchoDisConnect);
    socket.closeConnection();
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 0, 5000);
    QCOMPARE(server.lastCloseCode(), 1000);
    QTest::qWait(50); // no drop is reported within this time
    QCOMPARE(disconnects.count(), 0); // our own close is no drop
    QVERIFY(!socket.timerRunning());
}

// Each row gives one frame and the one signal it must cause. An empty signal name means that the
// frame is ignored without any signal.
void tst_Echo::dispatchTable_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("signal"); // which signal, or "" for none
    QTest::addColumn<QStringList>("args");

    QTest::newRow("login_success") << R"({"type":"state","description":"login_success"})" << "login" << QStringList();
    QTest::newRow("join_success") << R"({"type":"state","description":"join_success"})" << "join" << QStringList();
    QTest::newRow("leave_success") << R"({"type":"state","description":"leave_success"})" << "leave" << QStringList();
    QTest::newRow("other state") << R"({"type":"state","description":"busy"})" << "" << QStringList();
    for (const char* ignored : {"login", "logout", "join_group", "leave_group", "Ping", "unknown"})
        QTest::newRow(ignored) << QStringLiteral("{\"type\":\"%1\"}").arg(ignored) << "" << QStringList();
    QTest::newRow("not json") << "hello" << "" << QStringList();
    QTest::newRow("empty") << "" << "" << QStringList();
    // Deeper than the JSON reader's stack allows: read as a frame that does not parse.
    QTest::newRow("array 1001 deep") << QString(1001, '[') + QString(1001, ']') << "" << QStringList();
    QTest::newRow("object 1001 deep") << QStringLiteral("{\"type\":").repeated(1001) + "\"state\"" + QString(1001, '}')
                                      << "" << QStringList();
    // These commands carry "data":"x" in the frame, yet the signal must pass on two empty strings:
    // data goes along just for the commands that use it.
    for (const char* plain : {"joinMicQueue", "joinWatchQueue", "logoutWatchQueue", "unRegMic", "removeMic",
                              "cleanMic", "homeworkClose", "reFresh"})
        QTest::newRow(plain) << QStringLiteral("{\"type\":\"command\",\"commands\":\"%1\",\"data\":\"x\"}").arg(plain)
                             << "command" << QStringList{plain, "", ""};
    // agreeMic passes on its data but not its sender, so the third argument stays empty although
    // "from" is set. closeMic in the next row passes both, with the sender cut to the id before
    // the '@': "77@王老师" gives "77".
    QTest::newRow("agreeMic") << R"({"type":"command","commands":"agreeMic","data":"rtmp://s/1","from":"9@t"})"
                              << "command" << QStringList{"agreeMic", "rtmp://s/1", ""};
    QTest::newRow("closeMic") << R"({"type":"command","commands":"closeMic","data":"d1","from":"77@王老师"})"
                              << "command" << QStringList{"closeMic", "d1", "77"};
    QTest::newRow("case differs") << R"({"type":"command","commands":"closemic","data":"d1"})" << ""
                                  << QStringList();
    QTest::newRow("unknown command") << R"({"type":"command","commands":"dance"})" << "" << QStringList();
    // The first entry of "messages" decides the kind. A coach makes it an invitation even beside a
    // questionTitle; a questionTitle alone makes it an answered question; with neither, or with an
    // empty array, it is chat.
    QTest::newRow("coach and title is invitation")
        << R"({"type":"message","from":"5@t","messages":[{"coach":"a/b.c@x","questionTitle":"q"}]})" << "coach"
        << QStringList();
    QTest::newRow("answered") << R"({"type":"message","from":"5@t","messages":[{"questionTitle":"q"}]})"
                              << "answered" << QStringList();
    QTest::newRow("chat") << R"({"type":"message","from":"5@t","messages":[{"value":"hi"}]})" << "message"
                          << QStringList();
    QTest::newRow("chat empty messages") << R"({"type":"message","from":"5@t","messages":[]})" << "message"
                                         << QStringList();
    // Same shape as the chat row, but the name after the '@' marks an unnamed sender, so no signal
    // may come. The next row does the same for guests.
    QTest::newRow("anonymous dropped") << R"({"type":"message","from":"5@匿名","messages":[{"value":"x"}]})" << ""
                                       << QStringList();
    QTest::newRow("guest dropped") << R"({"type":"message","from":"5@游客","messages":[{"value":"x"}]})" << ""
                                   << QStringList();
}

// Calls dispatchFrame on a socket that was not opened and reads the counts right after, so this
// relies on the signals being emitted within the call.
void tst_Echo::dispatchTable()
{
    QFETCH(QString, frame);
    QFETCH(QString, signal);
    QFETCH(QStringList, args);

    SslEchoWebSocket socket;
    QSignalSpy login(&socket, &SslEchoWebSocket::sigLoginSuccess);
    QSignalSpy join(&socket, &SslEchoWebSocket::sigJoinSuccess);
    QSignalSpy leave(&socket, &SslEchoWebSocket::sigLeaveSuccess);
    QSignalSpy coach(&socket, &SslEchoWebSocket::sigEchoCoach);
    QSignalSpy answered(&socket, &SslEchoWebSocket::sigEchoAnswered);
    QSignalSpy command(&socket, &SslEchoWebSocket::sigEchoCommand);
    int messages = 0;
    // This signal passes its record by non-const reference, whereas QSignalSpy stores arguments as
    // QVariant values, so a lambda counts the emissions instead.
    connect(&socket, &SslEchoWebSocket::sigEchoMessage, this, [&](MessageFormat&) { ++messages; });

    socket.dispatchFrame(frame);

    const QMap<QString, int> counts{{"login", login.count()},     {"join", join.count()},
                                    {"leave", leave.count()},     {"coach", coach.count()},
                                    {"answered", answered.count()}, {"command", command.count()},
                                    {"message", messages}};
    // Checks the signals that must stay silent as well as the expected one: a frame that fired
    // both "coach" and "message" would fail. With an empty name no key matches, so all counts must
    // be 0.
    for (auto it = counts.begin(); it != counts.end(); ++it)
        QCOMPARE(it.value(), it.key() == signal ? 1 : 0);
    if (signal == "command")
        QCOMPARE((QStringList{command[0][0].toString(), command[0][1].toString(), command[0][2].toString()}), args);
}

void tst_Echo::invitationRecord_data()
{
    QTest::addColumn<QString>("coach");
    QTest::addColumn<QString>("roomKey");
    QTest::newRow("name with extension") << "rtmp://live.example/app/room42.flv@x@y" << "room42";
    QTest::newRow("without extension") << "rtmp://live/app/room42@x" << "room42";
    QTest::newRow("dot only before slash") << "rtmp://live.example/app/room42" << "room42";
    QTest::newRow("blanks trimmed") << "  a/b/c.d  @z" << "c";
    QTest::newRow("no slash") << "key.m3u8" << "key";
    QTest::newRow("several dots") << "a/b.c.d" << "b.c";
}

// Sends each address through a complete frame, so that parsing, choice of signal and filling of
// the record are tested together. The entry has no questionTitle: the coach alone is enough.
void tst_Echo::invitationRecord()
{
    QFETCH(QString, coach);
    QFETCH(QString, roomKey);
    SslEchoWebSocket socket;
    QSignalSpy spy(&socket, &SslEchoWebSocket::sigEchoCoach);
    QJsonObject message{{"coach", coach}, {"stream", "s1"}, {"questionId", "q9"}, {"status", "2"}};
    // The sender is split at the first '@', so "77@王老师@x" gives the id "77" and the name "王老师@x".
    // A split at the last one would put part of the name into the id.
    const QJsonObject frame{{"type", "message"}, {"from", "77@王老师@x"}, {"messages", QJsonArray{message}}};
    socket.dispatchFrame(QString::fromUtf8(QJsonDocument(frame).toJson()));
    QCOMPARE(spy.count(), 1);
    const CoachFormat record = spy[0][0].value<CoachFormat>();
    QCOMPARE(record.type, QStringLiteral("msg_coach"));
    QCOMPARE(record.fromId, QStringLiteral("77"));
    QCOMPARE(record.fromName, QStringLiteral("王老师@x"));
    QCOMPARE(record.stream, QStringLiteral("s1"));
    QCOMPARE(record.roomKey, roomKey);
    QCOMPARE(record.questionId, QStringLiteral("q9"));
    QCOMPARE(record.status, QStringLiteral("2"));
}

void tst_Echo::chatRecord()
{
    SslEchoWebSocket socket;
    QList<MessageFormat> got;
    // Copies each record, so that both can be examined after dispatchFrame has returned.
    connect(&socket, &SslEchoWebSocket::sigEchoMessage, this, [&](MessageFormat& m) { got << m; });
    socket.dispatchFrame(QString::fromUtf8(
        R"({"type":"message","from":"1001@小明","state":{"client_type":"pc","vip":"1","teacher":"0"},)"
        R"("messages":[{"value":"你好","description":"text"}]})"));
    socket.dispatchFrame(R"({"type":"message","from":"teacherOnly","state":{"teacher":"1"},"messages":[{"value":"\u4f60"}]})");
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].type, QStringLiteral("msg_message"));
    QCOMPARE(got[0].clientType, QStringLiteral("pc"));
    QCOMPARE(got[0].value, QStringLiteral("你好")); // raw UTF-8 text survives
    QCOMPARE(got[0].description, QStringLiteral("text"));
    QVERIFY(got[0].fromSelf);
    QVERIFY(got[0].isVip);
    QVERIFY(!got[0].fromTeacher);
    QCOMPARE(got[1].fromId, QStringLiteral("teacherOnly"));
    QCOMPARE(got[1].fromName, QStringLiteral("teacherOnly"));
    QCOMPARE(got[1].value, QStringLiteral("你"));
    QVERIFY(got[1].fromTeacher);
    QVERIFY(!got[1].fromSelf);
}

// The id stays text, "321", and the Chinese name and title must come through undamaged.
void tst_Echo::answeredRecord()
{
    SslEchoWebSocket socket;
    QSignalSpy spy(&socket, &SslEchoWebSocket::sigEchoAnswered);
    socket.dispatchFrame(QString::fromUtf8(
        R"({"type":"message","from":"8@李老师","messages":[{"question":"q","questionId":"321","questionTitle":"三角形"}]})"));
    QCOMPARE(spy.count(), 1);
    const AnsweredFormat record = spy[0][0].value<AnsweredFormat>();
    QCOMPARE(record.fromId, QStringLiteral("8"));
    QCOMPARE(record.fromName, QStringLiteral("李老师"));
    QCOMPARE(record.question, QStringLiteral("q"));
    QCOMPARE(record.questionId, QStringLiteral("321"));
    QCOMPARE(record.questionTitle, QStringLiteral("三角形"));
}

void tst_Echo::pingIsAnsweredWithPong()
{
    Session session;
    QVERIFY(session.start());
    auto& server = session.server;
    // Removes the login frame, so that waitForFrames(1) waits for the answer to the ping and the
    // final comparison sees that answer alone.
    server.clearReceived();
    server.sendPing();
    QVERIFY(server.waitForFrames(1));
    QTest::qWait(100); // no further frame comes within this time
    QCOMPARE(server.received(), QStringList{"{\"type\":\"pong\"}"});
}

// Both logs must show that the frame arrived while hiding the values of its token and phone
// members. The check for "reFresh" comes before the search for the secrets.
void tst_Echo::receivedFramesAreLoggedMasked()
{
    Session session;
    QVERIFY(session.start());
    auto& server = session.server;
    auto& socket = session.socket;
    QSignalSpy command(&socket, &SslEchoWebSocket::sigEchoCommand);
    server.sendToAll(R"({"type":"command","commands":"reFresh","token":"s3cr3tTok","phone":"13800001111"})");
    QVERIFY(command.wait(5000));

    // Flushed before reading, so that lines still held in memory are on disk when the files are
    // searched.
    flushLogFiles();
    const QString echoPath = QString::fromStdWString(echoLogFilePath());
    QVERIFY2(!echoPath.isEmpty(), "the echo log file was opened by the first frame");
    const QString echoLog = readUtf16File(echoPath);
    QVERIFY(echoLog.contains("reFresh"));
    const QString general = readUtf16File(QString::fromStdWString(netLogFilePath()));
    QVERIFY(general.contains("websocket msg : "));
    for (const QString& secret : {QStringLiteral("s3cr3tTok"), QStringLiteral("13800001111")}) {
        QVERIFY2(!echoLog.contains(secret), qPrintable(secret));
        QVERIFY2(!general.contains(secret), qPrintable(secret));
    }
}

// Rows on either side of both bounds, with large frames also split into pieces. 8 MB in pieces of
// 512 KiB makes 16 pieces, and since 1 MB in one frame is merely dropped, no single piece reaches
// the close bound: it is their sum that closes the connection.
void tst_Echo::oversizeFramesAreDropped_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("frameBytes"); // the WebSocket frames it is sent in; 0: one
    QTest::addColumn<QString>("outcome"); // "read", "dropped" or "closed"
    const int bound = int(SslEchoWebSocket::maxFrameBytes);
    const int closeBound = int(SslEchoWebSocket::closeFrameBytes);
    QTest::newRow("a chat line at the bound") << bound << 0 << "read";
    QTest::newRow("one byte over") << bound + 1 << 0 << "dropped";
    QTest::newRow("1 MB in one frame") << 1024 * 1024 << 0 << "dropped";
    QTest::newRow("1.5 MB in frames of 64 KiB") << 3 * 512 * 1024 << 64 * 1024 << "dropped";
    QTest::newRow("at the close bound in one frame") << closeBound << 0 << "dropped";
    QTest::newRow("one byte past the close bound in one frame") << closeBound + 1 << 0 << "closed";
    QTest::newRow("8 MB in frames of 512 KiB") << 8 * 1024 * 1024 << 512 * 1024 << "closed";
}

// A frame past the bound is dropped without being logged or parsed, and the
// connection stays: what the room sends after it still arrives. Only one far
// beyond any real frame closes the connection, which is then made again as
// after any drop. The window keeps answering throughout.
void tst_Echo::oversizeFramesAreDropped()
{
    QFETCH(int, bytes);
    QFETCH(int, frameBytes);
    QFETCH(QString, outcome);
    Session session;
    QVERIFY(session.start());
    QList<MessageFormat> messages;
    connect(&session.socket, &SslEchoWebSocket::sigEchoMessage, this, [&](MessageFormat& m) { messages << m; });
    QSignalSpy commands(&session.socket, &SslEchoWebSocket::sigEchoCommand);
    QSignalSpy drops(&session.socket, &SslEchoWebSocket::sigEchoDisConnect);
    const QString head = QStringLiteral("{\"type\":\"message\",\"from\":\"2002@小红\",\"state\":{\"client_type\":\"pc\"},"
                                        "\"messages\":[{\"description\":\"text\",\"value\":\"");
    const QString tail = QStringLiteral("\"}]}");
    // Counted in UTF-8 bytes, because the bounds are in bytes and the Chinese characters in the
    // head take three each. The filler 'x' takes one, so its number of characters equals its
    // number of bytes and the frame comes out at exactly the wanted size.
    const int filler = bytes - head.toUtf8().size() - tail.toUtf8().size();
    const QString frame = head + QString(filler, QLatin1Char('x')) + tail;
    QCOMPARE(frame.toUtf8().size(), bytes);
    flushLogFiles();
    const QStringList logs{QString::fromStdWString(echoLogFilePath()), QString::fromStdWString(netLogFilePath())};
    // The logs already hold frames of earlier tests, so their growth is measured from here. The
    // flush above keeps lines still pending from counting as growth.
    const qint64 logged = QFileInfo(logs[0]).size() + QFileInfo(logs[1]).size();

    // The server shares this thread: its own work of framing the text comes
    // before the probe, the client's from then on.
    session.server.sendToAll(frame, frameBytes ? quint64(frameBytes) : quint64(bytes));
    // Sent after the large frame on the same connection, so its arrival proves two things: the
    // large frame has been dealt with, and the connection outlived it.
    session.server.sendCommand("reFresh");
    standin::LatencyProbe probe;
    probe.start();
    if (outcome == QLatin1String("closed"))
        QTRY_COMPARE(session.login.count(), 2);
    else
        QTRY_COMPARE(commands.count(), 1);
    const qint64 held = probe.stop();
    qInfo("held at most %lld ms", held);
    QVERIFY2(held < 100, qPrintable(QStringLiteral("held for %1 ms").arg(held)));
    QCOMPARE(messages.size(), outcome == QLatin1String("read") ? 1 : 0);
    if (outcome == QLatin1String("read"))
        QCOMPARE(messages.at(0).value.size(), filler);
    // After a close the client has logged in a second time and reported a drop, so the checks
    // below, which expect the first connection to be intact, do not apply.
    if (outcome == QLatin1String("closed"))
        return;
    QCOMPARE(drops.count(), 0);
    QCOMPARE(session.login.count(), 1);
    if (outcome == QLatin1String("dropped")) {
        // A note of its size instead of the frame, in both logs.
        flushLogFiles();
        const qint64 grown = QFileInfo(logs[0]).size() + QFileInfo(logs[1]).size() - logged;
        // Leaves room for the short notes and the small command frame in both logs. A 1 MB frame
        // written out in UTF-16 would add about 2 MB to a single log.
        QVERIFY2(grown < 4096, qPrintable(QString::number(grown)));
        const QString note = QStringLiteral("websocket msg of %1 bytes dropped").arg(bytes);
        QVERIFY(readUtf16File(logs[0]).contains(note));
        QVERIFY(readUtf16File(logs[1]).contains(note));
    }
}

// One frame exactly at the close bound, which is dropped, and one far past it, which ends the
// connection.
void tst_Echo::framesOfAFloodingServer_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("closes");
    QTest::newRow("at the close bound") << qint64(SslEchoWebSocket::closeFrameBytes) << false;
    QTest::newRow("1 GB") << qint64(1024) * 1024 * 1024 << true;
}

// One frame sent at full speed by a server in a thread of its own, so that
// what the client holds shows alone: a frame past the close bound is refused
// by its header, before its payload comes in; one within it is held for a
// moment as the socket assembles it, and dropped.
void tst_Echo::framesOfAFloodingServer()
{
    QFETCH(qint64, bytes);
    QFETCH(bool, closes);
    standin::FloodOptions options;
    options.webSocket = true;
    options.bodyBytes = bytes;
    // Follows the large frame. It reaches the client if the connection survives, and is what the
    // test waits for in that case.
    options.trailer = R"({"type":"command","commands":"reFresh"})";
    standin::FloodServer server(options);
    QVERIFY(server.listen());
    QString address = server.baseUrl();
    address.replace(QStringLiteral("http://"), QStringLiteral("ws://"));

    // The tick is left at its default here: at kTick a new attempt could follow about 100 ms after
    // the drop and disturb the counts of connections and drops.
    SslEchoWebSocket socket;
    QSignalSpy connected(&socket, &SslEchoWebSocket::sigEchoConnectSuccess);
    QSignalSpy drops(&socket, &SslEchoWebSocket::sigEchoDisConnect);
    QSignalSpy commands(&socket, &SslEchoWebSocket::sigEchoCommand);
    // Created before open(), so that the growth it reports covers the whole exchange.
    const standin::PeakSinceReset peak;
    standin::LatencyProbe probe;
    probe.start();
    socket.open(QUrl(address));
    if (closes)
        QTRY_COMPARE_WITH_TIMEOUT(drops.count(), 1, 10000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(commands.count(), 1, 10000);
    const qint64 held = probe.stop();
    QCOMPARE(connected.count(), 1);
    QCOMPARE(drops.count(), closes ? 1 : 0);
    qInfo("peak memory grew by %lld KiB, held at most %lld ms, the server sent %lld KiB", peak.grownBy() / 1024,
          held, server.bytesSent() / 1024);
    QVERIFY2(held < 100, qPrintable(QStringLiteral("held for %1 ms").arg(held)));
    // Refused: next to nothing. Dropped: a few times the frame (its bytes, its text as the socket assembles it).
    const qint64 most = closes ? 4 * 1024 * 1024 : 8 * qint64(SslEchoWebSocket::closeFrameBytes);
    QVERIFY2(peak.grownBy() < most, qPrintable(QString::number(peak.grownBy())));
    // Of the 1 GB, less than 64 MB may have left the server by the time the drop is seen. This
    // shows that the client stopped at the header instead of reading the payload and throwing it
    // away.
    if (closes)
        QVERIFY2(server.bytesSent() < 64 * 1024 * 1024, qPrintable(QString::number(server.bytesSent())));
}

// Supplies main() with the application object whose event loop the sockets, timers and waits need.
// The .moc file is included below because the Q_OBJECT class is defined in this source file, not
// in a header.
QTEST_MAIN(tst_Echo)
#include "tst_echo.moc"
