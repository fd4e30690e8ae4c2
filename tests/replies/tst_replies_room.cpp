// Replies and requests of the live rooms: microphone queue, push address,
// listeners' queue, room record and chat lines; the date token.

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/JsonParse.h"
#include "BusinessLogicLayer/Requests.h"
#include "ClientTestEnv.h"
#include "DemoFamilies.h"
#include "DemoService.h"
#include "NetWorkLayer/NetworkCookie.h"
#include "ReplyRecorder.h"
#include "StandinHttpServer.h"
#include "Utils/Session.h"

using namespace standin;
using namespace replies;

namespace {

// Builds the expected record from a default-constructed RoomInfo through the same roomFields the
// recorder's text is compared with. The rows below therefore follow the struct's defaults and
// field order without a hand-written run of slashes.
QString emptyRoom()
{
    return roomFields(RoomInfo()).join('/');
}

} // namespace

// Three kinds of test share one demo server. The handler rows feed a reply body to a message type
// and compare the signals that come out as text. The builder rows compare the type, method,
// address and body of finished requests. againstDemoService joins both halves in a real exchange.
// Settings that outlive a test, such as the date source and the token word, are undone in cleanup.
class tst_RepliesRoom : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls these slots in declaration order: initTestCase once at the start, cleanup
    // after each test function and after each data row. A slot ending in _data fills the table for
    // the slot of the same name.
    void initTestCase();
    void cleanup();
    void handlers_data();
    void handlers();
    void roomRecordOfAReplyThatDoesNotParse();
    void logLines();
    void dateToken_data();
    void dateToken();
    void builders_data();
    void builders();
    void againstDemoService();

private:
    // Both pointers are null until startDemoService sets them in initTestCase. cleanup, builders
    // and againstDemoService dereference them without a check.
    StandinHttpServer* m_server = nullptr;
    ClientTestEnv* m_env = nullptr;
};

void tst_RepliesRoom::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them runs with a null
    // m_server or m_env.
    QVERIFY(startDemoService(this, m_server, m_env));
}

// A failing QVERIFY or QCOMPARE returns from its test at once and skips whatever reset stands at
// the end of it. Undoing the date source and the token word here keeps a fixed date or a
// configured word from reaching the next row or test.
void tst_RepliesRoom::cleanup()
{
    Requests::setDateSource({});
    QSettings settings(m_env->dir() + "/config.ini", QSettings::IniFormat);
    // The key is removed, not set to an empty text, so the next test starts as if no word had ever
    // been configured. It must be the same key and file that dateToken writes.
    settings.remove("Service/DateTokenWord");
}

void tst_RepliesRoom::handlers_data()
{
    addHandlerColumns();
    // A row takes its name, the message type, the reply body and the list of signals expected in
    // order. An empty list, as in some ask_action rows, means that the reply must raise no signal.
    const auto row = addHandlerRow;

    // join_mic_queue
    row("join success", "join_mic_queue", R"({"message":"success","chinese_message":"申请成功"})", {"sigJoinMicQueue(true,申请成功,0)"});
    // Here the second argument is the raw word from "message", while the other refusals below pass
    // on chinese_message. Code that wants to recognise a repeated request has to compare with
    // "wasRegistered", not with the Chinese text.
    row("join wasRegistered", "join_mic_queue", R"({"message":"wasRegistered","chinese_message":"已在队列"})", {"sigJoinMicQueue(false,wasRegistered,0)"});
    // These words share one outcome: false together with the server's Chinese text. "other" stands
    // in the list to show that a word without a meaning of its own is treated the same way. addRow
    // formats the row name, and the values must follow the column order type, body, expected.
    for (const char* word : {"noRoom", "noMoney", "noStudent", "wrong", "registeredWrong", "notLive", "other"})
        QTest::addRow("join %s", word) << "join_mic_queue" << QStringLiteral(R"({"message":"%1","chinese_message":"余额不足"})").arg(word).toUtf8()
                                       << QStringList{"sigJoinMicQueue(false,余额不足,0)"};
    row("join missing", "join_mic_queue", "{}", {"sigJoinMicQueue(false,,0)"});
    row("join not json", "join_mic_queue", "x", {"sigJoinMicQueue(false,,0)"});

    // get_mic_queue, is_mic_queue, get_watch_queue
    const QByteArray twoMics = R"({"message":"success","chinese_message":"ok","data":[
        {"student_user_id":"7","student_nick_name":"红","reg_time":"1","agree_talk_time":"2","channel":"c","ask_id":"9","client_type":"android","vip":"1"},
        {"student_user_id":"8","agree_talk_time":5}]})";
    // An entry prints as eight fields with seven slashes between them. The second entry has only
    // an id and agree_talk_time as the number 5; the number is not taken as text, so what remains
    // is "8" and seven slashes.
    row("mic success", "get_mic_queue", twoMics, {"sigGetMicQueue(true,ok,[7/红/1/2/c/9/android/1|8///////],0)"});
    // With "success" the list may be empty, absent or, as two rows below, an object instead of an
    // array. Each time the signal still says true and carries no entries, so true does not promise
    // that somebody is waiting.
    row("mic success empty", "get_mic_queue", R"({"message":"success","data":[]})", {"sigGetMicQueue(true,,[],0)"});
    row("mic success missing", "get_mic_queue", R"({"message":"success"})", {"sigGetMicQueue(true,,[],0)"});
    row("mic success object", "get_mic_queue", R"({"message":"success","data":{"student_user_id":"7"}})", {"sigGetMicQueue(true,,[],0)"});
    // Field conversion differs by JSON type: a boolean becomes the text "true", while null leaves
    // the field empty. The seven slashes show that the other fields keep their places.
    row("mic vip a boolean, time null", "get_mic_queue", R"({"message":"success","data":[{"vip":true,"reg_time":null}]})",
        {"sigGetMicQueue(true,,[///////true],0)"});
    // The body does hold an entry, but the refusal wins: entries are passed on with "success" and
    // dropped otherwise.
    row("mic failure keeps no entries", "get_mic_queue", R"({"message":"noRoom","chinese_message":"无房间","data":[{"student_user_id":"7"}]})",
        {"sigGetMicQueue(false,无房间,[],0)"});
    row("mic not json", "get_mic_queue", "x", {"sigGetMicQueue(false,,[],0)"});
    // The body is the one used for get_mic_queue, and the entries come out the same. The message
    // type alone decides which signal is raised, so a listener of sigGetMicQueue must not be woken
    // by this reply.
    row("is_mic only its own signal", "is_mic_queue", twoMics, {"sigGetIsMicQueue(true,ok,[7/红/1/2/c/9/android/1|8///////],0)"});
    row("is_mic failure", "is_mic_queue", R"({"message":"wrong","chinese_message":"c"})", {"sigGetIsMicQueue(false,c,[],0)"});
    // The second element is a plain text, not an object. It is kept as an entry with four empty
    // fields, printed "///", so the number of entries still equals the length of the array.
    row("watch success", "get_watch_queue",
        R"({"message":"success","chinese_message":"ok","data":[{"uid":"3","nick_name":"听","client_type":"ios","vip":"0"},"x"]})",
        {"sigGetWatchQueue(true,ok,[3/听/ios/0|///],0)"});
    row("watch failure", "get_watch_queue", R"({"message":"fail","chinese_message":"c","data":[{"uid":"3"}]})", {"sigGetWatchQueue(false,c,[],0)"});
    row("watch missing", "get_watch_queue", "{}", {"sigGetWatchQueue(false,,[],0)"});
    row("watch success, data a text", "get_watch_queue", R"({"message":"success","data":"none"})", {"sigGetWatchQueue(true,,[],0)"});

    // close_mic, unreg_mic
    row("close success", "close_mic", R"({"message":"success","chinese_message":"已下麦"})", {"sigCloseMic(true,已下麦[close_mic],0)"});
    // The signal text is the Chinese message with the message type in brackets behind it. The
    // suffix is there even when the message is missing, which leaves just "[close_mic]" in the
    // rows below.
    row("close peer left", "close_mic", R"({"message":"wrong","chinese_message":"对方已退出连麦"})", {"sigCloseMic(false,对方已退出连麦[close_mic],0)"});
    // For close_mic the word "unLogin" replaces the usual signal: sigReLogin is raised and
    // sigCloseMic is not. The unreg_mic row with the same word expects an ordinary failure, so the
    // two handlers can't be merged without changing this.
    row("close unLogin", "close_mic", R"({"message":"unLogin","chinese_message":"请登录"})", {"sigReLogin()"});
    row("close missing", "close_mic", "{}", {"sigCloseMic(false,[close_mic],0)"});
    row("close not json", "close_mic", "x", {"sigCloseMic(false,[close_mic],0)"});
    row("unreg success", "unreg_mic", R"({"message":"success","chinese_message":"操作成功"})", {"sigUnRegMic(true,操作成功[unreg_mic],0)"});
    row("unreg failure", "unreg_mic", R"({"message":"wrong","chinese_message":"操作失败"})", {"sigUnRegMic(false,操作失败[unreg_mic],0)"});
    row("unreg unLogin is no lost session", "unreg_mic", R"({"message":"unLogin","chinese_message":"c"})", {"sigUnRegMic(false,c[unreg_mic],0)"});
    row("unreg not json", "unreg_mic", "x", {"sigUnRegMic(false,[unreg_mic],0)"});

    // get_message
    row("push url and key", "get_message",
        R"({"message":"success","chinese_message":"ok","data":{"push_address":{"url":"rtmp://h/live/s","key":"?txSecret=k1"}}})",
        {"sigGetMessage(true,ok,rtmp://h/live/s?txSecret=k1,0)"});
    // The address is url with key appended directly; in the row above the key brings its own "?".
    // Without a key the url stands alone, with no separator left behind.
    row("push url only", "get_message", R"({"message":"success","chinese_message":"ok","data":{"push_address":{"url":"rtmp://h/s"}}})",
        {"sigGetMessage(true,ok,rtmp://h/s,0)"});
    // A "success" without a push address counts as a failure. Its text is the plain word "error",
    // without the "[get_message]" suffix that a refusal by the server gets in the next row.
    row("push no data", "get_message", R"({"message":"success","chinese_message":"ok"})", {"sigGetMessage(false,error,,0)"});
    row("push failure", "get_message", R"({"message":"noRoom","chinese_message":"没有直播间"})", {"sigGetMessage(false,没有直播间[get_message],,0)"});
    row("push not json", "get_message", "x", {"sigGetMessage(false,[get_message],,0)"});

    // get_room_info
    row("room", "get_room_info",
        R"({"id":"8","title":"t","stream":"s","room_info":"i","star_name":"n","star_age":"3","star_level":"2","star_info":"f","voice":"1","close_talk":"0","user_name":"u","watch_num":"9","auto_chat":"0","aliyun_rtmp_video_url":"rtmp://v","aliyun_rtmp_record_url":"rtmp://r","aliyun_rtmp_url":"rtmp://d","teacher_uid":"20"})",
        {"sigGetRoomInfo(true,,8/t/s/i/n/3/2/f/1/0/u/9/0/rtmp://v/rtmp://r/rtmp://d/20,0)"});
    // An object is enough for success, even if it has none of the expected keys. watch_num is a
    // number here, not a text, and is left at its default, so the record equals the empty one.
    row("room without keys", "get_room_info", R"({"watch_num":9})", {"sigGetRoomInfo(true,," + emptyRoom() + ",0)"});
    // Shared by the bodies that carry no room: null in either case or with a line break, nothing
    // at all, a web page, and an array even if it holds a proper record. The signal still brings a
    // default record with it.
    const QString noRoom = "sigGetRoomInfo(false,获取直播房间信息为空！," + emptyRoom() + ",0)";
    row("room null", "get_room_info", "null", {noRoom});
    row("room null and line break", "get_room_info", "null\n", {noRoom});
    row("room NULL", "get_room_info", "NULL", {noRoom});
    row("room empty body", "get_room_info", "", {noRoom});
    row("room not json", "get_room_info", "<html>", {noRoom});
    row("room array", "get_room_info", R"([{"id":"8"}])", {noRoom});

    // ask_action: "f" is a text
    row("ask 0", "ask_action", R"({"f":"0"})", {"sigAskAction(true,,0)"});
    // The code counts only as a text. The number 0 is neither success nor failure and raises no
    // signal at all, the same as the unknown code "8", a missing code or a body that isn't JSON. A
    // caller waiting for sigAskAction gets no answer in these cases.
    row("ask number 0", "ask_action", R"({"f":0})", {});
    row("ask 2", "ask_action", R"({"f":"2"})", {"sigReLogin()"});
    row("ask number 2", "ask_action", R"({"f":2})", {});
    // The reply holds a bare code, so the wording of the refusals "3" to "7" comes from the
    // client.
    row("ask 3", "ask_action", R"({"f":"3"})", {"sigAskAction(false,字数大于80,0)"});
    row("ask 4", "ask_action", R"({"f":"4"})", {"sigAskAction(false,内容为空,0)"});
    row("ask 5", "ask_action", R"({"f":"5"})", {"sigAskAction(false,3秒后再发言,0)"});
    row("ask 6", "ask_action", R"({"f":"6"})", {"sigAskAction(false,您已被禁言,0)"});
    row("ask 7", "ask_action", R"({"f":"7"})", {"sigAskAction(false,未绑定手机号,0)"});
    row("ask 8", "ask_action", R"({"f":"8"})", {});
    row("ask missing", "ask_action", "{}", {});
    row("ask not json", "ask_action", "x", {});

    // join_watch_queue, logout_watch_queue
    row("watch join success", "join_watch_queue", R"({"message":"success"})", {"sigJoinWatchQueue(true,success,0)"});
    row("watch join joinFail", "join_watch_queue", R"({"message":"joinFail"})", {"sigJoinWatchQueue(false,加入旁观者队列失败！,0)"});
    // Being in the list already is reported as true, with a notice in place of "success". A caller
    // that needs to know whether this call did the joining has to look at the text.
    row("watch join again", "join_watch_queue", R"({"message":"wasJoinWatchQueue"})", {"sigJoinWatchQueue(true,已在旁听列表，请勿重复加入！,0)"});
    row("watch join refused for 5 s", "join_watch_queue", R"({"message":"wait5sec"})", {"sigJoinWatchQueue(false,操作频繁，5s后重新打开直播间！,0)"});
    // An unknown word is put in front of "php error？". The next rows show that the number 7 is
    // turned into text on this path, and that a body without a word leaves the bare suffix.
    row("watch join other", "join_watch_queue", R"({"message":"busy"})", {"sigJoinWatchQueue(false,busyphp error？,0)"});
    row("watch join number", "join_watch_queue", R"({"message":7})", {"sigJoinWatchQueue(false,7php error？,0)"});
    row("watch join not json", "join_watch_queue", "x", {"sigJoinWatchQueue(false,php error？,0)"});
    row("watch logout success", "logout_watch_queue", R"({"message":"success"})", {"sigLogoutWatchQueue(true,success,0)"});
    row("watch logout fail", "logout_watch_queue", R"({"message":"logoutWatchQueueFail"})", {"sigLogoutWatchQueue(false,退出队列失败！,0)"});
    row("watch logout other", "logout_watch_queue", R"({"message":"x"})", {"sigLogoutWatchQueue(false,xphp error？,0)"});
    row("watch logout missing", "logout_watch_queue", "{}", {"sigLogoutWatchQueue(false,php error？,0)"});
}

// recordReply returns the signals that one body caused, and QTEST compares that list with the
// row's "expected" column. A surplus signal fails the row just as a missing one does.
void tst_RepliesRoom::handlers()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, body);
    QTEST(recordReply(type, body), "expected");
}

void tst_RepliesRoom::roomRecordOfAReplyThatDoesNotParse()
{
    const JsonParse& json = JsonParse::instance();
    RoomInfo room;
    // The return value is true although the text is no JSON, and the record keeps its defaults. A
    // true from parseRoomInfo is therefore no proof of a room. The handler rows expect a failure
    // for such a body, so that decision is not made by this return value.
    QVERIFY(json.parseRoomInfo("not json", room));
    QCOMPARE(roomFields(room).join('/'), emptyRoom());
}

void tst_RepliesRoom::logLines()
{
    BusinessLogicManager manager;
    // The replies go straight into the manager, without a server, so the log is compared for known
    // bodies. The key in this one has a value that is easy to search for.
    manager.on_comming_msg("get_message",
                           R"({"message":"success","chinese_message":"推流地址","data":{"push_address":{"url":"rtmp://h/live/s","key":"?txSecret=pushkey42"}}})");
    manager.on_comming_msg("ask_action", R"({"f":"6"})");
    manager.on_comming_msg("get_room_info", R"({"id":"8"})");
    // The lines have to reach the files before logText reads them, or the checks below would look
    // at an incomplete log.
    flushLogFiles();
    const QString log = ClientTestEnv::logText();
    QVERIFY(log.contains("get_message : msg = 推流地址"));
    QVERIFY(!log.contains("pushkey42"));
    QVERIFY(log.contains("ask_action(result) : get agree mic result success"));
    // indexOf gives -1 for a text that isn't found, which would also be smaller than a real
    // position. The contains check one line earlier rules that out for the first text, and a
    // missing second text makes the comparison false.
    QVERIFY(log.indexOf("ask_action(result)") < log.indexOf("ask_action : msg = 您已被禁言"));
    QVERIFY(log.contains("get_room_info : end"));
    QVERIFY(!log.contains("get_room_info : msg"));
}

void tst_RepliesRoom::dateToken_data()
{
    QTest::addColumn<QString>("word"); // empty: the default word
    QTest::addColumn<QString>("token");
    // The token belongs to 5 March 2024, the date set in the test. The same value stands in the
    // "room record" row of builders_data, so a change to the default word or to the way the token
    // is made touches both places.
    QTest::newRow("default word") << "" << "ad9e791d3e07db40b551b1489d5cf453";
    QTest::newRow("configured word") << QStringLiteral("秘密word") << "8b2eee0d0acac3bea4c28c7b8d6247e6";
}

void tst_RepliesRoom::dateToken()
{
    QFETCH(QString, word);
    // With an empty word the key is left unwritten, which is the state cleanup restores and the
    // one in which the default applies. The settings object ends with this block, so its value is
    // stored before a token is asked for.
    if (!word.isEmpty()) {
        QSettings settings(m_env->dir() + "/config.ini", QSettings::IniFormat);
        settings.setValue("Service/DateTokenWord", word);
    }
    Requests::setDateSource([] { return QDate(2024, 3, 5); });
    // The call without an argument takes its date from the source set above, and the one with an
    // explicit date must agree with it.
    QTEST(Requests::dateToken(), "token");
    QTEST(Requests::dateToken(QDate(2024, 3, 5)), "token");
    QFETCH(QString, token);
    // Both requests carry the same token under different names: "token" at the end of the room
    // address, "access_token" between other parameters in the address of the similar issues.
    QVERIFY(Requests::getRoomInfo("88").url.endsWith("/kbtv/get_room_info.php?id=88&token=" + token));
    QVERIFY(Requests::getSimilarIssues(5, 1).url.contains("&access_token=" + token + "&"));
    // Another day, another token.
    QVERIFY(Requests::dateToken(QDate(2024, 3, 6)) != token);
}

void tst_RepliesRoom::builders_data()
{
    addBuilderColumns(); // "B" stands for the host

    // The requests are built right here, while the table is filled, and not when a row runs. The
    // user id has to be set first, because closeMic writes it into its body as student_uid=10001.
    currentUserId = QStringLiteral("10001");
    using R = Requests::Room;
    const QString action = "B/kbtv/homework_action.php";
    // Covers the rows that post to the one action address, where "method" in the body tells the
    // calls apart. Requests with another address are added by hand further down.
    auto post = [&](const char* name, const NetMessage& m, const char* type, const QByteArray& body) {
        QTest::newRow(name) << m << type << "post" << action << body;
    };
    // A space becomes %20 and an ampersand %26. Left as it is, the "&" in "L&1" would end
    // lesson_id after "L" and start a new parameter.
    post("join tutor", Requests::joinMicQueueTutor("ch 1", "L&1"), "join_mic_queue",
         "method=joinMicQueue&channel=ch%201&client_type=client&video_type=video&mic_type=1&lesson_id=L%261");
    // The second argument picks the kind of call: "2" gives video_type=video and "3" gives audio.
    // Homework joins name the question by ask_id and send neither mic_type nor lesson_id.
    post("join homework video", Requests::joinMicQueueHomework("ch", "2", "55"), "join_mic_queue",
         "method=joinMicQueue&channel=ch&client_type=client&video_type=video&ask_id=55");
    post("join homework voice", Requests::joinMicQueueHomework("ch", "3", "55"), "join_mic_queue",
         "method=joinMicQueue&channel=ch&client_type=client&video_type=audio&ask_id=55");
    // The tutor room differs from homework help by the added mic_type=1. The same rule holds for
    // the other calls below that take a Room.
    post("mic queue tutor", Requests::getMicQueue(R::Tutor, "ch"), "get_mic_queue", "method=getMicQueue&channel=ch&mic_type=1");
    post("mic queue homework", Requests::getMicQueue(R::HomeworkHelp, "ch"), "get_mic_queue", "method=getMicQueue&channel=ch");
    // The body is identical to that of getMicQueue. Just the message type differs, and it is what
    // leads the reply to the other handler and signal.
    post("is mic queue tutor", Requests::isMicQueue(R::Tutor, "ch"), "is_mic_queue", "method=getMicQueue&channel=ch&mic_type=1");
    post("is mic queue homework", Requests::isMicQueue(R::HomeworkHelp, "ch"), "is_mic_queue", "method=getMicQueue&channel=ch");
    post("watch queue tutor", Requests::getWatchQueue(R::Tutor, "ch"), "get_watch_queue", "method=getWatchQueue&channel=ch&mic_type=1");
    post("watch queue homework", Requests::getWatchQueue(R::HomeworkHelp, "ch"), "get_watch_queue", "method=getWatchQueue&channel=ch");
    post("close tutor", Requests::closeMic(R::Tutor, "ch"), "close_mic", "method=closeMic&channel=ch&student_uid=10001&mic_type=1");
    post("close homework", Requests::closeMic(R::HomeworkHelp, "ch"), "close_mic", "method=closeMic&channel=ch&student_uid=10001");
    post("unreg tutor", Requests::unregMic(R::Tutor, "ch"), "unreg_mic", "method=unRegMic&channel=ch&mic_type=1");
    post("unreg homework", Requests::unregMic(R::HomeworkHelp, "ch"), "unreg_mic", "method=unRegMic&channel=ch");
    post("push address", Requests::getMessage("ch"), "get_message", "method=getMessage&channel=ch");
    post("join listeners", Requests::joinWatchQueue("ch"), "join_watch_queue", "method=joinWatchQueue&channel=ch&client_type=client&mic_type=1");
    post("leave listeners", Requests::logoutWatchQueue("ch"), "logout_watch_queue", "method=logoutWatchQueue&channel=ch");
    // The chat text is encoded exactly once: "%" becomes "%25", never "%2525".
    QTest::newRow("chat") << Requests::askAction("c&1", "你好 a+b&c=50%") << "ask_action" << "post" << "B/kbtv/ask_action.php"
                          << QByteArray("channel=c%261&message=%E4%BD%A0%E5%A5%BD+a%2Bb%26c%3D50%25&client_type=client");
    // getRoomInfo puts the day's token into the address while it builds the request, so the date
    // must be fixed before this call. Clearing it afterwards doesn't alter the row, which already
    // holds the finished address.
    Requests::setDateSource([] { return QDate(2024, 3, 5); });
    QTest::newRow("room record") << Requests::getRoomInfo("8 8") << "get_room_info" << "get"
                                 << "B/kbtv/get_room_info.php?id=8%208&token=ad9e791d3e07db40b551b1489d5cf453" << QByteArray();
    Requests::setDateSource({});
}

void tst_RepliesRoom::builders()
{
    compareBuiltRequest(m_server->baseUrl());
}

// One conversation with the service in which the steps depend on each other: what an earlier call
// joined or left decides the answer to a later one. Moving a line changes the expected texts.
void tst_RepliesRoom::againstDemoService()
{
    Bridge bridge;
    // The recorder is declared after the bridge and so is destroyed before it, while the manager
    // it was given still exists.
    ReplyRecorder rec(bridge.businessLogicManager());
    auto send = [&](const NetMessage& msg) { return sendAndWait(bridge.businessLogicManager(), rec, msg); };
    using R = Requests::Room;

    // Before the login the service reports the session as lost.
    for (const QNetworkCookie& c : NetworkCookie::instance()->allCookies())
        NetworkCookie::instance()->deleteCookie(c);
    QCOMPARE(send(Requests::closeMic(R::Tutor, "ch")), QStringLiteral("sigReLogin()"));
    QCOMPARE(send(Requests::askAction("ch", "hi")), QStringLiteral("sigReLogin()"));

    // The login runs over a second bridge, so its signals don't mix with those recorded for the
    // first. The session still reaches the first one, because the cookies are kept in the shared
    // NetworkCookie instance that was emptied above.
    Bridge login;
    // The spy has to exist before the request goes out, since it counts only signals raised after
    // its creation. wait then runs the event loop for at most five seconds.
    QSignalSpy loggedIn(login.businessLogicManager(), &BusinessLogicManager::sigLoginVerification);
    NetMessage msg;
    msg.type = "login";
    msg.method = "get";
    msg.url = m_server->baseUrl() + "/api/login.php?username=demo&userpwd=" + demoCredential("demo123") + "&type=json&actor=stu";
    login.businessLogicManager()->netRequest(msg);
    QVERIFY(loggedIn.wait(5000));
    // The id is set by hand to that of the demo user. closeMic below sends it as student_uid.
    currentUserId = QStringLiteral("10001");

    // Today's token opens the room record; a stale one gets "null".
    QVERIFY(send(Requests::getRoomInfo("801")).startsWith("sigGetRoomInfo(true,,801/"));
    Requests::setDateSource([] { return QDate(2001, 1, 1); });
    QVERIFY(send(Requests::getRoomInfo("801")).startsWith("sigGetRoomInfo(false,获取直播房间信息为空！,"));
    Requests::setDateSource({});

    // The first call enters the user in the queue and the second meets that entry, hence the same
    // request with two answers.
    QCOMPARE(send(Requests::joinMicQueueTutor("ch", "L1")), QStringLiteral("sigJoinMicQueue(true,申请连麦成功,0)"));
    QCOMPARE(send(Requests::joinMicQueueTutor("ch", "L1")), QStringLiteral("sigJoinMicQueue(false,wasRegistered,0)"));
    // Entries are separated by "|", so the bar in front of the id also says that at least one
    // other entry stands before the user.
    QVERIFY(send(Requests::isMicQueue(R::Tutor, "ch")).contains("|10001/林小雨/"));
    QCOMPARE(send(Requests::closeMic(R::Tutor, "ch")), QStringLiteral("sigCloseMic(true,操作成功[close_mic],0)"));
    // This test joined the tutor queue and never the homework one, and the service answers this
    // call with a failure.
    QCOMPARE(send(Requests::unregMic(R::HomeworkHelp, "ch")), QStringLiteral("sigUnRegMic(false,操作失败[unreg_mic],0)"));

    const QString push = send(Requests::getMessage("ch"));
    // Only the beginning is compared, up to "txTime=", because the value behind it is not fixed
    // here.
    QVERIFY(push.startsWith("sigGetMessage(true,获取成功,rtmp://127.0.0.1/live/ch_10001?txSecret=demo10001&txTime="));
    flushLogFiles();
    // The first check makes sure that the reply was logged at all; without it the absence of the
    // key on the next line would prove nothing.
    QVERIFY(ClientTestEnv::logText().contains("get_message : net_reply_source_data"));
    QVERIFY(!ClientTestEnv::logText().contains("txSecret=demo10001"));

    QCOMPARE(send(Requests::joinWatchQueue("ch")), QStringLiteral("sigJoinWatchQueue(true,success,0)"));
    QCOMPARE(send(Requests::joinWatchQueue("ch")), QStringLiteral("sigJoinWatchQueue(true,已在旁听列表，请勿重复加入！,0)"));
    // The join sent client_type=client, yet the entry lists the user as "pc".
    QVERIFY(send(Requests::getWatchQueue(R::HomeworkHelp, "ch")).contains("10001/林小雨/pc/0"));
    QCOMPARE(send(Requests::logoutWatchQueue("ch")), QStringLiteral("sigLogoutWatchQueue(true,success,0)"));
    QCOMPARE(send(Requests::logoutWatchQueue("ch")), QStringLiteral("sigLogoutWatchQueue(false,退出队列失败！,0)"));

    // A chat line with "+", "&", "%" and CJK arrives as typed.
    const QString line = QStringLiteral("老师好 a+b&c=50%");
    QCOMPARE(send(Requests::askAction("ch", line)), QStringLiteral("sigAskAction(true,,0)"));
    // The server's decoded form value is compared with the typed line. Text encoded twice would
    // still show percent signs here, and text not encoded would be cut at the "&".
    QCOMPARE(m_server->requestsTo("/kbtv/ask_action.php").last().formValue("message"), line);
    QCOMPARE(send(Requests::askAction("ch", " ")), QStringLiteral("sigAskAction(false,内容为空,0)"));
}

// Runs the tests on a QCoreApplication: no display is needed, but there is an event loop for the
// network and the waits. The moc file is included because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_RepliesRoom)
#include "tst_replies_room.moc"
