// Replies and requests of the related courses and similar questions: course
// pages, pictures, video addresses, similar-question pages and details.

#include <QImage>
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

// Checks how replies about related courses and similar questions become signals, how their
// requests are built, and how both work against a running demo service. The handler rows pass a
// canned body through recordReply() and compare the recorded signal text, in which slashes part
// the fields, bars part list entries and the last value is 0. The builder rows compare finished
// NetMessage objects without sending them. The demo run sends real requests through a Bridge and
// takes addresses from one reply to make the next request, so its steps depend on their order.
// initTestCase() must succeed first, because the later tests use m_server.
class tst_RepliesCourse : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void handlers_data();
    void handlers();
    void builders_data();
    void builders();
    void againstDemoService();

private:
    // Set through startDemoService() in initTestCase(). builders() and againstDemoService()
    // dereference it without a check, which holds because Qt Test runs no test function once
    // initTestCase() has failed.
    StandinHttpServer* m_server = nullptr;
    ClientTestEnv* m_env = nullptr;
};

void tst_RepliesCourse::initTestCase()
{
    QVERIFY(startDemoService(this, m_server, m_env));
}

// Each row gives a reply type, the raw body and the signals expected from it. An empty list in the
// last column means that the body must produce no signal at all.
void tst_RepliesCourse::handlers_data()
{
    addHandlerColumns();
    const auto row = addHandlerRow;

    // get_relevant_courses
    const QByteArray courses = R"(,"message":"m","extra":{"list_total":"23"},"data_list":[{"title":"t1","photo":"p1","videourl":"v1"},{"title":"t2","photo":"p2"}]})";
    // A field absent from the reply leaves its place blank instead of dropping the entry: the
    // second course has no videourl, so it ends in four slashes with nothing between them.
    const QString list = "[0/t1/p1//v1//|0/t2/p2////]";
    row("courses 0", "get_relevant_courses", R"({"state":"0")" + courses, {"sigRelevantCourses(true,0,m,23," + list + ",0)"});
    // State 100004 is a failure that keeps its own code, while the unlisted state 5 in the next
    // row is reported as a failure with code 0. Both still pass on the message, the total and the
    // courses.
    row("courses 100004", "get_relevant_courses", R"({"state":"100004")" + courses, {"sigRelevantCourses(false,100004,m,23," + list + ",0)"});
    row("courses 5", "get_relevant_courses", R"({"state":"5")" + courses, {"sigRelevantCourses(false,0,m,23," + list + ",0)"});
    // State "0" alone decides success, so a missing list gives an empty one and not an error.
    row("courses list missing", "get_relevant_courses", R"({"state":"0","message":"m"})", {"sigRelevantCourses(true,0,m,,[],0)"});
    row("courses not json", "get_relevant_courses", "x", {"sigRelevantCourses(false,0,解析数据失败！,,[],0)"});
    // chopped(2) removes the closing "]}", so the body is no longer valid JSON. The result is the
    // parse error with no courses, not the entries read up to the cut.
    row("courses cut short", "get_relevant_courses", R"({"state":"0")" + courses.chopped(2),
        {"sigRelevantCourses(false,0,解析数据失败！,,[],0)"});

    // pictures: the body as it came
    row("course picture", "get_course_picture", "\x89PNG", {"sigCoursePicture(true,,89504e47,0)"});
    // An empty body still counts as success. The picture handlers report bytes without looking at
    // them, as the HTML body in the next row shows; the expected text holds them in hex, so
    // "<html>" reads 3c68746d6c3e.
    row("course picture empty", "get_course_picture", "", {"sigCoursePicture(true,,,0)"});
    row("ask picture", "get_similar_ask_sphoto", "<html>", {"sigSimilarAskSphoto(true,,3c68746d6c3e,0)"});
    row("answer picture", "get_similar_answer_sphoto", "\xff\xd8", {"sigSimilarAnswerSphoto(true,,ffd8,0)"});

    // get_courses_videos_url
    row("videos", "get_courses_videos_url", R"({"bq":"b","gq":"g","cq":"c","url":""})", {"sigCourseVideos(true,,b/g/c/g,0)"});
    // An empty gq fails the whole reply and blanks all four addresses, although bq, cq and url are
    // filled. In the row above, url is empty and the reply succeeds, with gq repeated in the
    // fourth place.
    row("videos without gq", "get_courses_videos_url", R"({"bq":"b","gq":"","cq":"c","url":"u"})",
        {"sigCourseVideos(false,获取视频url列表失败,///,0)"});
    row("videos not json", "get_courses_videos_url", "x", {"sigCourseVideos(false,获取视频url列表失败,///,0)"});

    // get_similar_issues: a numeric status
    const QByteArray page = R"(,"message":"ok","chinese_message":"获取成功","data":{"page":2,"num":3,"max":"12","title":"题","data":[)"
                            R"({"user_name":"u","id":9001,"titles":"t","ask_answer_content":"a","answer_sum":2,"url":"http://x/9001",)"
                            R"("is_record":1,"ask_answer_url":"au","answer_sphoto":"as","cover_path":"cp","ask_sphoto":"qs"},{"id":"9002"}]}})";
    // The text runs page/num/max/title and then the entries. The second entry carries its id as
    // the string "9002", which is not taken as a number and becomes -1, while its missing
    // answer_sum and is_record become 0.
    const QString pageText = "2/3/12/题/[u/9001/t/a/2/http://x/9001/1/au/as/cp/qs|/-1///0//0////]";
    row("similar 200", "get_similar_issues", R"({"status":200)" + page, {"sigSimilarIssues(true,200,获取成功," + pageText + ",0)"});
    // These three codes are failures, yet the page still travels with the signal, so a receiver
    // has to look at the flag and not at whether entries are present.
    for (int s : {101, 102, 103})
        QTest::addRow("similar %d", s) << "get_similar_issues" << QStringLiteral(R"({"status":%1)").arg(s).toUtf8() + page
                                       << QStringList{QStringLiteral("sigSimilarIssues(false,%1,获取成功,").arg(s) + pageText + ",0)"};
    // Status 100 emits nothing, and neither does the string "200" in the next row: here the status
    // has to be a JSON number. A caller waiting for a signal gets none in these cases.
    row("similar 100", "get_similar_issues", R"({"status":100)" + page, {});
    row("similar string 200", "get_similar_issues", R"({"status":"200")" + page, {});
    row("similar data missing", "get_similar_issues", R"({"status":200,"chinese_message":"c"})", {"sigSimilarIssues(true,200,c,0/0///[],0)"});
    // Values of the wrong JSON type read as blank: max is the number 12 and title is a boolean, so
    // both places stay empty while the reply as a whole succeeds.
    row("similar max not a text", "get_similar_issues", R"({"status":200,"data":{"max":12,"title":true}})", {"sigSimilarIssues(true,200,,0/0///[],0)"});
    row("similar not json", "get_similar_issues", "x", {});
    // Cutting the last two braces makes the body invalid JSON. Unlike the course list, this
    // handler stays silent on a parse failure.
    row("similar cut short", "get_similar_issues", R"({"status":200)" + page.chopped(2), {});

    // get_similar_url
    row("detail 1", "get_similar_url",
        R"({"status":1,"msg":"获取成功","question_detail":{"id":"9","ask_title":"t","ask_content":"c","is_answer":"1","ask_time":"5","class":"初三","subject":"数学","ask_pic":"p","check_ask":"1","recontxts":"r","status":"2"},)"
        R"("answer_list":[{"id":"1","answer_name":"王","answer_content":"a","answer_time":"6","answer_head":"h","is_check":"1","answer_pic":"ap","answer_count":"1","grades":"5","comment":"好","status":"1","record_url":{"record_url":"rv","type":"video"}},)"
        R"({"id":"2","record_url":"rv2"}]})",
        {"sigSimilarUrl(true,获取成功,9/t/c/1/5/初三/数学/p/1/r/2/[1/王/a/6/h/1/ap/1/5/好/1/rv/video|2////////////],0)"});
    // Success follows from the numeric status 1 alone; an empty question_detail gives blank fields
    // and no answers. In the full row above, the second answer has a plain string as record_url
    // instead of an object, so its address and type are both blank.
    row("detail 1 empty question", "get_similar_url", R"({"status":1,"msg":"m","question_detail":{}})", {"sigSimilarUrl(true,m,///////////[],0)"});
    // A failure keeps whatever detail came along, here the id 9.
    row("detail 0", "get_similar_url", R"({"status":0,"msg":"无","question_detail":{"id":"9"}})", {"sigSimilarUrl(false,无,9///////////[],0)"});
    // The string "1" is not the number 1, so this is a failure that still carries the message.
    row("detail string 1", "get_similar_url", R"({"status":"1","msg":"m"})", {"sigSimilarUrl(false,m,///////////[],0)"});
    row("detail not json", "get_similar_url", "x", {"sigSimilarUrl(false,,///////////[],0)"});
}

// recordReply() returns the signals caused by one body, and QTEST compares that list with the
// "expected" column of the current row.
void tst_RepliesCourse::handlers()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, body);
    QTEST(recordReply(type, body), "expected");
}

void tst_RepliesCourse::builders_data()
{
    QTest::addColumn<NetMessage>("msg");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("url");

    // The requests are built while the rows are being added, so anything a builder reads, such as
    // the date source, has to be set before its row.
    auto row = [](const char* name, const NetMessage& m, const char* type, const QString& url) {
        QTest::newRow(name) << m << type << url;
    };
    // The title must be percent-encoded in full: a raw "&" would end the parameter and a raw "+"
    // could be read as a space. They become %26 and %2B, and the space becomes %20.
    row("courses", Requests::getRelevantCourses(QStringLiteral("二次函数 x²+1&解"), 2), "get_relevant_courses",
        "B/api/ask_index.php?get_type=similar_course_list&title=%E4%BA%8C%E6%AC%A1%E5%87%BD%E6%95%B0%20x%C2%B2%2B1%26%E8%A7%A3&page=2&limit=10");
    // The change from https to http applies to every occurrence in the address, so the path
    // segment "/https/" becomes "/http/" as well.
    row("course picture over http", Requests::getCoursePicture("https://img.example/https/a.png"), "get_course_picture",
        "http://img.example/http/a.png");
    row("course videos unchanged", Requests::getCoursesVideosUrl("https://v.example/1.json?a=b"), "get_courses_videos_url",
        "https://v.example/1.json?a=b");
    // The access token depends on the date, so a fixed day makes the expected value repeatable.
    // The empty source set after the row ends the override before other requests are built.
    Requests::setDateSource([] { return QDate(2024, 3, 5); });
    row("similar issues", Requests::getSimilarIssues(4001, 2), "get_similar_issues",
        "B/api/similar_ask_search.php?ask_id=4001&access_token=adcddb39cdac0386d26d964b775e70e7&page=2&pageSize=10");
    Requests::setDateSource({});
    row("similar detail unchanged", Requests::getSimilarUrl("https://q.example/my_ask_answer.php?id=9"), "get_similar_url",
        "https://q.example/my_ask_answer.php?id=9");
    row("similar detail by id", Requests::getSimilarUrlById(77), "get_similar_url", "B/my_ask_answer.php?id=77");
    // The replacement is case-sensitive: "HTTPS" in capitals is accepted as a web address but
    // stays as it is, while the lowercase one in the next row changes to http.
    row("ask picture over http", Requests::getSimilarAskSphoto("HTTPS://a/x.png"), "get_similar_ask_sphoto", "HTTPS://a/x.png");
    row("answer picture over http", Requests::getSimilarAnswerSphoto("https://a/y.png"), "get_similar_answer_sphoto", "http://a/y.png");
    // Reply-supplied addresses that are not web addresses are never opened.
    row("local file refused", Requests::getCoursePicture("file:///etc/passwd"), "get_course_picture", "");
    // A refused address leaves the message with its type and an empty url, so the builder itself
    // reports no error.
    row("other scheme refused", Requests::getCoursesVideosUrl("ftp://x/1.json"), "get_courses_videos_url", "");
    row("no scheme refused", Requests::getSimilarUrl("/etc/hostname"), "get_similar_url", "");
}

// msg is a local copy of the row's value, so replacing the base URL in it is harmless. "B" keeps
// the expected addresses independent of where the service listens. All requests here are plain
// gets without a body.
void tst_RepliesCourse::builders()
{
    QFETCH(NetMessage, msg);
    QTEST(msg.type, "type");
    QCOMPARE(msg.method, QStringLiteral("get"));
    QTEST(msg.url.replace(m_server->baseUrl(), "B"), "url");
    QCOMPARE(msg.body, QByteArray());
}

void tst_RepliesCourse::againstDemoService()
{
    Bridge bridge;
    ReplyRecorder rec(bridge.businessLogicManager());
    // Sends one request and returns the recorded text of the signal that answers it, so a check
    // can be made on the same line.
    auto send = [&](const NetMessage& msg) { return sendAndWait(bridge.businessLogicManager(), rec, msg); };

    // A title with "+", "&" and CJK reaches the service intact; 23 courses, the third page holds three.
    const QString title = QStringLiteral("二次函数 x²+1&解");
    RelatedVideoList courses;
    // The recorded text is enough for comparing, but the next steps need the courses themselves,
    // so the list is copied out of the signal's reference argument.
    connect(bridge.businessLogicManager(), &BusinessLogicManager::sigRelevantCourses, this,
            [&](bool, QString, QString, QString, RelatedVideoList& list, int) { courses = list; });
    QVERIFY(send(Requests::getRelevantCourses(title, 3)).startsWith("sigRelevantCourses(true,0,,23,"));
    QCOMPARE(m_server->requestsTo("/api/ask_index.php").last().queryValue("title"), title);
    QCOMPARE(int(courses.data_list.size()), 3);
    // With ten courses a page, page 3 starts at number (3 - 1) * 10 + 1 = 21 and holds 21 to 23.
    QCOMPARE(courses.data_list.at(0).title, title + QStringLiteral(" · 相关课程 21"));

    QByteArray picture;
    connect(bridge.businessLogicManager(), &BusinessLogicManager::sigCoursePicture, this,
            [&](bool, QString, QByteArray bytes, int) { picture = bytes; });
    QVERIFY(send(Requests::getCoursePicture(courses.data_list.at(0).photo)).startsWith("sigCoursePicture(true,,89504e47"));
    // Decoding proves that the bytes arrived whole; the hex prefix checked before covers only the
    // first four bytes, the start of the PNG signature.
    QCOMPARE(QImage::fromData(picture, "PNG").size(), QSize(160, 120));

    const QString clips = m_server->baseUrl() + "/clips/";
    QCOMPARE(send(Requests::getCoursesVideosUrl(courses.data_list.at(0).videourl)),
             QStringLiteral("sigCourseVideos(true,,%1course_sd.mp4/%1course_hd.mp4/%1course_shd.mp4/%1course_hd.mp4,0)").arg(clips));

    // Similar questions under today's token; a stale token is refused.
    IssAllData similar;
    connect(bridge.businessLogicManager(), &BusinessLogicManager::sigSimilarIssues, this,
            [&](bool, QString, QString, IssAllData& page, int) { similar = page; });
    QVERIFY(send(Requests::getSimilarIssues(4001, 1)).startsWith("sigSimilarIssues(true,200,获取成功,1/6/28/"));
    QCOMPARE(int(similar.data.size()), 5);
    // Copied because the capture above overwrites similar with each later reply, including the two
    // failures that follow. The 28 entries at five a page make six pages, so page 7 is past the
    // end.
    const SimilarIssueItem first = similar.data.at(0);
    QVERIFY(send(Requests::getSimilarIssues(4001, 7)).startsWith("sigSimilarIssues(false,103,没有更多了,"));
    // A token made for another day stands in for a stale one. The date source is shared by all
    // users of Requests, so it is reset right after the check.
    Requests::setDateSource([] { return QDate(2001, 1, 1); });
    QVERIFY(send(Requests::getSimilarIssues(4001, 1)).startsWith("sigSimilarIssues(false,101,令牌无效,"));
    Requests::setDateSource({});

    QVERIFY(send(Requests::getSimilarUrl(first.url)).startsWith(QStringLiteral("sigSimilarUrl(true,获取成功,%1/").arg(first.id)));
    // "/video" closes an answer's fields and the bar starts another answer, so this shows a video
    // record on an answer that is not the last.
    QVERIFY(rec.lines.last().contains("/video|"));
    QVERIFY(send(Requests::getSimilarAnswerSphoto(first.answer_sphoto)).startsWith("sigSimilarAnswerSphoto(true,,89504e47"));
    QVERIFY(send(Requests::getSimilarAskSphoto(first.ask_sphoto)).startsWith("sigSimilarAskSphoto(true,,89504e47"));

    // A picture address that points at a local file fails like a network error.
    QVERIFY(send(Requests::getSimilarAskSphoto("file:///etc/hostname")).startsWith("sigSimilarAskSphoto(false,网络请求异常,,"));
}

// Runs on a core application without a GUI, which QImage does not need. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_RepliesCourse)
#include "tst_replies_course.moc"
