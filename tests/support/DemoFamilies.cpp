#include "DemoFamilies.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <memory>

#include "StandinEchoServer.h"
#include "StandinHttpServer.h"

namespace standin {

namespace {

// One row of the timetable. Start and end are seconds since the epoch; requests name a lesson by
// its start, either as those seconds or as local time text.
struct Lesson {
    QString teacherId;
    QString teacherName;
    qint64 start = 0;
    qint64 end = 0;
    QString stage;
    QString subject;
    QString information;
    int status = 1; // 1 booked, 2 in class, 3 finished
    // Given once by makeLessons, from 1 up, and kept when other lessons are cancelled. The
    // picture, lesson id, room id and stream all come from it: 1 gives L1001, room 801 and
    // lesson_stream_1.
    int index = 0;
};

// A student in the queue for talking to the tutor. Entries are filled by position in braces, so a
// new member in the middle would shift the values wherever one is made.
struct MicEntry {
    QString userId;
    QString nickName;
    qint64 regTime = 0;
    qint64 agreeTime = 0; // 0 while waiting
    QString clientType;
    QString vip;
    QString askId;
};

// The demo student's single open question. Status, grade and course stay strings, as the submit
// form sends them and as the replies return them.
struct PendingQuestion {
    // Deleting the question clears just this flag; the other fields stay until the next accepted
    // submit overwrites them.
    bool exists = true;
    int askId = 0;
    QString status = QStringLiteral("2");
    QString title = QStringLiteral("二次函数的最值怎么求？");
    QString content = QStringLiteral("已知 y = x² - 4x + 3，求它在 [0, 3] 上的最小值。");
    QString grade = QStringLiteral("9");
    QString course = QStringLiteral("2");
    qint64 startTime = 0;
};

// What the handlers share. Nothing here takes a lock, so the handlers count on being called one at
// a time.
struct FamilyState {
    DemoFamilyOptions options;
    std::function<bool(const HttpRequest&)> loggedIn;
    QList<Lesson> lessons;
    // One queue and one watcher list serve every channel; the channel in a request decides which
    // group hears of a change, not which list is changed.
    QList<MicEntry> micQueue;
    QStringList watchers; // user ids
    PendingQuestion pending;
    // Goes up by one per accepted question, so a refused submit uses up no number.
    int nextQuestionId = 5001;
    // PNG bytes by file name, filled on demand by installMedia.
    QHash<QString, QByteArray> pictures;
};

// The seven demo lessons at three a page give three pages, the last with a single lesson.
const int kLessonsPerPage = 3;
const int kCourseTotal = 23;
const int kSimilarTotal = 28;
const int kSimilarPerPage = 5;
// The similar questions have the ids 9001 to 9028 without gaps; lists and range checks compute an
// id as this one plus an offset.
const int kFirstSimilarId = 9001;

// Accepted and refused requests both go out through here. Callers tell the outcome in a field of
// the JSON, whose name and type (number or string) differ from address to address.
HttpResponse reply(const QJsonObject& object)
{
    return HttpResponse::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Uses the Host header, so the addresses in a reply carry the name and port by which the client
// reached the server.
QString baseOf(const HttpRequest& request)
{
    return QStringLiteral("http://") + QString::fromLatin1(request.header("Host"));
}

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Local time, to the minute. The cancel and information requests find a lesson by comparing this
// text, so the format must match what the client sends.
QString lessonStart(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

QString streamOf(const Lesson& lesson)
{
    return QStringLiteral("lesson_stream_%1").arg(lesson.index);
}

// Times go out as strings of seconds, the status as a number. The picture is a path without a
// host, unlike those of the similar questions, which carry the full address.
QJsonObject lessonJson(const Lesson& l, const FamilyState& state)
{
    return QJsonObject{{"s_time", QString::number(l.start)},
                       {"e_time", QString::number(l.end)},
                       {"class_information", l.information},
                       {"stage", l.stage},
                       {"subject", l.subject},
                       {"user_name", state.options.userName},
                       {"nick_name", l.teacherName},
                       {"teacher_id", l.teacherId},
                       {"picture", QStringLiteral("/demo/pictures/teacher_%1.png?v=1").arg(l.index)},
                       {"lessonid", QStringLiteral("L%1").arg(1000 + l.index)},
                       {"roomid", QString::number(800 + l.index)},
                       {"stream", streamOf(l)},
                       {"status", l.status}};
}

// Fills the timetable relative to the moment of the call, so the demo has past, present and coming
// lessons on whatever day it starts. The offsets are hours: -22 is a lesson of the day before, two
// hours later on the clock than t.
void makeLessons(FamilyState& state)
{
    // Back to the full hour: in a time zone with a whole-hour offset, a service started at 10:40
    // gets t = 10:00, so the first lesson began at 10:00 and the second begins at 12:00.
    const qint64 t = now() - now() % 3600;
    struct Seed {
        const char* teacher;
        const char* name;
        qint64 offsetHours;
        const char* stage;
        const char* subject;
        int status;
    };
    // The tutor room puts "老师" after a tutor's name itself.
    // Lessons of past days are over (status 4: a row without buttons).
    static const Seed seeds[] = {
        {"t01", "王明", 0, "初中", "数学", 2},  {"t02", "李华", 2, "初中", "英语", 1},
        {"t01", "王明", 26, "初中", "数学", 1}, {"t03", "张伟", 50, "初中", "物理", 1},
        {"t02", "李华", -22, "初中", "英语", 4}, {"t03", "张伟", -46, "初中", "物理", 4},
        {"t01", "王明", -70, "初中", "数学", 4},
    };
    int index = 1;
    for (const Seed& s : seeds) {
        Lesson l;
        l.teacherId = QLatin1String(s.teacher);
        l.teacherName = QString::fromUtf8(s.name);
        l.start = t + s.offsetHours * 3600;
        // The lesson in class runs two hours from the top of the hour the
        // service started in, so it is still on an hour later whenever that was.
        l.end = l.start + (s.status == 2 ? 2 : 1) * 3600;
        l.stage = QString::fromUtf8(s.stage);
        l.subject = QString::fromUtf8(s.subject);
        l.status = s.status;
        l.index = index++;
        state.lessons << l;
    }
}

// ---- Full-time tutor -----------------------------------------------------------

void installTutor(StandinHttpServer& server, const std::shared_ptr<FamilyState>& state)
{
    server.on("GET", "/one_on_one/personal/api/index_app.php", [state](const HttpRequest& request) {
        if (!state->loggedIn(request))
            return reply(QJsonObject{{"status", 0}, {"msg", QStringLiteral("请先登录")}});
        // Rounds up: 7 lessons give (7 + 2) / 3 = 3 pages. After one cancellation 6 are left and
        // give 2, so page 3 is then refused.
        const int pages = (state->lessons.size() + kLessonsPerPage - 1) / kLessonsPerPage;
        // A missing or unreadable page becomes 0 and is refused below.
        const int page = request.queryValue(QStringLiteral("page")).toInt();
        if (page < 1 || page > pages)
            return reply(QJsonObject{{"status", 0}, {"msg", QStringLiteral("没有更多课程")}});
        QJsonArray data;
        // Page 3 starts at index 6 and stops before qMin(9, 7) = 7, so it holds one lesson.
        for (int i = (page - 1) * kLessonsPerPage; i < qMin(page * kLessonsPerPage, state->lessons.size()); ++i)
            data.append(lessonJson(state->lessons.at(i), *state));
        return reply(QJsonObject{{"status", 1}, {"msg", ""}, {"page", page}, {"page_num", pages}, {"data", data}});
    });

    // Here s_time is the start in seconds, compared as text, not the local time text that the
    // cancel request uses. Teacher and start must both match before the lesson's times are looked
    // at.
    server.on("GET", "/one_on_one/personal/api/search_living_status.php", [state](const HttpRequest& request) {
        const QString teacher = request.queryValue(QStringLiteral("teacher_id"));
        const QString start = request.queryValue(QStringLiteral("s_time"));
        if (teacher.isEmpty() || start.isEmpty())
            return reply(QJsonObject{{"status", 100001}});
        // Gathered over the whole loop, so that the last answer can tell a teacher without a
        // lesson at that start (100006) from an unknown one (100003).
        bool knownTeacher = false;
        for (const Lesson& l : state->lessons) {
            knownTeacher = knownTeacher || l.teacherId == teacher;
            if (l.teacherId != teacher || QString::number(l.start) != start)
                continue;
            // For a lesson from 12:00 to 13:00 the answer is 100005 until 11:49:59, 100004 from
            // 11:50:00 through 13:00:00, and 100002 after that.
            if (l.end < now())
                return reply(QJsonObject{{"status", 100002}});
            if (l.start > now() + 600)
                return reply(QJsonObject{{"status", 100005}});
            return reply(QJsonObject{{"status", 100004}});
        }
        return reply(QJsonObject{{"status", knownTeacher ? 100006 : 100003}});
    });

    server.on("GET", "/one_on_one/personal/action/live_prep.php", [state](const HttpRequest& request) {
        if (!state->loggedIn(request))
            return reply(QJsonObject{{"status", "110"}, {"msg", QStringLiteral("请先登录")}});
        const QString teacher = request.queryValue(QStringLiteral("teacher_id"));
        const QString start = request.queryValue(QStringLiteral("s_time"));
        if (request.queryValue(QStringLiteral("type")) != QLatin1String("2"))
            return reply(QJsonObject{{"status", "102"}, {"msg", QStringLiteral("参数错误")}});
        for (int i = 0; i < state->lessons.size(); ++i) {
            const Lesson& l = state->lessons.at(i);
            if (l.teacherId == teacher && lessonStart(l.start) == start) {
                if (l.status != 1)
                    return reply(QJsonObject{{"status", "203"}, {"msg", QStringLiteral("课程已开始，不能取消")}});
                // Reached just for a booked lesson. `l` refers into the list and must not be used
                // after this, and the indexes behind it have shifted, so the handler returns at
                // once instead of going on with the loop.
                state->lessons.removeAt(i);
                return reply(QJsonObject{{"status", "202"}, {"msg", QStringLiteral("取消成功")}});
            }
        }
        return reply(QJsonObject{{"status", "104"}, {"msg", QStringLiteral("没有此课程")}});
    });

    server.on("GET", "/one_on_one/personal/action/class_information.php", [state](const HttpRequest& request) {
        const QString info = request.queryValue(QStringLiteral("information"));
        const QString start = request.queryValue(QStringLiteral("s_time"));
        if (info.isEmpty())
            return reply(QJsonObject{{"status", 101}, {"msg", QStringLiteral("内容不能为空")}});
        // The start alone picks the lesson, which works because the demo lessons all begin at
        // different times. The loop needs a plain reference so that the text lands in the shared
        // list and shows in the next lesson page.
        for (Lesson& l : state->lessons) {
            if (lessonStart(l.start) == start) {
                l.information = info;
                return reply(QJsonObject{{"status", 105}, {"msg", QStringLiteral("保存成功")}});
            }
        }
        return reply(QJsonObject{{"status", 102}, {"msg", QStringLiteral("没有此课程")}});
    });

    server.on("GET", "/one_on_one/personal/api/check_appointment_app.php", [state](const HttpRequest& request) {
        // The user name alone decides; the timetable is not consulted, so cancelling lessons does
        // not change this answer.
        if (request.queryValue(QStringLiteral("user_name")) != state->options.userName)
            return reply(QJsonObject{{"status", 1}, {"chinese_message", QStringLiteral("用户不存在")}});
        return reply(QJsonObject{{"status", 0}, {"chinese_message", QStringLiteral("已有预约课程")}});
    });

    // Checks the order and answers, but keeps nothing: the handler captures no state, so an
    // accepted order does not appear among the lessons.
    server.on("POST", "/one_on_one/order_free/order_free.php", [](const HttpRequest& request) {
        // A missing date, one in another format and one not in the calendar, such as 30 February,
        // all give an invalid QDate, so the one isValid check below covers them.
        const QDate day = QDate::fromString(request.formValue(QStringLiteral("course_date")), QStringLiteral("yyyy-MM-dd"));
        if (request.formValue(QStringLiteral("method")) != QLatin1String("order_free") || !day.isValid()
            || request.formValue(QStringLiteral("grade")).isEmpty()
            || request.formValue(QStringLiteral("course")).isEmpty())
            return reply(QJsonObject{{"state", 0}, {"message", QStringLiteral("预约信息不完整")}});
        // Both values are filled in by one arg call, so a percent sign in the client's course_time
        // is not taken for a placeholder.
        return reply(QJsonObject{{"state", 1},
                                 {"message", QStringLiteral("预约成功：%1 %2")
                                                 .arg(day.toString(QStringLiteral("yyyy-MM-dd")),
                                                      request.formValue(QStringLiteral("course_time")))}});
    });
}

// ---- Live rooms ----------------------------------------------------------------

QJsonObject roomJson(const QString& id, const HttpRequest& request, const QString& streamBase)
{
    const QString rtmp = QStringLiteral("rtmp://") + QString::fromLatin1(request.header("Host")).section(':', 0, 0)
        + QStringLiteral("/live/room_") + id;
    // The demo streams (DemoStreams): the tutor's camera, also what listeners hear, and the document camera.
    const QString teacher = streamBase.isEmpty() ? rtmp + QStringLiteral("_teacher") : demoTeacherStream(streamBase);
    // Without a stream base the room gets three separate addresses. With one, teacher and record
    // are the same stream, so two published streams are enough for a room.
    const QString record = streamBase.isEmpty() ? rtmp + QStringLiteral("_record") : teacher;
    const QString document = streamBase.isEmpty() ? rtmp + QStringLiteral("_document") : demoDocumentStream(streamBase);
    return QJsonObject{{"id", id},
                       {"title", QStringLiteral("演示直播间 %1").arg(id)},
                       {"stream", QStringLiteral("room_stream_") + id},
                       {"room_info", QStringLiteral("一对一辅导")},
                       {"star_name", QStringLiteral("王明")},
                       {"star_age", "6"},
                       {"star_level", "3"},
                       {"star_info", QStringLiteral("初中数学")},
                       {"voice", "1"},
                       {"close_talk", "0"},
                       {"user_name", "teacher_wang"},
                       {"watch_num", "12"},
                       {"auto_chat", "0"},
                       {"aliyun_rtmp_video_url", teacher},
                       {"aliyun_rtmp_record_url", record},
                       {"aliyun_rtmp_url", document},
                       {"teacher_uid", "20001"}};
}

// A student still waiting has an empty agree_talk_time, not "0". The entries store no channel, so
// the one asked for is written into each of them.
HttpResponse micQueueReply(const FamilyState& state, const QString& channel)
{
    QJsonArray data;
    for (const MicEntry& e : state.micQueue)
        data.append(QJsonObject{{"student_user_id", e.userId},
                                {"student_nick_name", e.nickName},
                                {"reg_time", QString::number(e.regTime)},
                                {"agree_talk_time", e.agreeTime ? QString::number(e.agreeTime) : QString()},
                                {"channel", channel},
                                {"ask_id", e.askId},
                                {"client_type", e.clientType},
                                {"vip", e.vip}});
    return reply(QJsonObject{{"message", "success"}, {"chinese_message", QStringLiteral("获取成功")}, {"data", data}});
}

// The same id and name stand in roomJson as teacher_uid and star_name. Change them together, or
// the tutor's chat lines would carry another id than the room's teacher.
const QString kTutorId = QStringLiteral("20001");
const QString kTutorName = QStringLiteral("王明");

// Reports the echo server's client count as the reply is made, not whether a command had any
// effect; 0 without an echo server.
HttpResponse sentTo(const FamilyState& state)
{
    return reply(QJsonObject{{"sent", state.options.echo ? state.options.echo->clientCount() : 0}});
}

// Names no channel, unlike channelCommand below. Without an echo server it does nothing, and a
// queue change made before the call still stands.
void roomCommand(const FamilyState& state, const QString& command, const QString& data = QString(),
                 const QString& from = QString())
{
    if (state.options.echo)
        state.options.echo->sendCommand(command, data, from);
}

// What a student's request changes in a room goes to that room's group alone.
void channelCommand(const FamilyState& state, const QString& channel, const QString& command,
                    const QString& data = QString(), const QString& from = QString())
{
    if (state.options.echo)
        state.options.echo->sendGroupCommand(channel, command, data, from);
}

// Gives the first match, or -1. The index holds only until the queue changes, so callers use it
// straight away.
int micIndexOf(const FamilyState& state, const QString& userId)
{
    for (int i = 0; i < state.micQueue.size(); ++i)
        if (state.micQueue.at(i).userId == userId)
            return i;
    return -1;
}

HttpResponse pushAddressReply(const FamilyState& state, const HttpRequest& request, const QString& channel)
{
    const QString me = state.options.userId;
    // Both forms of the url end in a slash, so url and key can be joined directly.
    QString url = state.options.streamBase + QLatin1Char('/');
    QString stream = channel + QLatin1Char('_') + me;
    if (state.options.streamBase.isEmpty()) {
        const QString host = QString::fromLatin1(request.header("Host")).section(':', 0, 0);
        url = QStringLiteral("rtmp://%1/live/").arg(host);
    }
    // The stream name is made of the channel and the student's id, so two channels never share one
    // for him. txTime is an hour from now, written in base 16: a plain 3600 would read e10.
    const QString key = stream + QStringLiteral("?txSecret=demo%1&txTime=%2").arg(me, QString::number(now() + 3600, 16));
    return reply(QJsonObject{{"message", "success"},
                             {"chinese_message", QStringLiteral("获取成功")},
                             {"data", QJsonObject{{"push_address", QJsonObject{{"url", url}, {"key", key}}}}}});
}

// One address takes all of a student's room requests, told apart by the method field. Login is
// checked first, then the channel, so each method below can count on both; an unknown method falls
// through to "wrong".
HttpResponse roomAction(FamilyState& state, const HttpRequest& request)
{
    const QString method = request.formValue(QStringLiteral("method"));
    const QString channel = request.formValue(QStringLiteral("channel"));
    const QString me = state.options.userId;
    auto words = [](const char* message, const QString& chinese) {
        return reply(QJsonObject{{"message", message}, {"chinese_message", chinese}});
    };
    if (!state.loggedIn(request))
        return words("unLogin", QStringLiteral("请先登录"));
    if (channel.isEmpty())
        return words("noRoom", QStringLiteral("没有此直播间"));
    if (method == QLatin1String("joinMicQueue")) {
        // The demo student stands in the queue once at most: a repeated join changes nothing and
        // tells nobody.
        if (micIndexOf(state, me) >= 0)
            return words("wasRegistered", QStringLiteral("您已在连麦队列中"));
        // The agree time of 0 marks him as waiting until the tutor's agree request sets it.
        state.micQueue << MicEntry{me, state.options.nickName, now(), 0, "pc", "1",
                                   request.formValue(QStringLiteral("ask_id"))};
        channelCommand(state, channel, QStringLiteral("joinMicQueue"));
        return words("success", QStringLiteral("申请连麦成功"));
    }
    if (method == QLatin1String("getMicQueue"))
        return micQueueReply(state, channel);
    if (method == QLatin1String("getWatchQueue")) {
        QJsonArray data;
        // Counts the other watchers alone, as ++n runs only in their branch. With 10004, the demo
        // student and 10005 in the list, the names end in 1, are his own nickname, and end in 2.
        int n = 0;
        for (const QString& uid : state.watchers)
            data.append(QJsonObject{{"uid", uid},
                                    {"nick_name", uid == me ? state.options.nickName : QStringLiteral("旁听同学%1").arg(++n)},
                                    {"client_type", "pc"},
                                    {"vip", "0"}});
        return reply(QJsonObject{{"message", "success"}, {"chinese_message", QStringLiteral("获取成功")}, {"data", data}});
    }
    // Both methods take the student out of the queue and differ in the failure text. The method's
    // own name goes on as the command, so the group can tell them apart; the sender has the form
    // id@nickname, as in the tutor's end request.
    if (method == QLatin1String("closeMic") || method == QLatin1String("unRegMic")) {
        const int index = micIndexOf(state, me);
        if (index < 0)
            return words("wrong", method == QLatin1String("closeMic") ? QStringLiteral("该学生已退出")
                                                                      : QStringLiteral("操作失败"));
        state.micQueue.removeAt(index);
        channelCommand(state, channel, method, me, me + QLatin1Char('@') + state.options.nickName);
        return words("success", QStringLiteral("操作成功"));
    }
    if (method == QLatin1String("getMessage"))
        return pushAddressReply(state, request, channel);
    if (method == QLatin1String("joinWatchQueue")) {
        if (state.watchers.contains(me))
            return words("wasJoinWatchQueue", QString());
        state.watchers << me;
        channelCommand(state, channel, QStringLiteral("joinWatchQueue"));
        return words("success", QString());
    }
    if (method == QLatin1String("logoutWatchQueue")) {
        // removeOne returns false when the student was not watching, so removing and checking are
        // one step, and the group hears of a real change only.
        if (!state.watchers.removeOne(me))
            return words("logoutWatchQueueFail", QString());
        channelCommand(state, channel, QStringLiteral("logoutWatchQueue"));
        return words("success", QString());
    }
    return words("wrong", QStringLiteral("未知操作"));
}

// The tutor's controls, for a person running the demo and for tests.
void installRoomTutor(StandinHttpServer& server, const std::shared_ptr<FamilyState>& state)
{
    // The student a control is meant for: uid if given, else the demo's own user. Handlers capture
    // a copy of this lambda, and with it the shared pointer to the state.
    auto student = [state](const HttpRequest& request) {
        const QString uid = request.queryValue(QStringLiteral("uid"));
        return uid.isEmpty() ? state->options.userId : uid;
    };
    server.on("GET", "/standin/tutor/agree", [state, student](const HttpRequest& request) {
        const QString uid = student(request);
        const int index = micIndexOf(*state, uid);
        // The command below goes out even for a student who is not queued; the test just keeps an
        // index of -1 out of the list.
        if (index >= 0)
            state->micQueue[index].agreeTime = now();
        roomCommand(*state, QStringLiteral("agreeMic"), uid);
        return sentTo(*state);
    });
    server.on("GET", "/standin/tutor/end", [state, student](const HttpRequest& request) {
        const QString uid = student(request);
        const int index = micIndexOf(*state, uid);
        // Out of the queue first, then the command, so a client that asks for the queue on hearing
        // it no longer finds the student.
        if (index >= 0)
            state->micQueue.removeAt(index);
        roomCommand(*state, QStringLiteral("closeMic"), uid, kTutorId + QLatin1Char('@') + kTutorName);
        return sentTo(*state);
    });
    server.on("GET", "/standin/tutor/chat", [state](const HttpRequest& request) {
        if (state->options.echo)
            state->options.echo->sendChat(kTutorId, kTutorName, request.queryValue(QStringLiteral("text")),
                                          QStringLiteral("text"), QStringLiteral("1"));
        return sentTo(*state);
    });
    // Sends a full address below this server instead of the picture itself; installMedia draws the
    // picture when it is first asked for.
    server.on("GET", "/standin/tutor/picture", [state](const HttpRequest& request) {
        if (state->options.echo)
            state->options.echo->sendChat(kTutorId, kTutorName,
                                          baseOf(request) + QStringLiteral("/demo/pictures/board_1.png"),
                                          QStringLiteral("image"), QStringLiteral("1"));
        return sentTo(*state);
    });
    server.on("GET", "/standin/tutor/queue", [state](const HttpRequest&) {
        // Id and name come from the queue's length before the append: with the two students set up
        // at the start, the first call adds 10102 with a name ending in 2.
        const QString uid = QString::number(10100 + state->micQueue.size());
        state->micQueue << MicEntry{uid, QStringLiteral("排队同学%1").arg(state->micQueue.size()), now(), 0, "pc", "0", ""};
        roomCommand(*state, QStringLiteral("joinMicQueue"));
        return sentTo(*state);
    });
    // Passes on the given command name without data and leaves the queue and the watchers as they
    // are.
    server.on("GET", "/standin/tutor/command", [state](const HttpRequest& request) {
        roomCommand(*state, request.queryValue(QStringLiteral("name")));
        return sentTo(*state);
    });
}

void installRooms(StandinHttpServer& server, const std::shared_ptr<FamilyState>& state)
{
    // One student has been talking for two minutes and one still waits, so both forms of the agree
    // time show in the first queue reply. These ids and the watchers' below must differ from
    // options.userId, or the demo student would count as queued or watching from the start.
    state->micQueue << MicEntry{"10002", QStringLiteral("小红"), now() - 300, now() - 120, "android", "1", ""}
                    << MicEntry{"10003", QStringLiteral("小刚"), now() - 200, 0, "ios", "0", ""};
    state->watchers << QStringLiteral("10004") << QStringLiteral("10005");

    server.on("POST", "/kbtv/homework_action.php",
              [state](const HttpRequest& request) { return roomAction(*state, request); });

    server.on("GET", "/kbtv/get_room_info.php", [state](const HttpRequest& request) {
        const QString id = request.queryValue(QStringLiteral("id"));
        // An empty id or a token other than today's gives the JSON value null, not an object with
        // an error code, so a client must be ready for a reply that has no fields.
        if (id.isEmpty() || request.queryValue(QStringLiteral("token")) != demoDateToken(state->options.dateTokenWord))
            return HttpResponse::json("null");
        return reply(roomJson(id, request, state->options.streamBase));
    });

    server.on("POST", "/kbtv/ask_action.php", [state](const HttpRequest& request) {
        if (!state->loggedIn(request))
            return reply(QJsonObject{{"f", "2"}});
        const QString text = request.formValue(QStringLiteral("message"));
        if (text.trimmed().isEmpty())
            return reply(QJsonObject{{"f", "4"}});
        // size() counts UTF-16 units: 80 common Chinese characters pass, while 41 emoji outside
        // the basic plane count as 82 and are refused. Trimming serves the blank check alone; the
        // text is measured and sent with its outer spaces.
        if (text.size() > 80)
            return reply(QJsonObject{{"f", "3"}});
        // The group hears the line, the sender too: that is how it shows in his chat.
        if (state->options.echo)
            state->options.echo->sendChat(state->options.userId, state->options.nickName, text,
                                          QStringLiteral("text"), QStringLiteral("0"), QStringLiteral("1"));
        // Success is also reported without an echo server, though the line then reaches nobody.
        return reply(QJsonObject{{"f", "0"}});
    });
    installRoomTutor(server, state);
}

// ---- Questions ---------------------------------------------------------------------

QJsonObject pendingJson(const PendingQuestion& p)
{
    // The flags are the words "true" and "false", not JSON booleans. peak_period is "false" for
    // status "1" and "true" for every other status, so it changes along with the kind of question.
    return QJsonObject{{"grade", p.grade},
                       {"course", p.course},
                       {"start_time", p.startTime},
                       {"estimation_time", 6},
                       {"live_room", "true"},
                       {"similar", "true"},
                       {"similar_course", "true"},
                       {"status", p.status},
                       {"ask_id", p.askId},
                       {"title", p.title},
                       {"peak_period", p.status == QLatin1String("1") ? "false" : "true"},
                       {"invite", "false"},
                       {"invite_time", 0},
                       {"is_invite_alert", "false"},
                       {"start_name", ""},
                       {"stream", ""},
                       {"room_id", 0}};
}

QJsonArray subjectsOf(int grade)
{
    // Each step below adds to the one before: grade 7 has 3 subjects, grade 8 has 4, grade 9 has
    // 5, and from grade 10 there are 9. New ones go to the end, so a subject keeps its num in
    // every grade; one put in earlier would renumber those after it.
    QStringList names{QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语")};
    if (grade >= 8)
        names << QStringLiteral("物理");
    if (grade >= 9)
        names << QStringLiteral("化学");
    if (grade >= 10)
        names << QStringLiteral("生物") << QStringLiteral("政治") << QStringLiteral("历史") << QStringLiteral("地理");
    QJsonArray courses;
    int n = 0;
    // The numbers are computed from n so that the rows differ: the third subject gets listen 6 and
    // even_wheat 0.
    for (const QString& name : names)
        courses.append(QJsonObject{{"num", QString::number(++n)},
                                   {"subject", name},
                                   {"img", QStringLiteral("/demo/pictures/subject_%1.png").arg(n)},
                                   {"listen", QString::number(3 + n)},
                                   {"submit", "true"},
                                   {"even_wheat", QString::number(n % 3)}});
    return courses;
}

// Odd ids have an answer video; every fourth question comes without a
// picture, and every fifth answer is a video alone (no text, no pictures).
QJsonObject similarItem(int id, const HttpRequest& request)
{
    const QString base = baseOf(request);
    // An answer can be a video alone only where there is a video, and just the odd ids have one.
    // So of the multiples of five those ending in 5 qualify: 9005, 9015 and 9025, but not 9010.
    const bool videoOnly = id % 5 == 0 && id % 2 == 1;
    // Gives an empty text for a picture that is not shown, so the field is still present in the
    // item. The question's own picture is left out for 9003, 9007 and so on, where id % 4 is 3,
    // and for the video-only ids.
    auto picture = [&](const char* kind, bool shown) {
        return shown ? base + QStringLiteral("/demo/pictures/%1_%2.png").arg(QLatin1String(kind)).arg(id) : QString();
    };
    return QJsonObject{{"user_name", QStringLiteral("同学%1").arg(id % 100)},
                       {"id", id},
                       {"titles", QStringLiteral("二次函数最值问题（例 %1）").arg(id - kFirstSimilarId + 1)},
                       {"ask_answer_content", videoOnly ? QString() : QStringLiteral("先配方，再看对称轴是否落在区间内。")},
                       {"answer_sum", 1 + id % 3},
                       {"url", base + QStringLiteral("/my_ask_answer.php?id=%1").arg(id)},
                       {"is_record", id % 2},
                       {"ask_answer_url", id % 2 ? base + QStringLiteral("/clips/course_sd.mp4") : QString()},
                       {"answer_sphoto", picture("answer", !videoOnly)},
                       {"cover_path", picture("cover", true)},
                       {"ask_sphoto", picture("ask", !videoOnly && id % 4 != 3)}};
}

// The submit check of voice and video help answers by subject, so that every
// kind of answer can be tried: the other subjects may be asked at once.
struct VerifyRule {
    // Subject and message are UTF-8 bytes and need fromUtf8 before they are compared or sent; the
    // state is plain digits.
    const char* subject;
    const char* state;
    const char* message;
};
// A subject has one row at most, so the order of the rows has no effect. A subject without a row
// is accepted with state "0".
const VerifyRule kVerifyRules[] = {
    {"生物", "100006", "当前为提问高峰期，等待老师的时间可能较长，建议您选择文字辅导"},
    {"历史", "100008", "您的免费辅导次数已用完，本次辅导将按正常价格收费"},
    {"政治", "100007", "该科目暂时没有老师在线，请稍后再试，或选择文字辅导"},
    {"地理", "100001", "地理辅导暂未开放，请选择其他科目"},
};

HttpResponse verifyReply(const char* state, const char* message)
{
    return reply(QJsonObject{{"state", QLatin1String(state)}, {"message", QString::fromUtf8(message)}});
}

// Multipart submits and plain form posts carry the same fields.
QString field(const HttpRequest& request, const QString& name)
{
    // Tests the start of the header alone, because the boundary follows the type on the same line.
    if (!request.header("Content-Type").startsWith("multipart/form-data"))
        return request.formValue(name);
    // A part with a file name is an upload, not a field, and is passed over even if its name
    // matches. The first match wins and a missing field gives an empty text. The body is parsed
    // anew on each call.
    for (const MultipartPart& part : parseMultipart(request)) {
        if (QString::fromUtf8(part.name) == name && part.fileName.isEmpty())
            return QString::fromUtf8(part.data);
    }
    return QString();
}

// A photo the service takes: a JPEG or PNG (or GIF) of at most 2 MB.
bool photoAccepted(const HttpRequest& request)
{
    if (!request.header("Content-Type").startsWith("multipart/form-data"))
        return true;
    // The first part with a file name decides, and later ones are not looked at; a submit without
    // a file passes. Exactly 2,097,152 bytes still pass. The size is tested first, so a larger
    // file is not decoded at all.
    for (const MultipartPart& part : parseMultipart(request)) {
        if (!part.fileName.isEmpty())
            return part.data.size() <= 2 * 1024 * 1024 && !QImage::fromData(part.data).isNull();
    }
    return true;
}

// The checks run in the order title, photo, likeness to an answered question, and each refusal
// returns before the pending question is touched. The order matters when several apply: a blank
// title with a bad photo is answered with 100003.
HttpResponse submitQuestion(FamilyState& state, const HttpRequest& request)
{
    const QString title = field(request, QStringLiteral("title"));
    if (title.trimmed().isEmpty())
        return reply(QJsonObject{{"state", "100003"}, {"message", QStringLiteral("标题不能为空")}});
    if (!photoAccepted(request))
        return reply(QJsonObject{{"state", "100005"},
                                 {"message", QStringLiteral("请上传2M以下，格式为JPG、PNG、GIF的图片！")}});
    // A question like the demo's answered ones: the refusal names the answered one.
    if (title.contains(QStringLiteral("最值")))
        return reply(QJsonObject{{"state", "100004"},
                                 {"message", QStringLiteral("该问题已有老师解答，点击确定查看问题答案")},
                                 {"data", QJsonObject{{"id", QString::number(kFirstSimilarId)}}}});
    // Overwrites the shared question in place, whether or not the old one was finished, and sets
    // `exists` again in case it had been deleted. The id is taken before the counter goes up, so
    // the first accepted question is 5001.
    PendingQuestion& p = state.pending;
    p.exists = true;
    p.askId = state.nextQuestionId++;
    p.status = field(request, QStringLiteral("status"));
    p.title = title;
    p.content = field(request, QStringLiteral("content"));
    p.grade = field(request, QStringLiteral("grade"));
    p.course = field(request, QStringLiteral("course"));
    p.startTime = now();
    return reply(QJsonObject{{"state", "0"}, {"message", QStringLiteral("提交成功")}, {"data", pendingJson(p)}});
}

void installQuestions(StandinHttpServer& server, const std::shared_ptr<FamilyState>& state)
{
    // The question open at the start has its id from the options, not from the counter, and looks
    // two and a half minutes old.
    state->pending.askId = state->options.pendingAskId;
    state->pending.startTime = now() - 150;

    server.on("GET", "/api/ask_index.php", [state](const HttpRequest& request) {
        const QString kind = request.queryValue(QStringLiteral("get_type"));
        if (kind == QLatin1String("show_user_first"))
            return reply(QJsonObject{{"state", "0"},
                                     {"message", ""},
                                     {"data", QJsonObject{{"text", "true"}, {"audio", "true"}, {"video", "false"}}}});
        if (kind == QLatin1String("get_text_courses") || kind == QLatin1String("get_video_courses")) {
            // A missing or unreadable grade becomes 0 and is refused by the range check, so
            // subjectsOf gets 1 to 12 only.
            const int grade = request.queryValue(QStringLiteral("grade")).toInt();
            if (grade < 1 || grade > 12)
                return reply(QJsonObject{{"state", "100003"}, {"message", QStringLiteral("年级错误")}});
            return reply(QJsonObject{
                {"state", "0"},
                {"message", ""},
                {"data_list", QJsonObject{{"working_hours", QStringLiteral("每天 8:00-22:00")},
                                          {"notice", kind == QLatin1String("get_text_courses")
                                                         ? QStringLiteral("文字辅导通常在 30 分钟内回复")
                                                         : QStringLiteral("视频辅导高峰期请耐心等待")},
                                          {"courses", subjectsOf(grade)}}}});
        }
        if (kind == QLatin1String("similar_course_list")) {
            const QString title = request.queryValue(QStringLiteral("title"));
            // Pages below 1 count as page 1, and the limit is held between 1 and 50. A missing
            // limit reads as 0 and so becomes one entry a page.
            const int page = qMax(1, request.queryValue(QStringLiteral("page")).toInt());
            const int limit = qBound(1, request.queryValue(QStringLiteral("limit")).toInt(), 50);
            if (title.trimmed().isEmpty())
                return reply(QJsonObject{{"state", "100004"}, {"message", QStringLiteral("没有相关课程")}});
            const QString base = baseOf(request);
            QJsonArray list;
            // Counts from 1. Page 3 with a limit of 10 runs from 21 to qMin(30, 23) = 23 and gives
            // three entries. A page past the end gives an empty list with state "0", not an error.
            for (int i = (page - 1) * limit + 1; i <= qMin(page * limit, kCourseTotal); ++i)
                list.append(QJsonObject{{"title", QStringLiteral("%1 · 相关课程 %2").arg(title).arg(i)},
                                        {"photo", base + QStringLiteral("/demo/pictures/course_%1.png").arg(i)},
                                        {"videourl", base + QStringLiteral("/demo/videos/%1.json").arg(i)}});
            return reply(QJsonObject{{"state", "0"},
                                     {"message", ""},
                                     {"extra", QJsonObject{{"list_total", QString::number(kCourseTotal)}}},
                                     {"data_list", list}});
        }
        return reply(QJsonObject{{"state", "100002"}, {"message", "unknown get_type"}});
    });

    server.on("GET", "/api/user_submit_verify.php", [](const HttpRequest& request) {
        const QString status = request.queryValue(QStringLiteral("status"));
        // Status 1 is accepted before subject and stage are looked at; 2 and 3 must bring both and
        // then pass through the table of rules.
        if (status == QLatin1String("1"))
            return verifyReply("0", "可以提问");
        if (status != QLatin1String("2") && status != QLatin1String("3"))
            return verifyReply("100010", "参数错误");
        const QString subject = request.queryValue(QStringLiteral("subject"));
        if (subject.isEmpty() || request.queryValue(QStringLiteral("stage")).isEmpty())
            return verifyReply("100002", "请选择科目");
        for (const VerifyRule& rule : kVerifyRules) {
            if (subject == QString::fromUtf8(rule.subject))
                return verifyReply(rule.state, rule.message);
        }
        return verifyReply("0", "可以提问");
    });

    // Questions, as a plain form or as multipart with a photo; an accepted one
    // becomes the pending question.
    auto submit = [state](const HttpRequest& request) { return submitQuestion(*state, request); };
    // One handler serves both addresses: the kind of question is read from the status field, not
    // from the path.
    server.on("POST", "/api/user_text_submit.php", submit);
    server.on("POST", "/api/user_video_submit.php", submit);

    server.on("GET", "/api/user_question.php", [state](const HttpRequest& request) {
        const QString type = request.queryValue(QStringLiteral("type"));
        // A reference, so the changes made below last beyond this request.
        PendingQuestion& p = state->pending;
        if (type == QLatin1String("get_user_last_question")) {
            // Having no open question is a success with total "0" and no data, not an error. A
            // user name other than the demo's gets the same answer.
            if (request.queryValue(QStringLiteral("user_name")) != state->options.userName || !p.exists)
                return reply(QJsonObject{{"state", "0"}, {"message", "success"}, {"total", "0"}});
            return reply(QJsonObject{{"state", "0"}, {"message", ""}, {"total", "1"}, {"data", pendingJson(p)}});
        }
        // The requests from here on act on one question and must name it by its id. A deleted
        // question counts as unknown, so a second delete with the same id gets 100004.
        const bool known = p.exists && request.queryValue(QStringLiteral("ask_id")) == QString::number(p.askId);
        if (!known)
            return reply(QJsonObject{{"state", "100004"}, {"message", QStringLiteral("问题不存在")}});
        if (type == QLatin1String("video_update_text")) {
            // From now on pendingJson reports status "1" and with it a peak_period of "false".
            p.status = QStringLiteral("1");
            return reply(QJsonObject{{"state", "0"}, {"message", QStringLiteral("已转为文字提问")}, {"total", "1"}});
        }
        if (type == QLatin1String("listen"))
            return reply(QJsonObject{{"state", "0"},
                                     {"message", ""},
                                     {"total", "1"},
                                     {"data", QJsonObject{{"stream", state->options.listenChannel},
                                                          {"id", state->options.listenRoomId}}}});
        if (type == QLatin1String("delete_ask")) {
            p.exists = false;
            return reply(QJsonObject{{"state", "0"}, {"message", QStringLiteral("删除成功")}});
        }
        return reply(QJsonObject{{"state", "100001"}, {"message", QStringLiteral("参数错误")}});
    });

    // The student's own question, or a similar question with its answers.
    server.on("GET", "/my_ask_answer.php", [state](const HttpRequest& request) {
        const int id = request.queryValue(QStringLiteral("id")).toInt();
        const PendingQuestion& p = state->pending;
        const QString base = baseOf(request);
        // The student's own question is looked for first; its reply has no answer_list at all, so
        // a client must not expect one.
        if (p.exists && id == p.askId)
            return reply(QJsonObject{
                {"status", "0"},
                {"msg", QStringLiteral("获取成功")},
                {"question_detail", QJsonObject{{"id", QString::number(p.askId)},
                                                {"ask_title", p.title},
                                                {"ask_content", p.content},
                                                {"ask_time", QString::number(p.startTime)},
                                                {"class", QStringLiteral("初三")},
                                                {"subject", QStringLiteral("数学")},
                                                {"ask_pic", base + QStringLiteral("/demo/pictures/question_%1.png").arg(p.askId)}}}});
        // Takes 9001 to 9028. Any other id gets a detail with an empty id, as does an unreadable
        // one, which toInt turns into 0. The status is "0" here and for the student's own question
        // alike, so the empty id is what marks the failure.
        if (id < kFirstSimilarId || id >= kFirstSimilarId + kSimilarTotal)
            return reply(QJsonObject{{"status", "0"}, {"msg", QStringLiteral("问题不存在")},
                                     {"question_detail", QJsonObject{{"id", ""}}}});
        QJsonArray answers;
        // Each question has two answers, one and two days old. Their ids put the answer's number
        // behind the question's: 9001 gives 90011 and 90012. Both name the same clip, the first as
        // video and the second as audio.
        for (int a = 1; a <= 2; ++a)
            answers.append(QJsonObject{
                {"id", QString::number(id * 10 + a)},
                {"answer_name", a == 1 ? QStringLiteral("王老师") : QStringLiteral("李老师")},
                {"answer_content", QStringLiteral("配方得 y = (x-2)² - 1，最小值为 -1。")},
                {"answer_time", QString::number(now() - 86400 * a)},
                {"answer_head", base + QStringLiteral("/demo/pictures/teacher_%1.png").arg(a)},
                {"is_check", a == 1 ? "1" : "0"},
                {"answer_pic", base + QStringLiteral("/demo/pictures/answer_%1.png").arg(id)},
                {"answer_count", QString::number(a)},
                {"grades", "5"},
                {"comment", QStringLiteral("讲得很清楚")},
                {"status", "1"},
                {"record_url", QJsonObject{{"record_url", base + QStringLiteral("/clips/course_sd.mp4")},
                                           {"type", a == 1 ? "video" : "audio"}}}});
        // The title is read out of similarItem, so the detail shows the same words as the search
        // list. The status is the number 1 here, not the text "0" of the two replies above.
        return reply(QJsonObject{
            {"status", 1},
            {"msg", QStringLiteral("获取成功")},
            {"question_detail", QJsonObject{{"id", QString::number(id)},
                                            {"ask_title", similarItem(id, request).value("titles")},
                                            {"ask_content", QStringLiteral("求函数在区间上的最小值。")},
                                            {"is_answer", "1"},
                                            {"ask_time", QString::number(now() - 86400 * 3)},
                                            {"class", QStringLiteral("初三")},
                                            {"subject", QStringLiteral("数学")},
                                            {"ask_pic", base + QStringLiteral("/demo/pictures/ask_%1.png").arg(id)},
                                            {"check_ask", "1"},
                                            {"recontxts", ""},
                                            {"status", "2"}}},
            {"answer_list", answers}});
    });

    server.on("GET", "/api/similar_ask_search.php", [state](const HttpRequest& request) {
        if (request.queryValue(QStringLiteral("access_token")) != demoDateToken(state->options.dateTokenWord))
            return reply(QJsonObject{{"status", 101}, {"message", "bad token"}, {"chinese_message", QStringLiteral("令牌无效")}});
        // The id has to be present but is not looked up: each question gets the same 28 similar
        // ones.
        if (request.queryValue(QStringLiteral("ask_id")).isEmpty())
            return reply(QJsonObject{{"status", 102}, {"message", "no ask_id"}, {"chinese_message", QStringLiteral("参数错误")}});
        // A client can ask for fewer than five a page but not for more; a missing pageSize reads
        // as 0 and becomes 1.
        const int size = qBound(1, request.queryValue(QStringLiteral("pageSize")).toInt(), kSimilarPerPage);
        // At 5 a page the 28 questions fill (28 + 4) / 5 = 6 pages, and the last holds indexes 25
        // to 27, ids 9026 to 9028. A page past that is refused with 103, unlike in
        // similar_course_list.
        const int pages = (kSimilarTotal + size - 1) / size;
        const int page = request.queryValue(QStringLiteral("page")).toInt();
        if (page < 1 || page > pages)
            return reply(QJsonObject{{"status", 103}, {"message", "no page"}, {"chinese_message", QStringLiteral("没有更多了")}});
        QJsonArray items;
        for (int i = (page - 1) * size; i < qMin(page * size, kSimilarTotal); ++i)
            items.append(similarItem(kFirstSimilarId + i, request));
        return reply(QJsonObject{{"status", 200},
                                 {"message", "ok"},
                                 {"chinese_message", QStringLiteral("获取成功")},
                                 {"data", QJsonObject{{"page", page},
                                                      {"num", pages},
                                                      {"max", QString::number(kSimilarTotal)},
                                                      {"title", state->pending.title},
                                                      {"data", items}}}});
    });
}

// ---- Pictures and video addresses ---------------------------------------------------

void installMedia(StandinHttpServer& server, const std::shared_ptr<FamilyState>& state)
{
    // Pictures are made on first request and kept: a colour per name.
    server.onPrefix("GET", "/demo/pictures/", [state](const HttpRequest& request) {
        const QString name = QString::fromUtf8(request.path.mid(int(qstrlen("/demo/pictures/"))));
        // What follows the prefix serves as the key of the picture store, so just a bare name
        // ending in .png is taken; a deeper path is not found.
        if (!name.endsWith(QLatin1String(".png")) || name.contains(QLatin1Char('/')))
            return HttpResponse::notFound();
        if (!state->pictures.contains(name)) {
            const uint hash = qHash(name);
            // The mask clears bit 0x40 of each colour channel and the OR sets it, so no channel
            // falls below 0x40 and no picture is black. A channel of 0x00 in the hash becomes
            // 0x40, and 0x80 becomes 0xC0.
            state->pictures.insert(name, demoPicturePng(160, 120, 0x404040u | (hash & 0xBFBFBFu)));
        }
        return HttpResponse::text(state->pictures.value(name), "image/png");
    });

    server.onPrefix("GET", "/demo/videos/", [](const HttpRequest& request) {
        // The path after the prefix plays no part, so every video has the same clips.
        // installClipFeed serves "/clips/", not this function, so the addresses lead to a video
        // only when that is installed on the same server.
        const QString base = baseOf(request) + QStringLiteral("/clips/");
        return reply(QJsonObject{{"bq", base + QStringLiteral("course_sd.mp4")},
                                 {"gq", base + QStringLiteral("course_hd.mp4")},
                                 {"cq", base + QStringLiteral("course_shd.mp4")},
                                 {"url", base + QStringLiteral("course_hd.mp4")}});
    });
}

} // namespace

QString demoTeacherStream(const QString& streamBase)
{
    // Whatever publishes the demo streams must use this ending and the one in demoDocumentStream,
    // as roomJson hands out both addresses without checking that a stream is there.
    return streamBase + QStringLiteral("/demo_teacher");
}

QString demoDocumentStream(const QString& streamBase)
{
    return streamBase + QStringLiteral("/demo_document");
}

QString demoDateToken(const QString& word)
{
    // The local date comes first, then the word, with nothing between them; the result is 32
    // lower-case hex digits. It changes at local midnight, so a token made just before is refused
    // just after, and client and server must agree on the date.
    const QByteArray text = (QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + word).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QByteArray demoPicturePng(int width, int height, unsigned int rgb)
{
    // Pixels are set directly: painting text or paths would need a GUI application.
    QImage image(width, height, QImage::Format_RGB32);
    // fromRgb ignores the alpha byte, so a plain 0xRRGGBB value is enough.
    image.fill(QColor::fromRgb(rgb));
    const QRgb light = qRgb(250, 250, 245);
    // A light disc in the middle and a light bar along the bottom. At 160 by 120 the disc has its
    // centre at (80, 60) and a radius of 30, and the bar covers the rows from 105 down. Below a
    // height of 8 the bar vanishes, since height / 8 is then 0.
    const int cx = width / 2, cy = height / 2, r = qMin(width, height) / 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r || y >= height - height / 8)
                image.setPixel(x, y, light);
        }
    }
    QByteArray bytes;
    // save encodes the PNG into `bytes` through this buffer, without a file; the buffer has to be
    // open for writing before that.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Each call makes a state of its own, so two servers do not share lessons or queues. The handlers
// keep it alive after this function returns. loggedIn must hold a function, since the handlers
// call it without testing for an empty one.
void installDemoFamilies(StandinHttpServer& server, const DemoFamilyOptions& options,
                         std::function<bool(const HttpRequest&)> loggedIn)
{
    auto state = std::make_shared<FamilyState>();
    // Set before the install functions run, because installQuestions reads pendingAskId from the
    // options at once and not on a later request.
    state->options = options;
    state->loggedIn = std::move(loggedIn);
    makeLessons(*state);
    installTutor(server, state);
    installRooms(server, state);
    installQuestions(server, state);
    installMedia(server, state);
}

} // namespace standin
