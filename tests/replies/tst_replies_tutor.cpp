// Replies and requests of the full-time tutor pages: lesson pages, classroom
// entry, cancellation, lesson information, booking state and free booking.

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/JsonParse.h"
#include "BusinessLogicLayer/Requests.h"
#include "ClientTestEnv.h"
#include "DemoService.h"
#include "NetWorkLayer/NetworkCookie.h"
#include "ReplyRecorder.h"
#include "StandinHttpServer.h"
#include "Utils/Session.h"

using namespace standin;
using namespace replies;

namespace {

// A lesson as the recorder prints it, from the fields a row names.
QString lesson(const QMap<QString, QString>& f)
{
    // Four fields can be set; another key in the map is ignored and its field keeps the default. A
    // missing status becomes 0, so lesson({}) describes an untouched record, which
    // lessonRecordFields relies on.
    PersonalItemInf l;
    l.s_time = f.value("s_time");
    l.nick_name = f.value("nick_name");
    l.lessonid = f.value("lessonid");
    l.status = f.value("status", "0").toInt();
    return lessonFields(l).join('/');
}

} // namespace

// The handler rows fix how each reply type reads its status, since the types differ in accepting
// numbers, texts or both. lessonRecordFields tests the lesson parser by itself, the builder rows
// test finished requests, and againstDemoService plays a booking through from the lesson pages to
// the cancellation.
class tst_RepliesTutor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void handlers_data();
    void handlers();
    void lessonRecordFields();
    void builders_data();
    void builders();
    void againstDemoService();

private:
    // Set by startDemoService in initTestCase and null before that; the builders and the service
    // test use m_server unchecked.
    StandinHttpServer* m_server = nullptr;
    ClientTestEnv* m_env = nullptr;
};

void tst_RepliesTutor::initTestCase()
{
    QVERIFY(startDemoService(this, m_server, m_env));
}

void tst_RepliesTutor::handlers_data()
{
    addHandlerColumns();
    const auto row = addHandlerRow;
    // The lessons as the recorder should print them for the first row. That row also shows the
    // order of the numbers in the signal: page 2 of page_num 5 comes out as "5,2", the total
    // first, and the "msg" of a success is not passed on.
    const QString L1 = lesson({{"lessonid", "L1"}, {"nick_name", "王"}, {"status", "1"}});
    const QString L2 = lesson({{"lessonid", "L2"}, {"status", "2"}});
    const QString L3 = lesson({{"lessonid", "L3"}, {"status", "3"}});

    // personal
    row("personal 1", "personal",
        R"({"status":1,"msg":"m","page":2,"page_num":5,"data":[{"lessonid":"L1","nick_name":"王","status":1},{"lessonid":"L2","status":2},{"lessonid":"L3","status":3}]})",
        {"sigPersonal(true,,[" + L1 + "|" + L2 + "|" + L3 + "],5,2,0)"});
    // Status 1 is a success even without a usable list. Data that is missing, null or a single
    // object gives no lessons, and page numbers absent from the body are reported as 0.
    row("personal 1 data missing", "personal", R"({"status":1,"page":1,"page_num":1})", {"sigPersonal(true,,[],1,1,0)"});
    row("personal 1 data null", "personal", R"({"status":1,"data":null})", {"sigPersonal(true,,[],0,0,0)"});
    row("personal 1 data object", "personal", R"({"status":1,"data":{"lessonid":"L1"}})", {"sigPersonal(true,,[],0,0,0)"});
    // Status 0 passes on the server's text and drops the lesson that the body holds.
    row("personal 0", "personal", R"({"status":0,"msg":"没有课程","data":[{"lessonid":"L1"}]})", {"sigPersonal(false,没有课程,[],0,0,0)"});
    // A missing status is read as 0 and so ends as an ordinary refusal, not as an unknown status.
    // With "msg" missing too, the text is just empty.
    row("personal status missing", "personal", R"({"msg":"m"})", {"sigPersonal(false,m,[],0,0,0)"});
    row("personal status and msg missing", "personal", "{}", {"sigPersonal(false,,[],0,0,0)"});
    row("personal 3", "personal", R"({"status":3,"msg":"m"})", {"sigPersonal(false,net request 'personal' php error! status = 3,[],0,0,0)"});
    // The text "1" is not the number 1: it is read as -1 and ends in the error branch, as does a
    // body that isn't JSON. The text names the status that was read, so 3 and -1 can be told
    // apart.
    row("personal string 1", "personal", R"({"status":"1"})", {"sigPersonal(false,net request 'personal' php error! status = -1,[],0,0,0)"});
    row("personal not json", "personal", "<html>", {"sigPersonal(false,net request 'personal' php error! status = -1,[],0,0,0)"});

    // search_living_status
    row("search 100001", "search_living_status", R"({"status":100001})", {"sigSearchLiveStatus(false,参数错误！,0)"});
    row("search 100002", "search_living_status", R"({"status":100002})", {"sigSearchLiveStatus(false,预约课程已过期！,0)"});
    row("search 100003", "search_living_status", R"({"status":100003})", {"sigSearchLiveStatus(false,没有此老师！,0)"});
    // Of the listed codes this is the one that means true, and its text is empty. The replies hold
    // only a number, so the wording of the others comes from the client.
    row("search 100004", "search_living_status", R"({"status":100004})", {"sigSearchLiveStatus(true,,0)"});
    row("search 100005", "search_living_status", R"({"status":100005})", {"sigSearchLiveStatus(false,老师正在赶来！,0)"});
    row("search 100006", "search_living_status", R"({"status":100006})", {"sigSearchLiveStatus(false,没有直播间！,0)"});
    row("search 100007", "search_living_status", R"({"status":100007})", {"sigSearchLiveStatus(false,php error，请联系管理员！,0)"});
    // The right code as a text is not accepted. live_prep below has it the other way round, so the
    // two checks can't share one way of reading the status.
    row("search string 100004", "search_living_status", R"({"status":"100004"})", {"sigSearchLiveStatus(false,php error，请联系管理员！,0)"});
    row("search missing", "search_living_status", "{}", {"sigSearchLiveStatus(false,php error，请联系管理员！,0)"});
    row("search not json", "search_living_status", "x", {"sigSearchLiveStatus(false,php error，请联系管理员！,0)"});

    // live_prep: the status is a text
    row("cancel 202", "live_prep", R"({"status":"202","msg":"取消成功"})", {"sigCancelCourse(true,取消成功,0)"});
    // Here a number is what fails: 202 without quotes leaves the code empty, which shows as "()"
    // in the text.
    row("cancel number 202", "live_prep", R"({"status":202,"msg":"m"})", {"sigCancelCourse(false,php error，请联系管理员！ m(),0)"});
    // The known refusals print the server's text followed by the code in brackets, for example
    // "不能取消(104)". The code is put into both the body and the expected signal, so a new one needs
    // just an entry in this list.
    for (const char* code : {"102", "103", "104", "106", "107", "200", "201", "203"})
        QTest::addRow("cancel %s", code) << "live_prep" << QStringLiteral(R"({"status":"%1","msg":"不能取消"})").arg(code).toUtf8()
                                         << QStringList{QStringLiteral("sigCancelCourse(false,不能取消(%1),0)").arg(code)};
    // 105 lies between listed codes but isn't one of them, so it gets the general error text in
    // front. The codes are matched one by one and not as a range.
    row("cancel 105 unlisted", "live_prep", R"({"status":"105","msg":"m"})", {"sigCancelCourse(false,php error，请联系管理员！ m(105),0)"});
    // A lost session raises sigReLogin in place of sigCancelCourse, so a caller waiting for the
    // result of the cancellation must listen for both.
    row("cancel 110 lost session", "live_prep", R"({"status":"110","msg":"请登录"})", {"sigReLogin()"});
    row("cancel missing", "live_prep", R"({"msg":"m"})", {"sigCancelCourse(false,php error，请联系管理员！ m(),0)"});
    row("cancel not json", "live_prep", "", {"sigCancelCourse(false,php error，请联系管理员！ (),0)"});

    // add_class_info
    row("info 105", "add_class_info", R"({"status":105,"msg":"保存成功"})", {"sigAddClassInfo(true,保存成功(105),0)"});
    // The status is a number in this reply, and it stands behind the text in successes and
    // refusals alike.
    for (int code : {101, 102, 106, 130})
        QTest::addRow("info %d", code) << "add_class_info" << QStringLiteral(R"({"status":%1,"msg":"m"})").arg(code).toUtf8()
                                       << QStringList{QStringLiteral("sigAddClassInfo(false,m(%1),0)").arg(code)};
    row("info 7", "add_class_info", R"({"status":7,"msg":"m"})", {"sigAddClassInfo(false,php error，请联系管理员m(7),0)"});
    // A missing status gives 0, while a body that doesn't parse gives -1 in the next row. The
    // number in the text thus tells an incomplete reply from an unreadable one.
    row("info missing", "add_class_info", R"({"msg":"m"})", {"sigAddClassInfo(false,php error，请联系管理员m(0),0)"});
    row("info not json", "add_class_info", "x", {"sigAddClassInfo(false,php error，请联系管理员(-1),0)"});

    // check_appointment: number or text alike
    row("appointment 0", "check_appointment", R"({"status":0,"chinese_message":"有预约"})", {"sigCheckAppointment(true,0,有预约,0)"});
    // The status may be the number 0 or the text "0". It means that there is a booking, so true
    // comes together with the code 0.
    row("appointment text 0", "check_appointment", R"({"status":"0","chinese_message":"c"})", {"sigCheckAppointment(true,0,c,0)"});
    for (const char* code : {"1", "2", "4"})
        QTest::addRow("appointment %s", code) << "check_appointment" << QStringLiteral(R"({"status":"%1","chinese_message":"c"})").arg(code).toUtf8()
                                              << QStringList{QStringLiteral("sigCheckAppointment(false,%1,c,0)").arg(code)};
    row("appointment number 3", "check_appointment", R"({"status":3,"chinese_message":"c"})", {"sigCheckAppointment(false,3,c,0)"});
    // An unknown or missing status is reported as -1, not with its own value. The text is the
    // server's message, then the message type, then the error suffix, joined without spaces: "c"
    // gives "ccheck_appointmentphp error！".
    row("appointment 9", "check_appointment", R"({"status":"9","chinese_message":"c"})",
        {"sigCheckAppointment(false,-1,ccheck_appointmentphp error！,0)"});
    row("appointment missing", "check_appointment", R"({"chinese_message":"c"})",
        {"sigCheckAppointment(false,-1,ccheck_appointmentphp error！,0)"});
    row("appointment not json", "check_appointment", "x", {"sigCheckAppointment(false,-1,check_appointmentphp error！,0)"});

    // order_free
    row("order 1", "order_free", R"({"state":1,"message":"预约成功"})", {"sigOrderFree(true,预约成功,0)"});
    // The key is "state" here, not "status", and both the number 1 and the text "1" are a success.
    row("order text 1", "order_free", R"({"state":"1","message":"ok"})", {"sigOrderFree(true,ok,0)"});
    // "0" is a plain refusal and keeps the server's text unchanged. Another or a missing state
    // gets "php error！" appended.
    row("order 0", "order_free", R"({"state":"0","message":"已约满"})", {"sigOrderFree(false,已约满,0)"});
    row("order 2", "order_free", R"({"state":"2","message":"m"})", {"sigOrderFree(false,mphp error！,0)"});
    row("order missing", "order_free", R"({"message":"m"})", {"sigOrderFree(false,mphp error！,0)"});
    row("order not json", "order_free", "x", {"sigOrderFree(false,php error！,0)"});
}

void tst_RepliesTutor::handlers()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, body);
    // The row's type picks the handler, and the signals it raised are compared as a whole with the
    // "expected" column.
    QTEST(recordReply(type, body), "expected");
}

void tst_RepliesTutor::lessonRecordFields()
{
    const std::string text = R"({"data":[
        {"s_time":"1700000000","e_time":"1700003600","class_information":"预习","stage":"初中","subject":"数学",
         "user_name":"demo","nick_name":"王老师","teacher_id":"t01","picture":"http://p/1.png","lessonid":"L1",
         "roomid":"801","stream":"s1","status":2},
        {"nick_name":7,"status":"2"},
        {"status":2.9,"lessonid":true},
        "not an object"]})";
    // The list starts with one entry on purpose: four are expected afterwards, not five, so the
    // parser has to replace what the caller hands in and not append to it.
    std::vector<PersonalItemInf> items{PersonalItemInf()};
    QVERIFY(JsonParse::instance().parsePersonalItems(text, items));
    QCOMPARE(int(items.size()), 4);
    // Fixes the order in which lessonFields prints the thirteen fields. The status comes last and
    // is the one read as a number.
    QCOMPARE(lessonFields(items[0]).join('/'),
             QStringLiteral("1700000000/1700003600/预习/初中/数学/demo/王老师/t01/http://p/1.png/L1/801/s1/2"));
    // The conversion to text depends on the JSON type: the number 7 leaves the name empty, while
    // the boolean in the third lesson below becomes "true".
    QCOMPARE(items[1].nick_name, QString()); // a number is not a name
    QCOMPARE(items[1].status, -1);           // a text is not a status
    QCOMPARE(items[2].status, 2);            // a real is cut toward zero
    QCOMPARE(items[2].lessonid, QStringLiteral("true"));
    // An element that is no object still takes its place in the list, as a default lesson with
    // status 0. That differs from a status of the wrong type, which gives -1.
    QCOMPARE(lessonFields(items[3]).join('/'), lesson({}));

    // Text that can't be parsed returns false and also empties the list, so the four lessons from
    // the first call don't remain as if they were current.
    QVERIFY(!JsonParse::instance().parsePersonalItems("{", items));
    QVERIFY(items.empty());
}

void tst_RepliesTutor::builders_data()
{
    addBuilderColumns(); // "B" stands for the host

    // Has to be set before the rows are added, because checkAppointment reads the name while it
    // builds its address. The space, the "&" and the Chinese characters show that the name is
    // encoded.
    currentUserName = QStringLiteral("张 三&x");
    // 1700000000 is 2023-11-15 06:13 in the tests' time zone.
    QTest::newRow("personal") << Requests::personal(3) << "personal" << "get"
                              << "B/one_on_one/personal/api/index_app.php?page=3" << QByteArray();
    // The start time goes out as the seconds it came in. liveprep and addClassInfo below turn the
    // same value into a date text.
    QTest::newRow("search_living_status") << Requests::searchLivingStatus("t01", "1700000000") << "search_living_status" << "get"
                                          << "B/one_on_one/personal/api/search_living_status.php?teacher_id=t01&s_time=1700000000"
                                          << QByteArray();
    // 1700000000 is 22:13:20 UTC on 14 November, and eight hours later it is 06:13 on the 15th.
    // The seconds are dropped, and the space and colon are encoded as %20 and %3A. In another time
    // zone this row and the next would fail.
    QTest::newRow("live_prep") << Requests::liveprep("t 1", "1700000000", "初中") << "live_prep" << "get"
                               << "B/one_on_one/personal/action/live_prep.php?teacher_id=t%201&s_time=2023-11-15%2006%3A13&type=2&stage=%E5%88%9D%E4%B8%AD"
                               << QByteArray();
    // An unencoded "+" may be read as a space in a query, and "&" would cut the text short, so
    // both are sent as %2B and %26.
    QTest::newRow("add_class_info") << Requests::addClassInfo("a+b&c=数", "1700000000") << "add_class_info" << "get"
                                    << "B/one_on_one/personal/action/class_information.php?information=a%2Bb%26c%3D%E6%95%B0&s_time=2023-11-15%2006%3A13"
                                    << QByteArray();
    QTest::newRow("check_appointment") << Requests::checkAppointment() << "check_appointment" << "get"
                                       << "B/one_on_one/personal/api/check_appointment_app.php?user_name=%E5%BC%A0%20%E4%B8%89%26x"
                                       << QByteArray();
    // The hour is a bare number and is padded to two digits: 9 becomes "09:00", sent as 09%3A00.
    // The date is written year first.
    QTest::newRow("order_free") << Requests::orderFree("8", "2", QDate(2024, 3, 5), 9) << "order_free" << "post"
                                << "B/one_on_one/order_free/order_free.php"
                                << QByteArray("method=order_free&grade=8&course=2&course_date=2024-03-05&course_time=09%3A00&device=client_order_free");
}

void tst_RepliesTutor::builders()
{
    compareBuiltRequest(m_server->baseUrl());
}

// The steps build on each other: the login opens the session, the second lesson page supplies a
// booked lesson, and that lesson is looked up, given a text, cancelled and then cancelled again.
void tst_RepliesTutor::againstDemoService()
{
    Bridge bridge;
    ReplyRecorder rec(bridge.businessLogicManager());
    // Sends one request over the recorded bridge and returns the signals it led to as text, so
    // that a step fits into one comparison.
    auto send = [&](const NetMessage& msg) { return sendAndWait(bridge.businessLogicManager(), rec, msg); };

    // Without a session the service refuses the cancellation with "110".
    for (const QNetworkCookie& c : NetworkCookie::instance()->allCookies())
        NetworkCookie::instance()->deleteCookie(c);
    QCOMPARE(send(Requests::liveprep("t02", "0", "初中")), QStringLiteral("sigReLogin()"));

    // The login uses a bridge of its own, so its signals stay out of the recorder. The session it
    // opens is shared through the cookies.
    Bridge login;
    QSignalSpy loggedIn(login.businessLogicManager(), &BusinessLogicManager::sigLoginVerification);
    NetMessage msg;
    msg.type = "login";
    msg.method = "get";
    msg.url = m_server->baseUrl() + "/api/login.php?username=demo&userpwd=" + demoCredential("demo123") + "&type=json&actor=stu";
    login.businessLogicManager()->netRequest(msg);
    QVERIFY(loggedIn.wait(5000));
    // checkAppointment sends this name, so it must be the demo user's before the booking state is
    // asked for.
    currentUserName = QStringLiteral("demo");

    // Seven lessons over three pages; the second page has three of them.
    std::vector<PersonalItemInf> page;
    // The recorder yields only text, but the checks below need the lessons' fields. The signal
    // hands over its list by reference, so the lambda copies it into page, and each further reply
    // replaces that copy.
    connect(bridge.businessLogicManager(), &BusinessLogicManager::sigPersonal, this,
            [&](bool, QString, std::vector<PersonalItemInf>& v, int, int, int) { page = v; });
    // They read right: a lesson that has ended is over (a row without buttons;
    // statuses 1 to 3 offer some), and the tutor's name takes the room's "老师" once.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Page 2 is fetched last because page keeps the latest reply, and the lines after the loop
    // expect the three lessons of the second page in it.
    for (int number : {1, 3, 2}) {
        // The signal ends with the number of pages, 3, and then the page asked for.
        QVERIFY(send(Requests::personal(number)).endsWith(QStringLiteral(",3,%1,0)").arg(number)));
        for (const PersonalItemInf& lesson : page) {
            const bool ended = lesson.e_time.toLongLong() < now;
            // The two sides must agree in both directions: an ended lesson has a status outside 1
            // to 3, and one that hasn't ended has a status inside it. The start time is printed if
            // they differ.
            QVERIFY2(ended == (lesson.status < 1 || lesson.status > 3), qPrintable(lesson.s_time));
            QVERIFY2(!lesson.nick_name.endsWith(QStringLiteral("老师")), qPrintable(lesson.nick_name));
        }
    }
    QVERIFY(!DemoOptions().nickName.endsWith(QStringLiteral("同学")));
    QCOMPARE(int(page.size()), 3);
    // A copy and not a reference, as another sigPersonal would overwrite page while the lesson is
    // still used down to the cancellation.
    const PersonalItemInf upcoming = page.at(0); // a booked lesson a day ahead

    // This is the text of code 100005 in the handler rows: the lesson is known, but the tutor
    // isn't there yet.
    QCOMPARE(send(Requests::searchLivingStatus(upcoming.teacher_id, upcoming.s_time)),
             QStringLiteral("sigSearchLiveStatus(false,老师正在赶来！,0)"));
    QCOMPARE(send(Requests::checkAppointment()), QStringLiteral("sigCheckAppointment(true,0,已有预约课程,0)"));

    // A lesson text with "+", "&" and CJK arrives as typed.
    const QString info = QStringLiteral("复习 a+b&c=1 的例题");
    // The text has to be saved before the cancellation below, after which the service no longer
    // knows the lesson.
    QCOMPARE(send(Requests::addClassInfo(info, upcoming.s_time)), QStringLiteral("sigAddClassInfo(true,保存成功(105),0)"));
    QCOMPARE(m_server->requestsTo("/one_on_one/personal/action/class_information.php").last().queryValue("information"), info);

    QCOMPARE(send(Requests::liveprep(upcoming.teacher_id, upcoming.s_time, upcoming.stage)),
             QStringLiteral("sigCancelCourse(true,取消成功,0)"));
    // The same request once more now gets code 104, no such lesson, which shows that the first
    // cancellation took effect on the service and not just in the reply.
    QCOMPARE(send(Requests::liveprep(upcoming.teacher_id, upcoming.s_time, upcoming.stage)),
             QStringLiteral("sigCancelCourse(false,没有此课程(104),0)"));

    // The confirmation repeats the date and the hour, 19 as "19:00", so it also shows that the
    // service read both from the request.
    QCOMPARE(send(Requests::orderFree("8", "2", QDate(2030, 1, 2), 19)), QStringLiteral("sigOrderFree(true,预约成功：2030-01-02 19:00,0)"));
}

// No window system is needed, but the application object still provides the event loop on which
// the requests and waits depend.
QTEST_GUILESS_MAIN(tst_RepliesTutor)
#include "tst_replies_tutor.moc"
