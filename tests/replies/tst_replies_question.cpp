// Replies and requests of the question flow: free help kinds, subjects,
// submission check, submissions, the last open question, its detail, the
// conversion to text, listening in and withdrawal.

#include <QSignalSpy>
#include <QTest>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/JsonParse.h"
#include "BusinessLogicLayer/Requests.h"
#include "ClientTestEnv.h"
#include "DemoService.h"
#include "ReplyRecorder.h"
#include "StandinHttpServer.h"
#include "Utils/Session.h"

using namespace standin;
using namespace replies;

namespace {

// Checks the question flow from both ends: which signal a reply body turns into, and which request
// each builder produces. Canned bodies go through recordReply() and are compared as text, and the
// record below serves as the shared question inside several of them. The last open question has
// its own matrix, since its outcome depends on state and total together. The final test runs the
// flow against the demo service, where one pending question is read, listened to, converted and
// withdrawn in that order. The builders read the global currentUserName, so it is set before the
// requests that carry it.
const QByteArray kQuestion =
    R"({"grade":"9","course":2,"start_time":"1700000000","estimation_time":6,"live_room":"true","similar":"false",)"
    R"("similar_course":"true","status":"2","ask_id":"4001x","title":"题","peak_period":"true","invite":"false",)"
    R"("invite_time":0,"is_invite_alert":"false","start_name":"s","stream":"st","room_id":88})";
// The fields of kQuestion in the same order, as submitFields() gives them joined by slashes. The
// ask_id "4001x" reads as 4001, so only the leading digits count. Change both constants together.
const QString kQuestionFields = QStringLiteral("9/2/1700000000/6/true/false/true/2/4001/题/true/false/0/false/s/st/88");

// The text of a default-constructed record, expected wherever a reply must not deliver a question.
// Deriving it from the type keeps the rows right if a default changes.
QString none()
{
    return submitFields(SubmitQuestionInf()).join('/');
}

// head has to be a JSON object that is still open, without its closing brace; the question and the
// brace are added here. It must already hold a member, because the added text starts with a comma.
QByteArray withData(const char* head)
{
    return QByteArray(head) + R"(,"data":)" + kQuestion + "}";
}

} // namespace

// One data table covers the reply handlers and one the builders, each with a short function that
// compares the current row. The matrix and codes() cover rules that are easier to read as
// combinations and as lists.
class tst_RepliesQuestion : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void handlers_data();
    void handlers();
    void lastQuestionMatrix_data();
    void lastQuestionMatrix();
    void builders_data();
    void builders();
    void codes();
    void againstDemoService();

private:
    // Set by startDemoService() in initTestCase(). builders() needs its base URL and
    // againstDemoService() its log of received requests.
    StandinHttpServer* m_server = nullptr;
    ClientTestEnv* m_env = nullptr;
};

void tst_RepliesQuestion::initTestCase()
{
    QVERIFY(startDemoService(this, m_server, m_env));
}

// The handlers differ in whether a code may be a number, which codes they know and whether a
// failure keeps its data, so a rule seen for one type must not be carried over to another.
void tst_RepliesQuestion::handlers_data()
{
    addHandlerColumns();
    const auto row = addHandlerRow;

    // show_user_first
    row("first 0", "show_user_first", R"({"state":"0","message":"m","data":{"text":"true","audio":"True","video":"true"}})",
        {"sigShowUserFirst(true,m,true,false,true,0)"});
    // Here the number 0 is as good as the string "0". The flags are stricter: the boolean true
    // counts as false, and so does "True" in the row above, because only the string "true"
    // switches a flag on.
    row("first number 0", "show_user_first", R"({"state":0,"message":"m","data":{"text":true}})", {"sigShowUserFirst(true,m,false,false,false,0)"});
    // State 100001 is swallowed without a signal, unlike 100003 in the next row, which reports a
    // failure with the plain message.
    row("first 100001", "show_user_first", R"({"state":"100001","message":"m"})", {});
    row("first 100003", "show_user_first", R"({"state":"100003","message":"m"})", {"sigShowUserFirst(false,m,false,false,false,0)"});
    // An unknown state adds " php error!" to the message. With no message at all the text is just
    // that suffix, leading space included, as the next two rows expect.
    row("first 5", "show_user_first", R"({"state":"5","message":"m"})", {"sigShowUserFirst(false,m php error!,false,false,false,0)"});
    row("first missing", "show_user_first", "{}", {"sigShowUserFirst(false, php error!,false,false,false,0)"});
    row("first not json", "show_user_first", "x", {"sigShowUserFirst(false, php error!,false,false,false,0)"});

    // get_ask_index
    const QByteArray subjects = R"(,"message":"m","data_list":{"working_hours":"8-22","notice":"n","courses":[{"num":"1","subject":"数学","img":"i","listen":"3","submit":"true","even_wheat":"0"},{"num":2}]}})";
    // The second course has the number 2 as its num, which reads as blank because text is expected
    // there. The entry itself stays in the list with all six fields empty.
    row("subjects 0", "get_ask_index", R"({"state":"0")" + subjects, {"sigGetSubjectList(true,m,8-22,n,[1/数学/i/3/true/0|/////],0)"});
    // A failure still delivers the courses but leaves out the working hours and the notice.
    row("subjects 1 still lists", "get_ask_index", R"({"state":"1")" + subjects, {"sigGetSubjectList(false,m,,,[1/数学/i/3/true/0|/////],0)"});
    // Only the string "0" means success for this type, so the number 0 behaves like the failure
    // above.
    row("subjects number 0", "get_ask_index", R"({"state":0)" + subjects, {"sigGetSubjectList(false,m,,,[1/数学/i/3/true/0|/////],0)"});
    // An object where the array of courses belongs gives an empty list, and a numeric
    // working_hours gives a blank. Neither turns the success into a failure.
    row("subjects not an array", "get_ask_index", R"({"state":"0","message":"m","data_list":{"working_hours":9,"courses":{}}})",
        {"sigGetSubjectList(true,m,,,[],0)"});
    row("subjects missing", "get_ask_index", R"({"state":"0"})", {"sigGetSubjectList(true,,,,[],0)"});
    row("subjects not json", "get_ask_index", "x", {"sigGetSubjectList(false,,,,[],0)"});

    // get_submit_verify
    for (const char* s : {"0", "100006", "100008"})
        QTest::addRow("verify %s", s) << "get_submit_verify" << QStringLiteral(R"({"state":"%1","message":"m"})").arg(s).toUtf8()
                                      << QStringList{QStringLiteral("sigVerifySubmit(true,m,%1,0)").arg(s)};
    // These two are known refusals: the flag is false but the code is passed on, so the receiver
    // can tell them apart. The accepted codes above, 100006 and 100008 among them, keep theirs
    // too.
    for (const char* s : {"100001", "100007"})
        QTest::addRow("verify %s", s) << "get_submit_verify" << QStringLiteral(R"({"state":"%1","message":"m"})").arg(s).toUtf8()
                                      << QStringList{QStringLiteral("sigVerifySubmit(false,m,%1,0)").arg(s)};
    // Other codes give a failure with the message and a blank code.
    for (const char* s : {"100002", "100009", "100011"})
        QTest::addRow("verify %s", s) << "get_submit_verify" << QStringLiteral(R"({"state":"%1","message":"m"})").arg(s).toUtf8()
                                      << QStringList{"sigVerifySubmit(false,m,,0)"};
    // A numeric 0 does not match the string "0" and ends up with the unknown codes.
    row("verify number 0", "get_submit_verify", R"({"state":0,"message":"m"})", {"sigVerifySubmit(false,m,,0)"});
    row("verify not json", "get_submit_verify", "x", {"sigVerifySubmit(false,,,0)"});

    // user_text_submit, user_video_submit
    for (const char* type : {"user_text_submit", "user_video_submit"}) {
        // The name and the body use the same type string, so both submissions run through the same
        // cases and their rows stay distinct.
        QTest::addRow("%s 0", type) << type << withData(R"({"state":"0","message":"提交成功")")
                                    << QStringList{"sigSubmitQuestion(true,提交成功," + kQuestionFields + ",0)"};
        // For state 100004 only the id is taken from the data. The reply also has the title "t",
        // but the expected record holds just ask_id 123 and defaults elsewhere.
        SubmitQuestionInf held;
        held.ask_id = 123;
        QTest::addRow("%s 100004", type) << type << QByteArray(R"({"state":"100004","message":"重复","data":{"id":"123","title":"t"}})")
                                         << QStringList{"sigSubmitQuestion(false,重复," + submitFields(held).join('/') + ",0)"};
        // These codes are known to both submissions and pass the message on unchanged, with an
        // empty question.
        for (const char* s : {"100001", "100003", "100005", "100010"})
            QTest::addRow("%s %s", type, s) << type << QStringLiteral(R"({"state":"%1","message":"m"})").arg(s).toUtf8()
                                            << QStringList{"sigSubmitQuestion(false,m," + none() + ",0)"};
        QTest::addRow("%s not json", type) << type << QByteArray("x") << QStringList{"sigSubmitQuestion(false,php error?," + none() + ",0)"};
    }
    // From here the two submissions part. 100002 is known to the text handler but gets the "php
    // error?" suffix from the video handler; with 100007 it is the other way round. The lists of
    // codes must therefore stay separate.
    row("text 100002", "user_text_submit", R"({"state":"100002","message":"m"})", {"sigSubmitQuestion(false,m," + none() + ",0)"});
    row("text 100007", "user_text_submit", R"({"state":"100007","message":"m"})", {"sigSubmitQuestion(false,mphp error?," + none() + ",0)"});
    row("video 100007", "user_video_submit", R"({"state":"100007","message":"m"})", {"sigSubmitQuestion(false,m," + none() + ",0)"});
    row("video 100008", "user_video_submit", R"({"state":"100008","message":"m"})", {"sigSubmitQuestion(false,m," + none() + ",0)"});
    row("video 100002", "user_video_submit", R"({"state":"100002","message":"m"})", {"sigSubmitQuestion(false,mphp error?," + none() + ",0)"});

    // my_ask_answer
    row("view 0", "my_ask_answer",
        R"({"status":"0","msg":"获取成功","question_detail":{"id":12,"ask_title":"t","ask_content":"c","ask_time":"170","class":"初三","subject":"数学","ask_pic":"p"}})",
        {"sigViewQuestion(true,获取成功,12/t/c/170/初三/数学/p,0)"});
    // An empty id turns a status of 0 into a failure, with 100004 in the place of the message. The
    // title that came along is still delivered.
    row("view 0 without id", "my_ask_answer", R"({"status":0,"msg":"m","question_detail":{"id":"","ask_title":"t"}})",
        {"sigViewQuestion(false,100004,/t/////,0)"});
    // Status 1 together with exactly this message emits nothing. With another message, as in the
    // next row, it is a failure that drops the detail.
    row("view 1 获取成功", "my_ask_answer", R"({"status":1,"msg":"获取成功"})", {});
    row("view 1 other", "my_ask_answer", R"({"status":"1","msg":"没有权限","question_detail":{"id":"3"}})", {"sigViewQuestion(false,没有权限,//////,0)"});
    row("view missing", "my_ask_answer", R"({"msg":"m"})", {"sigViewQuestion(false,m,//////,0)"});
    row("view not json", "my_ask_answer", "x", {"sigViewQuestion(false,,//////,0)"});

    // video_update_text
    row("text 0/1", "video_update_text", R"({"state":"0","message":"m","total":"1"})", {"sigTransformToText(true,m,0)"});
    // total may be a number or a string, and both 0 and 1 count as converted. A total of 2 in the
    // next row gives no signal.
    row("text 0/0", "video_update_text", R"({"state":"0","message":"m","total":0})", {"sigTransformToText(true,m,0)"});
    row("text 0/2", "video_update_text", R"({"state":"0","message":"m","total":"2"})", {});
    for (const char* s : {"100001", "100003", "100004"})
        QTest::addRow("to text %s", s) << "video_update_text" << QStringLiteral(R"({"state":"%1","message":"m"})").arg(s).toUtf8()
                                       << QStringList{"sigTransformToText(false,m,0)"};
    // 100002 is not among the codes known here, so the suffix is added to its message.
    row("text 100002", "video_update_text", R"({"state":"100002","message":"m"})", {"sigTransformToText(false,mphp error?,0)"});
    row("text not json", "video_update_text", "x", {"sigTransformToText(false,php error?,0)"});

    // listen
    row("listen 0/1", "listen", R"({"state":"0","message":"m","total":"1","data":{"stream":"s8","id":8801}})", {"sigListen(true,0,m,s8,8801,0)"});
    // A total of 0 is a failure even though state is "0", and the stream in the reply is withheld.
    // With a total of 3 nothing is emitted.
    row("listen 0/0", "listen", R"({"state":"0","message":"m","total":"0","data":{"stream":"s8"}})", {"sigListen(false,0,m,,,0)"});
    row("listen 0/3", "listen", R"({"state":"0","message":"m","total":"3"})", {});
    // Known refusals keep their code and message but never hand over the stream, although each of
    // these bodies contains one.
    for (const char* s : {"100001", "100003", "100004", "100005"})
        QTest::addRow("listen %s", s) << "listen" << QStringLiteral(R"({"state":"%1","message":"m","data":{"stream":"s"}})").arg(s).toUtf8()
                                      << QStringList{QStringLiteral("sigListen(false,%1,m,,,0)").arg(s)};
    // An unknown state loses its code, and its suffix ends in a full-width exclamation mark,
    // unlike the suffixes of the other types. The texts are compared exactly.
    row("listen 100002", "listen", R"({"state":"100002","message":"m"})", {"sigListen(false,,mphp error！,,,0)"});
    row("listen not json", "listen", "x", {"sigListen(false,,php error！,,,0)"});

    // delete_ask
    row("delete 0", "delete_ask", R"({"state":"0","message":"删除成功"})", {"sigDeleteQuestion(true,0,删除成功,0)"});
    for (const char* s : {"100001", "100003", "100004"})
        QTest::addRow("delete %s", s) << "delete_ask" << QStringLiteral(R"({"state":"%1","message":"m"})").arg(s).toUtf8()
                                      << QStringList{QStringLiteral("sigDeleteQuestion(false,%1,m,0)").arg(s)};
    // The number 0 is not taken as success here: the code goes blank and the suffix is added, so a
    // deletion is confirmed only by the string "0".
    row("delete number 0", "delete_ask", R"({"state":0,"message":"m"})", {"sigDeleteQuestion(false,,mphp error?,0)"});
    row("delete not json", "delete_ask", "x", {"sigDeleteQuestion(false,,php error?,0)"});
}

void tst_RepliesQuestion::handlers()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, body);
    QTEST(recordReply(type, body), "expected");
}

// state and total hold JSON source text, quotes included, so "0" as a string and 0 as a number are
// separate cases.
void tst_RepliesQuestion::lastQuestionMatrix_data()
{
    QTest::addColumn<QByteArray>("state"); // JSON values as written in the reply; empty: missing
    QTest::addColumn<QByteArray>("total");
    QTest::addColumn<QString>("expected"); // empty: no signal
    const QString found = "sigSubmitQuestion(true,m," + kQuestionFields + ",0)";
    const QString nothingOpen = "sigSubmitQuestion(false,m," + none() + ",0)";
    struct Row {
        const char* state;
        const char* total;
        QString expected;
    };
    // State 0 with a total of 1 delivers the question, and with a total of 0 it reports that none
    // is open; both values may be strings or numbers. A total of 2, null or nothing at all stays
    // silent, as does state 100001 whatever its total. State 100002 or a missing state reports no
    // question, even with a total of 1 and a full record in the body.
    const Row rows[] = {
        {R"("0")", R"("1")", found},         {R"("0")", "1", found},            {"0", R"("1")", found},
        {R"("0")", R"("0")", nothingOpen},   {R"("0")", "0", nothingOpen},      {R"("0")", R"("2")", QString()},
        {R"("0")", "", QString()},           {R"("100001")", R"("1")", QString()}, {R"("100001")", R"("0")", QString()},
        {R"("100002")", R"("1")", nothingOpen}, {"", R"("1")", nothingOpen},    {R"("0")", "null", QString()},
    };
    for (const Row& r : rows)
        QTest::addRow("state %s total %s", r.state, r.total) << QByteArray(r.state) << QByteArray(r.total) << r.expected;
}

void tst_RepliesQuestion::lastQuestionMatrix()
{
    QFETCH(QByteArray, state);
    QFETCH(QByteArray, total);
    QFETCH(QString, expected);
    // The record is in every body, so a result without a question comes from state and total and
    // not from absent data.
    QByteArray body = R"({"message":"m","data":)" + kQuestion;
    // An empty column leaves the key out altogether, which is a different case from sending null.
    if (!state.isEmpty())
        body += R"(,"state":)" + state;
    if (!total.isEmpty())
        body += R"(,"total":)" + total;
    body += "}";
    // An empty expectation stands for no signal, so it has to become an empty list and not a list
    // with one empty string.
    QCOMPARE(recordReply("get_user_last_question", body), expected.isEmpty() ? QStringList() : QStringList{expected});
}

void tst_RepliesQuestion::builders_data()
{
    addBuilderColumns(); // "B" stands for the host

    // The request for the last question carries this global as user_name, and the rows build their
    // requests at once, so it must be set first.
    currentUserName = QStringLiteral("demo");
    // For the gets, the method and the empty body are filled in here. Among these rows the kind of
    // help picks the status: 文字辅导 gives 1, 视频辅导 2, 语音辅导 3 and anything else 0. Only 2 and 3 send
    // the stage and the subject, while 1 and 0 leave them out.
    auto get = [](const char* name, const NetMessage& m, const char* type, const QString& url) {
        QTest::newRow(name) << m << type << "get" << url << QByteArray();
    };
    get("show_user_first", Requests::showUserFirst(), "show_user_first", "B/api/ask_index.php?get_type=show_user_first");
    get("ask index text", Requests::getAskIndex("文字辅导", "初二"), "get_ask_index", "B/api/ask_index.php?get_type=get_text_courses&grade=8");
    get("ask index voice", Requests::getAskIndex("语音辅导", "高三"), "get_ask_index", "B/api/ask_index.php?get_type=get_video_courses&grade=12");
    get("verify text", Requests::getSubmitVerify("文字辅导", "初中", "数学"), "get_submit_verify",
        "B/api/user_submit_verify.php?status=1");
    get("verify video", Requests::getSubmitVerify("视频辅导", "小学", "英语"), "get_submit_verify",
        "B/api/user_submit_verify.php?status=2&stage=%E5%B0%8F%E5%AD%A6&subject=%E8%8B%B1%E8%AF%AD&submit=submit");
    get("verify voice", Requests::getSubmitVerify("语音辅导", "高中", "物理"), "get_submit_verify",
        "B/api/user_submit_verify.php?status=3&stage=%E9%AB%98%E4%B8%AD&subject=%E7%89%A9%E7%90%86&submit=submit");
    get("verify other help", Requests::getSubmitVerify("其他", "高中", "物理"), "get_submit_verify",
        "B/api/user_submit_verify.php?status=0");
    // The body is compared byte for byte, so the order of the parameters counts too. 初三 becomes
    // grade 9 and 数学 course 2, and the "=" in the content is sent as %3D so that it does not split
    // the field.
    QTest::newRow("text submit") << Requests::userTextSubmit("初三", "数学", "a+b&c 题", "内容=1") << "user_text_submit" << "post"
                                 << "B/api/user_text_submit.php"
                                 << QByteArray("status=1&grade=9&course=2&title=a%2Bb%26c%20%E9%A2%98&content=%E5%86%85%E5%AE%B9%3D1&channel=client&submit=submit");
    // The client passes only the grade; the stage is derived from it. 初一 gives the stage 初中 and
    // grade 7, and 语音辅导 gives status 3.
    QTest::newRow("voice submit") << Requests::userVideoSubmit("语音辅导", "初一", "语文", "t", "c") << "user_video_submit" << "post"
                                  << "B/api/user_video_submit.php"
                                  << QByteArray("stage=%E5%88%9D%E4%B8%AD&status=3&grade=7&course=1&title=t&content=c&channel=client&submit=submit");
    // The same builder with 视频辅导 gives status 2; 高二 is grade 11 in the stage 高中, and 生物 is course
    // 9.
    QTest::newRow("video submit") << Requests::userVideoSubmit("视频辅导", "高二", "生物", "t", "c") << "user_video_submit" << "post"
                                  << "B/api/user_video_submit.php"
                                  << QByteArray("stage=%E9%AB%98%E4%B8%AD&status=2&grade=11&course=9&title=t&content=c&channel=client&submit=submit");
    get("view", Requests::myAskAnswer(4001), "my_ask_answer", "B/my_ask_answer.php?id=4001");
    get("to text", Requests::videoUpdateText(4001), "video_update_text", "B/api/user_question.php?type=video_update_text&ask_id=4001");
    get("listen", Requests::listen(4001, "9", "2"), "listen", "B/api/user_question.php?type=listen&ask_id=4001&grade=9&course=2");
    get("delete", Requests::deleteAsk(4001), "delete_ask", "B/api/user_question.php?type=delete_ask&ask_id=4001");
    get("last question", Requests::getUserLastQuestion(), "get_user_last_question",
        "B/api/user_question.php?type=get_user_last_question&user_name=demo");
}

// Compares the current row after the host has been taken into account; the "B" in the expected
// addresses stands for the base URL passed here.
void tst_RepliesQuestion::builders()
{
    compareBuiltRequest(m_server->baseUrl());
}

void tst_RepliesQuestion::codes()
{
    const QStringList grades{"一年级", "二年级", "三年级", "四年级", "五年级", "六年级",
                             "初一", "初二", "初三", "高一", "高二", "高三"};
    // A grade's code is its place in the list counted from 1. Index 6, 初一, gives "7" and is the
    // first of the stage 初中; index 9, 高一, gives "10" and starts 高中.
    for (int i = 0; i < grades.size(); ++i) {
        QCOMPARE(Requests::gradeCode(grades.at(i)), QString::number(i + 1));
        QCOMPARE(Requests::stageOf(grades.at(i)), QString(i < 6 ? "小学" : i < 9 ? "初中" : "高中"));
    }
    // The order of this list is the numbering itself, so 化学 is 7 and 物理 is 8. Moving an entry
    // would change the expected codes.
    const QStringList subjects{"语文", "数学", "英语", "政治", "历史", "地理", "化学", "物理", "生物"};
    for (int i = 0; i < subjects.size(); ++i)
        QCOMPARE(Requests::courseCode(subjects.at(i)), QString::number(i + 1));
    // Unknown names give an empty string and not a default code. QCOMPARE treats null and empty
    // strings as equal, so this does not tell the two apart.
    QCOMPARE(Requests::gradeCode("大一"), QString());
    QCOMPARE(Requests::courseCode("音乐"), QString());
    QCOMPARE(Requests::stageOf(""), QString());
}

void tst_RepliesQuestion::againstDemoService()
{
    Bridge bridge;
    // Attached before the first request so that no reply goes unrecorded.
    ReplyRecorder rec(bridge.businessLogicManager());
    auto send = [&](const NetMessage& msg) { return sendAndWait(bridge.businessLogicManager(), rec, msg); };
    // Set here as well, so the test does not depend on builders_data() having run before it.
    currentUserName = QStringLiteral("demo");

    QCOMPARE(send(Requests::showUserFirst()), QStringLiteral("sigShowUserFirst(true,,true,true,false,0)"));
    QVERIFY(send(Requests::getAskIndex("视频辅导", "初三")).startsWith("sigGetSubjectList(true,,每天 8:00-22:00,视频辅导高峰期请耐心等待,[1/语文/"));
    QCOMPARE(send(Requests::getSubmitVerify("视频辅导", "初中", "数学")), QStringLiteral("sigVerifySubmit(true,可以提问,0,0)"));

    // The pending question, its detail, listening in, the conversion and the withdrawal.
    SubmitQuestionInf pending;
    // Keeps the record of the latest sigSubmitQuestion, whether it reports success or failure.
    // Requests answered by other signals leave it alone, which is why pending.ask_id stays valid
    // through the steps up to the second deletion.
    connect(bridge.businessLogicManager(), &BusinessLogicManager::sigSubmitQuestion, this,
            [&](bool, QString, SubmitQuestionInf info, int) { pending = info; });
    QVERIFY(send(Requests::getUserLastQuestion()).startsWith("sigSubmitQuestion(true,,9/2/"));
    QCOMPARE(pending.title, QStringLiteral("二次函数的最值怎么求？"));
    QVERIFY(send(Requests::myAskAnswer(pending.ask_id)).startsWith(QStringLiteral("sigViewQuestion(true,获取成功,%1/二次函数").arg(pending.ask_id)));
    // grade and course come from the pending record, as they would in the client, and the reply
    // names the room's stream and its id.
    QCOMPARE(send(Requests::listen(pending.ask_id, pending.grade, pending.course)), QStringLiteral("sigListen(true,0,,homework_room_8801,8801,0)"));
    QCOMPARE(send(Requests::videoUpdateText(pending.ask_id)), QStringLiteral("sigTransformToText(true,已转为文字提问,0)"));
    // The withdrawal comes last because the steps before it need the question to exist. Repeating
    // it with the same id gives 100004, which shows that the first call really removed the
    // question.
    QCOMPARE(send(Requests::deleteAsk(pending.ask_id)), QStringLiteral("sigDeleteQuestion(true,0,删除成功,0)"));
    QCOMPARE(send(Requests::deleteAsk(pending.ask_id)), QStringLiteral("sigDeleteQuestion(false,100004,问题不存在,0)"));
    // With the question gone the reply is a failure with an empty record, even though its message
    // reads "success". This also resets pending to defaults.
    QCOMPARE(send(Requests::getUserLastQuestion()), "sigSubmitQuestion(false,success," + none() + ",0)");

    // A title with "+", "&" and CJK reaches the service as typed, and comes back in the record.
    const QString title = QStringLiteral("二次函数 x²+1&解");
    QVERIFY(send(Requests::userTextSubmit("初三", "数学", title, "a=b&c")).startsWith("sigSubmitQuestion(true,提交成功,9/2/"));
    // pending was emptied by the reply before, so the title can only come from the record returned
    // for this submission.
    QCOMPARE(pending.title, title);
    // Read from the request as the service received it: the "=" and "&" in the content must not
    // have split the form field.
    QCOMPARE(m_server->requestsTo("/api/user_text_submit.php").last().formValue("content"), QStringLiteral("a=b&c"));
    // A title of a single space is refused as empty.
    QVERIFY(send(Requests::userVideoSubmit("语音辅导", "初三", "数学", " ", "c")).startsWith("sigSubmitQuestion(false,标题不能为空,"));
}

// No GUI is needed, so a core application is enough to run the event loop for the network replies.
QTEST_GUILESS_MAIN(tst_RepliesQuestion)
#include "tst_replies_question.moc"
