// The request pipeline against the stand-in service: routing, the network-error
// table, time-outs, masked log lines, the login's session values, the account
// and lock handlers, the JSON reader and the remote log posts.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/JsonParse.h"
#include "BusinessLogicLayer/Requests.h"
#include "ClientTestEnv.h"
#include "DemoService.h"
#include "NetWorkLayer/NetWork.h"
#include "NetWorkLayer/NetworkCookie.h"
#include "ReplyRecorder.h"
#include "StandinHttpServer.h"
#include "Utils/ApiLog.h"
#include "Utils/Session.h"

using namespace standin;
using namespace replies;

namespace {

// 1,001 arrays ("[[...]]") or objects ("{"status":{"status":...1}}") inside each other.
QByteArray deeplyNested(char open, int depth = 1001)
{
    // The text is well formed in both shapes, so nothing but its depth can make a reader refuse
    // it. At the default depth the array is 1001 opening and 1001 closing brackets, 2002 bytes in
    // all.
    if (open == '[')
        return QByteArray(depth, '[') + QByteArray(depth, ']');
    QByteArray text;
    // Each level adds the ten characters {"status":, so the default depth gives 10010 bytes of
    // openings, then the innermost value 1 and 1001 closing braces: 11012 bytes. The key is one
    // that replies really use, so a handler looking for "status" meets it at the top level.
    for (int i = 0; i < depth; ++i)
        text += "{\"status\":";
    return text + "1" + QByteArray(depth, '}');
}

// The lines a reply records, its body (as text, or in hex where a handler
// passes a picture on) reading "<body>".
QStringList recordWithoutBody(const QString& type, const QByteArray& body)
{
    // Two different bodies can be compared once both read "<body>". The replacement is a plain
    // text search, so the body has to be long: a one-character body such as "x" would also be
    // replaced wherever that letter occurs in a signal's name or text.
    return recordReply(type, body)
        .replaceInStrings(QString::fromLatin1(body), "<body>")
        .replaceInStrings(QString::fromLatin1(body.toHex()), "<body>");
}

} // namespace

// One server and one environment serve all the tests, and the session values (currentUserName,
// currentSessionId and the like) are globals that neither init() nor cleanup() resets. A test that
// depends on one of them therefore sets it itself. Handler tests feed a body straight to a
// BusinessLogicManager, while end-to-end tests send through a Bridge to m_server and wait for the
// recorded signals.
class tst_Pipeline : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void jsonGetters_data();
    void jsonGetters();
    void jsonArrayAndNested();
    void deeplyNestedReplies_data();
    void deeplyNestedReplies();

    void errorTable_data();
    void errorTable();
    void networkErrorEndToEnd();
    void timeoutGivesFailureThenTimeout();
    void repliesReachOnlyTheirBridge();
    void unknownTypeAndApiLogGiveNothing();

    void requestLogIsMaskedWireIsNot();

    void loginSetsSessionFromMainHostCookies_data();
    void loginSetsSessionFromMainHostCookies();
    void loginFailureTexts_data();
    void loginFailureTexts();
    void loginCookiesRideOnNextRequest();

    void accountHandlers_data();
    void accountHandlers();
    void lockHandlers_data();
    void lockHandlers();
    void lockRequestAgainstDemoService();
    void accountAndLockBuilders_data();
    void accountAndLockBuilders();

    void debugLogBody();
    void pushStreamLog();
    void parseIpLocation_data();
    void parseIpLocation();

private:
    StandinHttpServer* m_server = nullptr;
    ClientTestEnv* m_env = nullptr;
};

// The order matters: the server has to listen before its base URL is of use, and the environment
// takes that URL. If listen() fails, QVERIFY returns here and Qt Test skips the test functions, so
// none of them runs with a null m_env.
void tst_Pipeline::initTestCase()
{
    m_server = new StandinHttpServer(this);
    QVERIFY(m_server->listen());
    installDemoService(*m_server);
    m_env = new ClientTestEnv(m_server->baseUrl());
}

// Qt Test runs this before each data row as well as before each plain test, so a row never
// inherits the time-out, the clock or the requests of the row before it.
void tst_Pipeline::init()
{
    // Several tests use the same path, /api/log.php for one. Without this, waitForRequests(path,
    // 1) could be satisfied by an earlier test's request, and requestsTo(path).first() could
    // return it.
    m_server->clearRequests();
    // Puts back the time-out that timeoutGivesFailureThenTimeout lowers to 300 ms, which would
    // otherwise stay in force for the tests after it.
    NetWork::setTimeoutMs(3000);
    // An empty function takes the place of the clock that the login test pins to 1700000000.
    BusinessLogicManager::setSecondsClock({});
}

// The cookie jar is shared by the whole process, so a session cookie set by one login,
// PHPSESSID=sess42 for example, would ride along on the requests of later tests unless it is
// removed here.
void tst_Pipeline::cleanup()
{
    for (const QNetworkCookie& c : NetworkCookie::instance()->allCookies())
        NetworkCookie::instance()->deleteCookie(c);
}

// ---- JSON reader ---------------------------------------------------------

void tst_Pipeline::jsonGetters_data()
{
    // The four result columns belong to getString, getText, getInt and getNumber, in that order.
    // The getters differ on purpose in what they accept, so the same text can be a value for one
    // of them and a failure for another.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("sub");
    QTest::addColumn<QString>("str");
    QTest::addColumn<QString>("txt");
    QTest::addColumn<int>("integer");
    QTest::addColumn<int>("number");

    // Text that does not parse gives -1 from getInt, but a key that is missing or null gives 0, so
    // callers of getInt can tell the two apart. getNumber returns -1 for all of these.
    QTest::newRow("not json") << QByteArray("{") << QByteArray("status") << QByteArray() << "" << "" << -1 << -1;
    QTest::newRow("empty text") << QByteArray() << QByteArray("status") << QByteArray() << "" << "" << -1 << -1;
    QTest::newRow("missing") << QByteArray("{}") << QByteArray("status") << QByteArray() << "" << "" << 0 << -1;
    QTest::newRow("null") << QByteArray("{\"status\":null}") << QByteArray("status") << QByteArray() << "" << "" << 0 << -1;
    // A JSON number is text for getText but not for getString. The next row is the reverse case: a
    // quoted "200" is text for both, getInt refuses it with -1, and getNumber still reads 200.
    QTest::newRow("number 200") << QByteArray("{\"status\":200}") << QByteArray("status") << QByteArray() << "" << "200" << 200 << 200;
    QTest::newRow("string 200") << QByteArray("{\"status\":\"200\"}") << QByteArray("status") << QByteArray() << "200" << "200" << -1 << 200;
    // getNumber skips leading blanks and reads digits up to the first other character, so " 12ab"
    // gives 12. With no digits at all, as in the next row, it gives 0 and not -1, so a 0 from it
    // does not prove that the service sent a number.
    QTest::newRow("string 12ab") << QByteArray("{\"s\":\" 12ab\"}") << QByteArray("s") << QByteArray() << " 12ab" << " 12ab" << -1 << 12;
    QTest::newRow("string no digits") << QByteArray("{\"s\":\"ab\"}") << QByteArray("s") << QByteArray() << "ab" << "ab" << -1 << 0;
    // A boolean counts as text for getString ("true") and as 1 for getInt, while getText and
    // getNumber do not take it.
    QTest::newRow("true") << QByteArray("{\"s\":true}") << QByteArray("s") << QByteArray() << "true" << "" << 1 << -1;
    // getInt cuts towards zero, so -2.7 becomes -2 and not -3. getNumber takes no real number and
    // returns -1.
    QTest::newRow("real") << QByteArray("{\"s\":-2.7}") << QByteArray("s") << QByteArray() << "" << "" << -2 << -1;
    // 3000000000 is above the largest int, 2147483647. It has to come out as -1 and not as a
    // wrapped value, and getText gives no text for it either. The next two rows hold the same rule
    // for a value below the smallest int and for a real far out of range.
    QTest::newRow("unsigned beyond int") << QByteArray("{\"s\":3000000000}") << QByteArray("s") << QByteArray() << "" << "" << -1 << -1;
    QTest::newRow("huge negative") << QByteArray("{\"s\":-3000000000}") << QByteArray("s") << QByteArray() << "" << "" << -1 << -1;
    QTest::newRow("real out of range") << QByteArray("{\"s\":1e300}") << QByteArray("s") << QByteArray() << "" << "" << -1 << -1;
    // A value that is present but is an object gives -1 from getInt. Two rows below, looking for a
    // sub key inside a string counts as a missing key instead and gives 0.
    QTest::newRow("object is not a string") << QByteArray("{\"state\":{\"status\":\"1\"}}") << QByteArray("state") << QByteArray() << "" << "" << -1 << -1;
    QTest::newRow("sub key") << QByteArray("{\"state\":{\"status\":\"1\"}}") << QByteArray("state") << QByteArray("status") << "1" << "1" << -1 << 1;
    QTest::newRow("step from a string") << QByteArray("{\"state\":\"x\"}") << QByteArray("state") << QByteArray("status") << "" << "" << 0 << -1;
    QTest::newRow("root is an array") << QByteArray("[1,2]") << QByteArray("status") << QByteArray() << "" << "" << 0 << -1;
    QTest::newRow("comments") << QByteArray("{/* c */ \"status\": // x\n 7}") << QByteArray("status") << QByteArray() << "" << "7" << 7 << 7;
    // Deeper than the reader's stack allows: a text that does not parse.
    QTest::newRow("array 1001 deep") << deeplyNested('[') << QByteArray("status") << QByteArray() << "" << "" << -1 << -1;
    QTest::newRow("object 1001 deep") << deeplyNested('{') << QByteArray("status") << QByteArray() << "" << "" << -1 << -1;
}

void tst_Pipeline::jsonGetters()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, sub);
    const JsonParse& j = JsonParse::instance();
    // An empty `sub` asks for the value of `key` itself; otherwise the getter goes one level down,
    // from "state" to "status" for instance.
    const std::string t = text.toStdString(), k = key.toStdString(), s = sub.toStdString();
    // QTEST compares with the named column of the current row and leaves the function on a
    // mismatch, so a failure in getString hides the results of the three getters below it.
    QTEST(QString::fromStdString(j.getString(t, k, s)), "str");
    QTEST(QString::fromStdString(j.getText(t, k, s)), "txt");
    QTEST(j.getInt(t, k, s), "integer");
    QTEST(j.getNumber(t, k, s), "number");
}

void tst_Pipeline::jsonArrayAndNested()
{
    const JsonParse& j = JsonParse::instance();
    // The list holds "a" once as a string and once as a boolean, and "d" is an object where the
    // array getters expect a list, so one text covers both the good and the wrong types.
    const std::string text = R"({"list":[{"a":"x"},{"a":true}],"d":{"p":{"url":"u","n":5}}})";
    int i0 = 0, i1 = 1, i3 = 3, neg = -1;
    QCOMPARE(j.getArrayString(text, "list", "a", i0), std::string("x"));
    QCOMPARE(j.getArrayString(text, "list", "a", i1), std::string("true"));
    // An index past the end (3 in a list of two) and a negative one both give empty text, so a
    // caller needs no range check of its own. The same goes for "d", which is no array.
    QCOMPARE(j.getArrayString(text, "list", "a", i3), std::string());
    QCOMPARE(j.getArrayString(text, "list", "a", neg), std::string());
    QCOMPARE(j.getArrayString(text, "d", "a", i0), std::string());
    QCOMPARE(j.getNestedString(text, "d", "p", "url"), std::string("u"));
    // The nested getter gives no text for a number: "n" is 5 and comes back empty, as getString
    // does with numbers.
    QCOMPARE(j.getNestedString(text, "d", "p", "n"), std::string());
    QCOMPARE(j.getNestedString(text, "list", "p", "url"), std::string());
    Json::Value v;
    // The result of parse() is not looked at here, but a text that failed to parse would have no
    // "list" array and stop the test on the next line.
    Json::Reader().parse(text, v);
    QVERIFY(j.getArrayMember(v, "list").isArray());
    // JsonCpp cannot turn an object into a string, so the empty text shows that getArrayMember
    // hands back an empty value and not the object. The next line starts from the number 3, which
    // has no members at all, and expects the same.
    QCOMPARE(j.getArrayMember(v, "d").asString(), std::string());
    QCOMPARE(j.getArrayMember(Json::Value(3), "list").asString(), std::string());
    QCOMPARE(j.getStringMember(v["list"][0], "a"), std::string("x"));
    // getStringMember is stricter than getArrayString on the same element: the boolean gives
    // "true" there and empty text here.
    QCOMPARE(j.getStringMember(v["list"][1], "a"), std::string());
}

void tst_Pipeline::deeplyNestedReplies_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("body");
    // The list is written by hand and not taken from the manager, so a newly added reply type is
    // not covered until it is named here.
    const char* const types[] = {
        "update", "login_check", "login", "echo_server", "personal_center_code", "personal",
        "search_living_status", "live_prep", "add_class_info", "check_appointment", "order_free",
        "join_mic_queue", "get_mic_queue", "is_mic_queue", "get_watch_queue", "close_mic", "unreg_mic",
        "get_message", "get_room_info", "ask_action", "show_user_first", "get_ask_index", "get_submit_verify",
        "user_video_submit", "user_text_submit", "my_ask_answer", "video_update_text", "listen", "delete_ask",
        "get_user_last_question", "join_watch_queue", "logout_watch_queue", "get_relevant_courses",
        "get_course_picture", "get_courses_videos_url", "get_similar_issues", "get_similar_url",
        "get_similar_ask_sphoto", "get_similar_answer_sphoto", "get_user_tutor_time",
        "get_game_check_lock_status", "get_game_lock_status", "get_game_lock", "get_game_unlock",
        "get_game_next_lock", "post_feedback"};
    for (const char* type : types) {
        // The row name comes from a temporary string. That is fine because newRow keeps its own
        // copy of the name.
        QTest::newRow(qPrintable(QStringLiteral("%1, array").arg(type))) << QString::fromLatin1(type) << deeplyNested('[');
        QTest::newRow(qPrintable(QStringLiteral("%1, object").arg(type))) << QString::fromLatin1(type) << deeplyNested('{');
    }
}

// Every handler takes a reply nested too deep to read like any other reply
// that does not parse (one of the same size, for those that pass it on).
void tst_Pipeline::deeplyNestedReplies()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, body);
    // The expected lines come from a second run with as many "x" characters, so handlers that
    // report failure, report success with empty fields or stay silent need no table of their own.
    // A type that signals nothing for unreadable text passes with two empty lists.
    QCOMPARE(recordWithoutBody(type, body), recordWithoutBody(type, QByteArray(body.size(), 'x')));
}

// ---- Errors, time-outs, routing ------------------------------------------

void tst_Pipeline::errorTable_data()
{
    // The test passes the error code 99, so the rows also show what becomes of it. Most signals
    // carry it on, get_ask_index and get_course_picture report 0 instead, and get_user_tutor_time
    // has no code at all.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    const QString t = QStringLiteral("网络请求异常");
    QTest::newRow("update") << "update" << "sigUpdate(false," + t + ",,,99)";
    QTest::newRow("login") << "login" << "sigLoginVerification(false," + t + ",99)";
    QTest::newRow("login_check") << "login_check" << "sigLoginCheck(false," + t + ",99)";
    QTest::newRow("personal_center_code") << "personal_center_code" << "sigPersonalCenterCode(false,[" + t + "],99)";
    QTest::newRow("personal") << "personal" << "sigPersonal(false," + t + ",[],0,0,99)";
    QTest::newRow("check_appointment") << "check_appointment" << "sigCheckAppointment(false,-1," + t + ",99)";
    QTest::newRow("get_ask_index code 0") << "get_ask_index" << "sigGetSubjectList(false," + t + ",,,[],0)";
    QTest::newRow("get_course_picture code 0") << "get_course_picture" << "sigCoursePicture(false," + t + ",,0)";
    QTest::newRow("listen") << "listen" << "sigListen(false,," + t + ",,,99)";
    QTest::newRow("get_user_tutor_time") << "get_user_tutor_time" << "sigUserTutorTime(false," + t + ",[])";
    QTest::newRow("get_game_unlock") << "get_game_unlock" << "sigGameUnLock(false,," + t + ",99)";
    QTest::newRow("post_feedback") << "post_feedback" << "sigMenuFeedback(false,," + t + ",99)";
    // An empty expectation stands for no signal. A failed log post is of no interest to the
    // windows.
    QTest::newRow("unknown type") << "api_log" << "";
}

void tst_Pipeline::errorTable()
{
    QFETCH(QString, type);
    QFETCH(QString, expected);
    BusinessLogicManager manager;
    ReplyRecorder rec(&manager);
    // No network is involved: the slot is called as the network layer would call it. "boom" must
    // turn up in the log but not in the signal, which carries a fixed text for the user.
    manager.on_comming_error(type, 99, QStringLiteral("boom"));
    // An empty expectation has to become an empty list, since QStringList{""} would be a list with
    // one empty line and never match.
    QCOMPARE(rec.lines, expected.isEmpty() ? QStringList() : QStringList{expected});
    // The error line names the type in quotes, the text and the code in brackets.
    QVERIFY(ClientTestEnv::logText().contains(QStringLiteral("网络请求异常： '%1' boom[99]").arg(type)));
}

void tst_Pipeline::networkErrorEndToEnd()
{
    m_server->on("GET", "/missing.php", [](const HttpRequest&) { return HttpResponse::notFound(); });
    Bridge bridge;
    ReplyRecorder rec(bridge.businessLogicManager());
    NetMessage msg = message("login", m_server->baseUrl() + "/missing.php?userpwd=secret");
    bridge.businessLogicManager()->netRequest(msg);
    QTRY_COMPARE(rec.lines.size(), 1);
    // Qt's code for a 404 is passed on as it is, so the recorded line ends in 203.
    QCOMPARE(rec.lines.first(), QStringLiteral("sigLoginVerification(false,网络请求异常,%1)")
                                    .arg(int(QNetworkReply::ContentNotFoundError)));
    // Qt's error text carries the URL; the log line must not show the credential.
    QTRY_VERIFY(ClientTestEnv::logText().contains("missing.php?userpwd=***"));
    // This has to come after the wait for the masked line. Before the error is logged, the check
    // would pass without having tested anything.
    QVERIFY(!ClientTestEnv::logText().contains("secret"));
}

void tst_Pipeline::timeoutGivesFailureThenTimeout()
{
    // The client gives up after 300 ms while the answer takes 1500 ms, so the two cannot overlap
    // even on a slow machine.
    NetWork::setTimeoutMs(300);
    m_server->on("GET", "/slow-login.php", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::json("{}");
        r.delayMs = 1500;
        return r;
    });
    Bridge bridge;
    ReplyRecorder rec(bridge.businessLogicManager());
    NetMessage msg = message("login", m_server->baseUrl() + "/slow-login.php");
    bridge.businessLogicManager()->netRequest(msg);
    // A time-out gives two signals, and their order is part of the check: first the ordinary login
    // failure with code 5, Qt's code for a cancelled operation, then sigTimeout with the request
    // type.
    QTRY_COMPARE(rec.lines.size(), 2);
    QCOMPARE(rec.lines, (QStringList{"sigLoginVerification(false,网络请求异常,5)", "sigTimeout(login)"}));
    // The wait starts about 300 ms after sending and ends at about 2000 ms, well past the 1500 ms
    // at which the server answers.
    QTest::qWait(1700); // the late answer changes nothing
    QCOMPARE(rec.lines.size(), 2);
}

void tst_Pipeline::repliesReachOnlyTheirBridge()
{
    // The answer repeats the `who` of the request as its address, so each recorded line shows
    // which request it belongs to.
    m_server->on("GET", "/echo-addr.php", [](const HttpRequest& r) {
        return HttpResponse::json(QStringLiteral("{\"scheme\":\"ws\",\"ip\":\"%1\",\"port\":1}")
                                      .arg(r.queryValue("who"))
                                      .toUtf8());
    });
    // Both bridges have a request of the same type under way at once. If replies went to every
    // manager, each recorder would hold two lines and the wait below would not end with one line
    // each.
    Bridge a, b;
    ReplyRecorder ra(a.businessLogicManager()), rb(b.businessLogicManager());
    NetMessage ma = message("echo_server", m_server->baseUrl() + "/echo-addr.php?who=a");
    NetMessage mb = message("echo_server", m_server->baseUrl() + "/echo-addr.php?who=b");
    a.businessLogicManager()->netRequest(ma);
    b.businessLogicManager()->netRequest(mb);
    QTRY_VERIFY(ra.lines.size() == 1 && rb.lines.size() == 1);
    QCOMPARE(ra.lines.first(), QStringLiteral("sigEchoServer(true,ws://a:1,0)"));
    QCOMPARE(rb.lines.first(), QStringLiteral("sigEchoServer(true,ws://b:1,0)"));
}

void tst_Pipeline::unknownTypeAndApiLogGiveNothing()
{
    Bridge bridge;
    ReplyRecorder rec(bridge.businessLogicManager());
    NetMessage msg;
    Utils::apiLogDebug(msg, "accept_invite", "1", "t", "c", "q", "demo");
    bridge.businessLogicManager()->netRequest(msg);
    // The server must have the request before the 200 ms wait begins; otherwise that time could
    // run out before any answer was on its way.
    QVERIFY(m_server->waitForRequests("/api/log.php", 1));
    QTest::qWait(200); // its answer gives no signal within this time
    // This skips the network and hands an unknown type directly to the dispatcher, which has to
    // ignore it even though the body is valid JSON.
    bridge.businessLogicManager()->on_comming_msg("no_such_type", "{\"status\":1}");
    QCOMPARE(rec.lines, QStringList());
}

void tst_Pipeline::requestLogIsMaskedWireIsNot()
{
    Bridge bridge;
    // A phone number as the account name.
    const QString account = QStringLiteral("13722223333");
    const QString credential = demoCredential("demo123");
    const QString url = m_server->baseUrl() + "/api/login.php?username=" + account + "&userpwd=" + credential
        + "&type=json&actor=stu";
    NetMessage get = message("login", url);
    bridge.businessLogicManager()->netRequest(get);
    QVERIFY(m_server->waitForRequests("/api/login.php", 1));
    // The masking must work on a copy meant for the log: the server has to receive the credential
    // and the account name unchanged, or the login itself would break.
    QCOMPARE(m_server->requestsTo("/api/login.php").first().queryValue("userpwd"), credential);
    QCOMPARE(m_server->requestsTo("/api/login.php").first().queryValue("username"), account);

    NetMessage post = message("post_feedback", m_server->baseUrl() + "/api/feedback_api.php", "post",
                              "user_name=" + account.toUtf8() + "&channel=x&phone=13911112222&content=hi");
    bridge.businessLogicManager()->netRequest(post);
    QVERIFY(m_server->waitForRequests("/api/feedback_api.php", 1));
    QCOMPARE(m_server->requestsTo("/api/feedback_api.php").first().formValue("phone"), QStringLiteral("13911112222"));

    NetMessage log;
    // Must be set before checkAppointment() is called below, because that builder puts the current
    // user name into the URL it returns.
    currentUserName = account;
    Utils::apiLogDebug(log, "join_mic", "2", "t", "c", "q", "15800001111");
    bridge.businessLogicManager()->netRequest(log);
    QVERIFY(m_server->waitForRequests("/api/log.php", 1));

    // Every request that carries the user name.
    NetMessage check = Requests::checkAppointment();
    bridge.businessLogicManager()->netRequest(check);
    QVERIFY(m_server->waitForRequests("/one_on_one/personal/api/check_appointment_app.php", 1));

    // The log is read once, after the server has seen all four requests, and the checks for masked
    // lines and for leaked values use this same text. The masked lines prove that the requests
    // were logged, which gives the negative checks their meaning.
    const QString text = ClientTestEnv::logText();
    QVERIFY(text.contains("login : request_type = get"));
    // A GET logs its whole URL as the parameters, so the query is masked in place and the harmless
    // fields stay readable. A POST logs its URL and its body on separate lines, and the body is
    // masked by the same field names.
    QVERIFY(text.contains("login : request_params = " + m_server->baseUrl()
                          + "/api/login.php?username=***&userpwd=***&type=json&actor=stu"));
    QVERIFY(text.contains("post_feedback : request_url = " + m_server->baseUrl() + "/api/feedback_api.php"));
    QVERIFY(text.contains("post_feedback : request_params = user_name=***&channel=x&phone=***&content=hi"));
    QVERIFY(text.contains("api_log : request_params = filename=global_debug&data="));
    QVERIFY(text.contains("check_appointment_app.php?user_name=***"));
    QVERIFY(!text.contains(account));
    QVERIFY(!text.contains(credential));
    QVERIFY(!text.contains("13911112222"));
    // This number was passed to apiLogDebug and travels inside the JSON of the data field, so
    // masking top-level form fields alone would not hide it.
    QVERIFY(!text.contains("15800001111"));
    QVERIFY(!text.contains("13800000000")); // the demo phone of the login reply body
}

// ---- Login ---------------------------------------------------------------

void tst_Pipeline::loginSetsSessionFromMainHostCookies_data()
{
    QTest::addColumn<QByteArray>("endTime"); // empty: no cookie
    QTest::addColumn<int>("offset");         // added to the pinned clock when endTime is "now"
    QTest::addColumn<QString>("vip");
    QTest::newRow("missing") << QByteArray() << 0 << "0";
    // The flag is "1" only while the end time lies strictly ahead: with the clock at 1700000000, a
    // cookie of 1700000001 gives "1" and 1700000000 gives "0".
    QTest::newRow("one second ahead") << QByteArray("now") << 1 << "1";
    QTest::newRow("equal to now") << QByteArray("now") << 0 << "0";
    QTest::newRow("behind") << QByteArray("now") << -10 << "0";
    QTest::newRow("not a number") << QByteArray("soon") << 0 << "0";
    // 4102444800 does not fit a signed 32-bit number, whose largest value is 2147483647, so this
    // row fails if the end time is ever read into an int.
    QTest::newRow("beyond 2038") << QByteArray("4102444800") << 0 << "1";
}

void tst_Pipeline::loginSetsSessionFromMainHostCookies()
{
    QFETCH(QByteArray, endTime);
    QFETCH(int, offset);
    const qint64 now = 1700000000;
    // With a fixed clock, the one-second and equal rows do not depend on how long the request
    // takes.
    BusinessLogicManager::setSecondsClock([now] { return now; });
    // The route runs later, from the event loop, and the server keeps it after this function
    // returns, so the row's values are captured by copy and not by reference.
    m_server->on("GET", "/login-vip.php", [=](const HttpRequest&) {
        HttpResponse r = HttpResponse::json(
            R"({"state":{"status":"1","error":""},"data":{"phone":"13900000000","nick_name":"小明","avatar_url":"http://a/b.png"}})");
        r.setCookie("PHPSESSID", "sess42");
        r.setCookie("user_per_id", "77");
        if (endTime == "now")
            r.setCookie("user_end_time", QByteArray::number(now + offset));
        else if (!endTime.isEmpty())
            r.setCookie("user_end_time", endTime);
        return r;
    });
    // Cleared so that the values checked below can only come from this login and not from an
    // earlier row, which would have left the same session id behind.
    currentSessionId.clear();
    currentVipFlag.clear();
    Bridge bridge;
    QString seenSession;
    // Copies the session id at the moment of the signal. Reading it after the wait would not show
    // whether a window reacting to the signal already finds the new session.
    connect(bridge.businessLogicManager(), &BusinessLogicManager::sigLoginVerification, this,
            [&](bool ok, QString, int) { seenSession = ok ? currentSessionId : QStringLiteral("failed"); });
    NetMessage msg = message("login", m_server->baseUrl() + "/login-vip.php");
    bridge.businessLogicManager()->netRequest(msg);
    QTRY_VERIFY(!seenSession.isEmpty());
    QCOMPARE(seenSession, QStringLiteral("sess42")); // set before the signal
    QCOMPARE(currentUserId, QStringLiteral("77"));
    QCOMPARE(currentPhone, QStringLiteral("13900000000"));
    QCOMPARE(currentNickName, QStringLiteral("小明"));
    QCOMPARE(currentAvatarUrl, QStringLiteral("http://a/b.png"));
    QTEST(currentVipFlag, "vip");
}

void tst_Pipeline::loginFailureTexts_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // Code 1002 passes the server's own text on. For an unknown code the server's text is put in
    // front of the general one, "E" plus "php error…", and 1006 and 1008 replace it with a fixed
    // text.
    QTest::newRow("1002 server text") << QByteArray(R"({"state":{"status":"1002","error":"密码错误"}})")
                                      << "sigLoginVerification(false,密码错误,0)";
    QTest::newRow("1004 unknown") << QByteArray(R"({"state":{"status":"1004","error":"E"}})")
                                  << "sigLoginVerification(false,Ephp error，请联系管理员！,0)";
    QTest::newRow("1006") << QByteArray(R"({"state":{"status":"1006","error":"E"}})")
                          << "sigLoginVerification(false,用户不存在，请检查输入的用户名,0)";
    QTest::newRow("1008") << QByteArray(R"({"state":{"status":"1008"}})")
                          << "sigLoginVerification(false,用户名未绑定手机号的，需经手机号和验证码进行验证,0)";
    // The status counts only as a string: the number 1 is treated like an unknown code, although
    // "1" in quotes is a successful login.
    QTest::newRow("number status") << QByteArray(R"({"state":{"status":1,"error":"E"}})")
                                   << "sigLoginVerification(false,Ephp error，请联系管理员！,0)";
    QTest::newRow("not json") << QByteArray("<html>") << "sigLoginVerification(false,php error，请联系管理员！,0)";
}

void tst_Pipeline::loginFailureTexts()
{
    QFETCH(QByteArray, body);
    // A failed login must leave an existing session alone, so this value has to survive.
    currentSessionId = QStringLiteral("keep");
    BusinessLogicManager manager;
    ReplyRecorder rec(&manager);
    manager.on_comming_msg("login", body);
    // value(0) gives an empty string when nothing was recorded, so a missing signal shows up as a
    // failed comparison and not as an out-of-range access.
    QTEST(rec.lines.value(0), "expected");
    QCOMPARE(rec.lines.size(), 1);
    QCOMPARE(currentSessionId, QStringLiteral("keep"));
}

void tst_Pipeline::loginCookiesRideOnNextRequest()
{
    Bridge bridge;
    ReplyRecorder rec(bridge.businessLogicManager());
    NetMessage login = message("login", m_server->baseUrl() + "/api/login.php?username=demo&userpwd="
                                            + demoCredential("demo123") + "&type=json&actor=stu");
    bridge.businessLogicManager()->netRequest(login);
    QTRY_COMPARE(rec.lines.size(), 1);
    QCOMPARE(rec.lines.first(), QStringLiteral("sigLoginVerification(true,,0)"));
    QCOMPARE(currentVipFlag, QStringLiteral("1"));
    QCOMPARE(currentUserId, QStringLiteral("10001"));

    // A second Bridge shares the process-wide jar.
    Bridge other;
    ReplyRecorder rec2(other.businessLogicManager());
    // Built only after the login has been answered, because the token is read from
    // currentSessionId at this point.
    NetMessage check = message("login_check", m_server->baseUrl() + "/space/api/login_check.php?token=" + enc(currentSessionId));
    other.businessLogicManager()->netRequest(check);
    QTRY_COMPARE(rec2.lines.size(), 1);
    QCOMPARE(rec2.lines.first(), QStringLiteral("sigLoginCheck(true,,0)"));
    const HttpRequest sent = m_server->requestsTo("/space/api/login_check.php").first();
    // The login went through the first bridge, so the cookie can only be here if the second one
    // sends from the same jar.
    QVERIFY(sent.header("Cookie").contains("PHPSESSID=" + currentSessionId.toUtf8()));

    // A lost session gives sigReLogin alone.
    NetMessage stale = message("login_check", m_server->baseUrl() + "/space/api/login_check.php?token=old");
    other.businessLogicManager()->netRequest(stale);
    // Exactly one more line: a handler that also reported a failed check would put it before or
    // after sigReLogin and fail one of these two comparisons.
    QTRY_COMPARE(rec2.lines.size(), 2);
    QCOMPARE(rec2.lines.last(), QStringLiteral("sigReLogin()"));
}

// ---- Handler tables ------------------------------------------------------

void tst_Pipeline::accountHandlers_data()
{
    // The columns must exist before the first row is added. Each row gives its name, the reply
    // type, the body and the complete list of expected signals, where {} means that the reply is
    // met with silence.
    addHandlerColumns();
    const auto row = addHandlerRow;
    row("update", "update", R"({"status":{"version":"1.2.3.4","path":"h/p","updateMode":"1","info":"新"}})",
        {"sigUpdate(true,1.2.3.4,1,新,h/p)"});
    // An unreadable update reply still counts as a success with empty fields, so a receiver has to
    // check the version text and not just the flag.
    row("update not json", "update", "oops", {"sigUpdate(true,,,,)"});
    row("check 1", "login_check", R"({"state":{"loginstate":1}})", {"sigLoginCheck(true,,0)"});
    row("check 0", "login_check", R"({"state":{"loginstate":0}})", {"sigReLogin()"});
    // A missing loginstate is treated like 0, a lost session. The string "1" in the next row is a
    // failure instead, the same split that getInt makes between 0 for a missing key and -1 for a
    // wrong type.
    row("check missing", "login_check", R"({"state":{}})", {"sigReLogin()"});
    row("check string 1", "login_check", R"({"state":{"loginstate":"1"}})", {"sigLoginCheck(false,php error？,0)"});
    row("check not json", "login_check", "x", {"sigLoginCheck(false,php error？,0)"});
    row("echo port", "echo_server", R"({"scheme":"ws","ip":"1.2.3.4","port":8080})", {"sigEchoServer(true,ws://1.2.3.4:8080,0)"});
    // A missing port becomes 0 but unreadable text gives -1, and both are still signalled as
    // success, so the address "://:-1" can reach a receiver.
    row("echo no port", "echo_server", R"({"scheme":"ws","ip":"h"})", {"sigEchoServer(true,ws://h:0,0)"});
    row("echo not json", "echo_server", "x", {"sigEchoServer(true,://:-1,0)"});
    row("center true", "personal_center_code", R"({"state":"true","data":{"nick_name":"N","sphoto_path":"P"}})",
        {"sigPersonalCenterCode(true,[N|P],0)"});
    // The reply type is added in brackets after the server's message; with no message, as in the
    // next row, the brackets stand alone.
    row("center errorparams", "personal_center_code", R"({"state":"errorparams","message":"坏"})",
        {"sigPersonalCenterCode(false,[坏[personal_center_code]],0)"});
    row("center missing", "personal_center_code", "{}", {"sigPersonalCenterCode(false,[[personal_center_code]],0)"});
    row("center login", "personal_center_code", R"({"state":"login"})", {"sigReLogin()"});
    row("tutor empty", "get_user_tutor_time", "[]", {"sigUserTutorTime(true,[],[])"});
    // The success flag comes with an empty text here, while an empty list reports "[]". In the
    // entries a missing tutor_time reads 0 and a missing fail_time is empty.
    row("tutor two", "get_user_tutor_time", R"([{"grade":"初一","tutor_time":30,"fail_time":"x"},{"grade":"初二"}])",
        {"sigUserTutorTime(true,,[初一/30/x|初二/0/])"});
    row("feedback 1000", "post_feedback", R"({"status":1000,"message":"好"})", {"sigMenuFeedback(true,1000,好,0)"});
    row("feedback 1003", "post_feedback", R"({"status":1003,"message":"m"})", {"sigMenuFeedback(false,1003,m,0)"});
    // Feedback has its own success code, 1000. The 200 that other replies use gives no signal at
    // all here, and neither does unreadable text.
    row("feedback 200", "post_feedback", R"({"status":200,"message":"m"})", {});
    row("feedback not json", "post_feedback", "x", {});
}

void tst_Pipeline::accountHandlers()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, body);
    // The whole list is compared, so a signal too many fails the row just as a missing one does.
    QTEST(recordReply(type, body), "expected");
}

void tst_Pipeline::lockHandlers_data()
{
    addHandlerColumns();
    const auto row = addHandlerRow;
    row("check on", "get_game_check_lock_status", R"({"status":1,"message":"m"})", {"sigGameCheckLockStatus(true,1,m,0)"});
    // Here 0 is a valid answer and a success. Two rows below, a reply with no status fails with an
    // empty status text, so the handler has to tell a missing status from 0.
    row("check off", "get_game_check_lock_status", R"({"status":0,"message":""})", {"sigGameCheckLockStatus(true,0,,0)"});
    row("check 9", "get_game_check_lock_status", R"({"status":9,"message":"m"})", {"sigGameCheckLockStatus(false,9,m,0)"});
    row("check no status fails", "get_game_check_lock_status", R"({"message":"m"})", {"sigGameCheckLockStatus(false,,m,0)"});
    row("check not json", "get_game_check_lock_status", "x", {});
    row("status no status fails", "get_game_lock_status", "{}", {"sigGameLockStatus(false,,,0)"});
    row("status 8", "get_game_lock_status", R"({"status":8})", {"sigGameLockStatus(false,8,,0)"});
    // Codes outside a handler's own set are dropped without a signal: 5 here, while 8 is reported
    // as a failure. The sets differ between types: 1 is silent for get_game_lock but a failure for
    // get_game_next_lock.
    row("status 5", "get_game_lock_status", R"({"status":5})", {});
    row("lock 200", "get_game_lock", R"({"status":200,"message":"ok"})", {"sigGameLock(true,200,ok,0)"});
    row("lock 1", "get_game_lock", R"({"status":1})", {});
    row("lock 4", "get_game_lock", R"({"status":4,"message":"m"})", {"sigGameLock(false,4,m,0)"});
    row("lock missing", "get_game_lock", "{}", {});
    row("unlock 2", "get_game_unlock", R"({"status":2,"message":"错"})", {"sigGameUnLock(false,2,错,0)"});
    row("unlock 200", "get_game_unlock", R"({"status":200})", {"sigGameUnLock(true,200,,0)"});
    row("next 200", "get_game_next_lock", R"({"status":200})", {"sigGameNextLoginLock(true,200,,0)"});
    // As with the login status, the type counts: "200" in quotes is not the number 200 and gives
    // no signal.
    row("next string 200", "get_game_next_lock", R"({"status":"200"})", {});
    row("next 1", "get_game_next_lock", R"({"status":1})", {"sigGameNextLoginLock(false,1,,0)"});
}

void tst_Pipeline::lockHandlers()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, body);
    QTEST(recordReply(type, body), "expected");
}

void tst_Pipeline::lockRequestAgainstDemoService()
{
    Bridge bridge;
    ReplyRecorder rec(bridge.businessLogicManager());
    const QString base = m_server->baseUrl() + "/space/api/game_pwd.php?user_name=" + enc("demo");
    auto send = [&](const QString& type, const QString& query) {
        NetMessage msg = message(type, base + query);
        bridge.businessLogicManager()->netRequest(msg);
    };
    // The PIN contains "&" to test the encoding. Sent bare, the service would see pwd=1 and lose
    // the rest, and the unlock with "1" below would then succeed instead of being refused.
    send("get_game_lock", "&type=lock&pwd=" + enc("1&2"));
    // Each answer is awaited before the next request is sent, because the unlocks depend on the
    // state the lock left in the service and the lines are checked by position.
    QTRY_COMPARE(rec.lines.size(), 1);
    send("get_game_unlock", "&type=unlock&pwd=" + enc("1"));
    QTRY_COMPARE(rec.lines.size(), 2);
    send("get_game_unlock", "&type=unlock&pwd=" + enc("1&2"));
    QTRY_COMPARE(rec.lines.size(), 3);
    QCOMPARE(rec.lines.at(0), QStringLiteral("sigGameLock(true,200,已锁定,0)"));
    QCOMPARE(rec.lines.at(1), QStringLiteral("sigGameUnLock(false,2,密码错误,0)"));
    QCOMPARE(rec.lines.at(2), QStringLiteral("sigGameUnLock(true,200,已解锁,0)"));
    // An encoded "&" stays inside its value; the PIN never reaches the log.
    QCOMPARE(m_server->requestsTo("/space/api/game_pwd.php").first().queryValue("pwd"), QStringLiteral("1&2"));
    QVERIFY(ClientTestEnv::logText().contains("&type=lock&pwd=***"));
    // The log would show the PIN in its encoded form, so that is the form to look for.
    QVERIFY(!ClientTestEnv::logText().contains("pwd=1%262"));
}

void tst_Pipeline::accountAndLockBuilders_data()
{
    addBuilderColumns(); // "B" stands for the host

    // Set here and not in the test function, because the builders below run while the rows are
    // being added and read these values at once. The space, "&" and non-Latin characters in the
    // name show that the builders encode it: a space becomes %20, not "+".
    currentUserName = QStringLiteral("张 三&x");
    currentSessionId = QStringLiteral("s+1");
    const QString user = QStringLiteral("user_name=%E5%BC%A0%20%E4%B8%89%26x");
    QTest::newRow("update") << Requests::update() << "update" << "get" << "B/client/update_student.php" << QByteArray();
    // Unencoded, "a&b" would end the username early and add a stray field "b", so both arguments
    // carry a separator.
    QTest::newRow("login") << Requests::login("a&b", "c=d") << "login" << "get"
                           << "B/api/login.php?username=a%26b&userpwd=c%3Dd&type=json&actor=stu" << QByteArray();
    QTest::newRow("login_check") << Requests::loginCheck() << "login_check" << "get"
                                 << "B/space/api/login_check.php?token=s%2B1" << QByteArray();
    QTest::newRow("echo_server") << Requests::echoServer() << "echo_server" << "get"
                                 << "B/kbtv/get_message_server.php" << QByteArray();
    QTest::newRow("personal_center_code") << Requests::personalCenterCode() << "personal_center_code" << "get"
                                          << "B/personal/api/personal_center_code.php?" + user + "&get_the_type=index"
                                          << QByteArray();
    QTest::newRow("get_user_tutor_time") << Requests::userTutorTime() << "get_user_tutor_time" << "get"
                                         << "B/tutor_time.php" << QByteArray();
    // For a POST the fields go into the body and the URL has no query. The body is encoded by the
    // same rules as a URL: "1&2" becomes 1%262, and "a=b c" becomes a%3Db%20c.
    QTest::newRow("post_feedback") << Requests::postFeedback("1&2", "a=b c") << "post_feedback" << "post"
                                   << "B/api/feedback_api.php"
                                   << QByteArray("user_name=%E5%BC%A0%20%E4%B8%89%26x&channel=Windows%E5%AD%A6%E7%94%9F"
                                                 "&phone=1%262&content=a%3Db%20c");
    QTest::newRow("get_game_check_lock_status") << Requests::gameCheckLockStatus() << "get_game_check_lock_status"
                                                << "get" << "B/space/api/game_pwd.php?" + user + "&type=firstlockstatus"
                                                << QByteArray();
    QTest::newRow("get_game_lock_status") << Requests::gameLockStatus() << "get_game_lock_status" << "get"
                                          << "B/space/api/game_pwd.php?" + user + "&type=lockstatus" << QByteArray();
    QTest::newRow("get_game_next_lock") << Requests::gameNextLock(1) << "get_game_next_lock" << "get"
                                        << "B/space/api/game_pwd.php?" + user + "&type=nextloginstatus&next=1"
                                        << QByteArray();
    QTest::newRow("get_game_lock") << Requests::gameLock("kmqt") << "get_game_lock" << "get"
                                   << "B/space/api/game_pwd.php?" + user + "&type=lock&pwd=kmqt" << QByteArray();
    QTest::newRow("get_game_unlock") << Requests::gameUnlock("kmqt") << "get_game_unlock" << "get"
                                     << "B/space/api/game_pwd.php?" + user + "&type=unlock&pwd=kmqt" << QByteArray();
}

// The requests the shell's windows send, as the service expects them.
void tst_Pipeline::accountAndLockBuilders()
{
    // Builds nothing itself: the request of the row was made in the data function, and the host is
    // passed in to stand in for "B" in the expected URL.
    compareBuiltRequest(m_server->baseUrl());
}

// ---- Remote log posts ----------------------------------------------------

void tst_Pipeline::debugLogBody()
{
    currentUserId = "9";
    // The quotation mark checks that the name is escaped in the JSON; put in raw, it would end the
    // string early and the object parsed below would be empty.
    currentNickName = "昵\"称";
    NetMessage msg;
    Utils::apiLogDebug(msg, "accept_invite", "", "to1", "ch&1", "", "demo");
    QCOMPARE(msg.type, QStringLiteral("api_log"));
    QCOMPARE(msg.method, QStringLiteral("post"));
    QCOMPARE(msg.url, m_server->baseUrl() + "/api/log.php");
    QVERIFY(msg.body.startsWith("filename=global_debug&data=%7B%22client_type%22%3A%22client_student%22"));
    // QUrlQuery does not read "+" as a space, although form encoding uses it so. The swap has to
    // come before decoding, while a real plus sign is still written %2B and is left alone.
    const QUrlQuery form(QString::fromUtf8(msg.body).replace('+', ' '));
    const QString json = form.queryItemValue("data", QUrl::FullyDecoded);
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    QCOMPARE(o.value("msg_type").toString(), QStringLiteral("accept_invite"));
    // An empty argument is sent as the word "null", not as an empty string or a JSON null;
    // question_id below follows the same rule.
    QCOMPARE(o.value("studio_type").toString(), QStringLiteral("null"));
    QCOMPARE(o.value("from").toString(), QStringLiteral("9@昵\"称"));
    // The "&" comes back whole, which shows that the JSON was encoded as one form value.
    QCOMPARE(o.value("channel").toString(), QStringLiteral("ch&1"));
    const QJsonObject m = o.value("messages").toArray().at(0).toObject();
    QCOMPARE(m.value("question_id").toString(), QStringLiteral("null"));
    QCOMPARE(m.value("phone").toString(), QStringLiteral("demo"));
}

void tst_Pipeline::pushStreamLog()
{
    currentUserId = "9";
    currentUserName = "demo";
    currentNickName = "";
    NetMessage msg;
    Utils::apiLogPushStream(msg, "", "", "g", "cam", "doc", "push", "t1", "tn");
    // The log entry includes the student's public address, which is looked up while the body is
    // built, so the request must already have reached the server.
    QVERIFY(m_server->waitForRequests("/ip/lookup", 1));
    QVERIFY(msg.body.startsWith("filename=push_stream&data="));
    const QUrlQuery form(QString::fromUtf8(msg.body).replace('+', ' '));
    const QJsonObject o =
        QJsonDocument::fromJson(form.queryItemValue("data", QUrl::FullyDecoded).toUtf8()).object();
    // The state reads as empty text while the empty room id becomes "null", so the two are not
    // filled in alike.
    QCOMPARE(o.value("state").toString(), QString());
    QCOMPARE(o.value("roomId").toString(), QStringLiteral("null"));
    // The order is fixed: the student's entry comes first and the teacher's second.
    const QJsonArray data = o.value("data").toArray();
    QCOMPARE(data.size(), 2);
    const QJsonObject stu = data.at(0).toObject();
    QCOMPARE(stu.value("stu_ip").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(stu.value("operator").toString(), QStringLiteral("回环"));
    QCOMPARE(stu.value("stu_nickName").toString(), QStringLiteral("null"));
    QCOMPARE(stu.value("stu_camera_pushFlow").toString(), QStringLiteral("push"));
    QCOMPARE(data.at(1).toObject().value("teach_userName").toString(), QStringLiteral("tn"));
}

void tst_Pipeline::parseIpLocation_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("location");
    // Split at <br/>, this puts the address line in seventh place, after the location line and
    // five fillers. The parser takes what follows the equals sign.
    const QString tail = "<br/>2<br/>3<br/>4<br/>5<br/>6<br/>ip = 8.8.4.4<br/>";
    QTest::newRow("full") << "<p>位置：上海 电信</p></form>" + tail << "8.8.4.4" << "电信";
    QTest::newRow("one character") << "<p>位置：X</p></form>" + tail << "8.8.4.4" << "X";
    QTest::newRow("four lines") << "a<br/>b<br/>c<br/>d" << "0.0.0.0" << "untouched";
    // The two results are independent: without an equals sign the address falls back, yet the
    // location is still read. In the next row the address is found and the missing marker sets the
    // location to empty text.
    QTest::newRow("no equals") << "<p>位置：AB</p></form><br/>2<br/>3<br/>4<br/>5<br/>6<br/>none" << "0.0.0.0" << "AB";
    QTest::newRow("no marker") << "nothing" + tail << "8.8.4.4" << "";
}

void tst_Pipeline::parseIpLocation()
{
    QFETCH(QString, page);
    // The starting text tells a location that was never written from one that was set to empty, a
    // difference two of the rows depend on.
    QString location = "untouched";
    QTEST(Utils::parseIpLocation(page, &location), "ip");
    QTEST(location, "location");
}

// Supplies main(), which creates the application object before the test object runs. The network
// classes and the waiting macros need its event loop.
QTEST_MAIN(tst_Pipeline)
#include "tst_pipeline.moc"
