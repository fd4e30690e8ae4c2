/*
 * Turns the reply signals of a BusinessLogicManager into text lines and gives tests the tables and
 * helpers to compare them. A ReplyRecorder is connected to a manager first; then a reply body is
 * fed straight in, as recordReply() does, or a request is sent and awaited, as sendAndWait() does.
 * Each slot appends its line to the recorder, so lines stand in the order of emission, and a
 * signal emitted before the recorder was connected leaves none. The field functions fix the order
 * of a record's values, which expected lines depend on. The builder helpers check a request alone,
 * with neither manager nor recorder.
 */
#pragma once
// The tests' one recorder of the request pipeline: flattens every reply signal
// of a BusinessLogicManager (account, lock, lesson, room, question and course
// families, sigReLogin and sigTimeout) into "name(arg,arg,...)" lines, so a
// test compares the whole outcome of a reply, nothing emitted included.
// Records appear as their fields joined by "/", lists as [a|b], bytes as hex.

#include <QObject>
#include <QUrl>
#include <QStringList>
#include <QTest>
#include <functional>

#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/NetMessage.h"
#include "ClientTestEnv.h"
#include "DemoService.h"
#include "StandinHttpServer.h"

namespace replies {

// Starts the demo stand-in service (a child of `owner`) and points the
// client's settings at it.
inline bool startDemoService(QObject* owner, standin::StandinHttpServer*& server,
                             standin::ClientTestEnv*& env)
{
    // When listen() fails, `server` already points at the new object and `env` is left as the
    // caller had it, so the caller must look at the result before using either.
    server = new standin::StandinHttpServer(owner);
    if (!server->listen())
        return false;
    standin::installDemoService(*server);
    // The base address is asked for only once listen() has succeeded. No owner is passed here, so
    // the environment is the caller's to delete.
    env = new standin::ClientTestEnv(server->baseUrl());
    return true;
}

// Spells a flag as a word, since QString::arg() given a bool would print 1 or 0. It also makes the
// flag a QString, which the calls of arg() with several arguments need.
inline QString b(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// `fields` turns one item into its strings. Two watch records become "[7/Ann/pc/1|8/Bob/pc/0]",
// and no items at all give "[]". An empty field leaves its slashes in place, so the fields after
// it keep their positions. Values go in without escaping.
template <typename T, typename F>
QString list(const std::vector<T>& items, F fields)
{
    QStringList out;
    for (const T& item : items)
        out << fields(item).join(QLatin1Char('/'));
    return QLatin1Char('[') + out.join(QLatin1Char('|')) + QLatin1Char(']');
}

// A field added, dropped or moved here changes the expected line of every test that records a
// lesson; the same holds for the field functions below.
inline QStringList lessonFields(const PersonalItemInf& l)
{
    return {l.s_time, l.e_time, l.class_information, l.stage, l.subject, l.user_name, l.nick_name,
            l.teacher_id, l.picture, l.lessonid, l.roomid, l.stream, QString::number(l.status)};
}

inline QStringList micFields(const MicElement& m)
{
    return {m.student_user_id, m.student_nick_name, m.reg_time, m.agree_talk_time, m.channel, m.ask_id,
            m.client_type, m.vip};
}

inline QStringList watchFields(const WatchElement& w)
{
    return {w.uid, w.nick_name, w.client_type, w.vip};
}

// A room is a single record, so its slot joins these fields directly and the line has no brackets
// around them. The submitted and the viewed question are handled the same way.
inline QStringList roomFields(const RoomInfo& r)
{
    return {r.id, r.title, r.stream, r.room_info, r.star_name, r.star_age, r.star_level, r.star_info, r.voice,
            r.close_talk, r.user_name, r.watch_num, r.auto_chat, r.aliyun_rtmp_video_url, r.aliyun_rtmp_record_url,
            r.aliyun_rtmp_url, r.teacher_uid};
}

// Times and ids that are numbers are written in plain decimal, so a zero shows as "0", while an
// empty string field shows as nothing between two slashes.
inline QStringList submitFields(const SubmitQuestionInf& s)
{
    return {s.grade, s.course, QString::number(s.start_time), QString::number(s.estimation_time), s.live_room,
            s.similar, s.similar_course, s.status, QString::number(s.ask_id), s.title, s.peak_period, s.invite,
            QString::number(s.invite_time), s.is_invite_alert, s.start_name, s.stream, QString::number(s.room_id)};
}

inline QStringList viewFields(const ViewQuestionInf& v)
{
    return {v.id, v.ask_title, v.ask_content, v.ask_time, v.class_, v.subject, v.ask_pic};
}

inline QStringList subjectFields(const SubjectList& s)
{
    return {s.num, s.subject, s.img, s.listen, s.submit, s.even_wheat};
}

inline QStringList courseFields(const RelatedVideoItem& c)
{
    return {QString::number(c.id), c.title, c.photo, c.description, c.videourl, c.teacher, c.duration};
}

inline QStringList similarFields(const SimilarIssueItem& s)
{
    return {s.user_name, QString::number(s.id), s.titles, s.ask_answer_content, QString::number(s.answer_sum), s.url,
            QString::number(s.is_record), s.ask_answer_url, s.answer_sphoto, s.cover_path, s.ask_sphoto};
}

inline QStringList answerFields(const IssueAnswerData& a)
{
    return {a.id, a.answer_name, a.answer_content, a.answer_time, a.answer_head, a.is_check, a.answer_pic,
            a.answer_count, a.grades, a.comment, a.status, a.record_url, a.record_type};
}

inline QStringList tutorTimeFields(const UserTutorTime& t)
{
    return {t.grade, t.tutor_time, t.fail_time};
}

// The answers in d.answer_list are left out here; the sigSimilarUrl slot adds them after one more
// "/" as a bracketed list made with answerFields().
inline QStringList detailFields(const IssueDetailData& d)
{
    return {d.id, d.ask_title, d.ask_content, d.is_answer, d.ask_time, d.class_, d.subject, d.ask_pic, d.check_ask,
            d.recontxts, d.status};
}

// The slots hold a pointer to this object and stay connected until the manager is gone, so the
// manager must emit nothing once the recorder is destroyed. A copy would take over the lines so
// far but get no new ones, as the slots still write to the first object.
class ReplyRecorder {
public:
    explicit ReplyRecorder(BusinessLogicManager* m)
    {
        using M = BusinessLogicManager;
        // The slots below outlive this constructor, so they copy this small lambda by value. What
        // the copies share is the pointer to the recorder, and through it the one list.
        auto add = [this](const QString& s) { lines << s; };
        QObject::connect(m, &M::sigTimeout, [=](QString t) { add("sigTimeout(" + t + ")"); });
        QObject::connect(m, &M::sigReLogin, [=] { add("sigReLogin()"); });
        // Makes the slot for signals of the shape flag, text, code. The strings fill %1 to %3 in
        // one call and the number takes the lowest marker left, %4: true, "ok" and 200 give
        // "sigCloseMic(true,ok,200)". The slot keeps the `name` pointer itself, so pass a string
        // literal.
        auto three = [=](const char* name) {
            return [=](bool ok, QString text, int code) {
                add(QStringLiteral("%1(%2,%3,%4)").arg(QLatin1String(name), b(ok), text).arg(code));
            };
        };
        // Account and session
        QObject::connect(m, &M::sigUpdate, [=](bool ok, QString a, QString c, QString d, QString e) {
            add(QStringLiteral("sigUpdate(%1,%2,%3,%4,%5)").arg(b(ok), a, c, d, e));
        });
        QObject::connect(m, &M::sigLoginCheck, three("sigLoginCheck"));
        QObject::connect(m, &M::sigLoginVerification, three("sigLoginVerification"));
        QObject::connect(m, &M::sigEchoServer, three("sigEchoServer"));
        QObject::connect(m, &M::sigPersonalCenterCode, [=](bool ok, QStringList items, int code) {
            // The items are plain strings and need no list(): "a" and "b" are joined to "a|b", and
            // the brackets come from the pattern.
            add(QStringLiteral("sigPersonalCenterCode(%1,[%2],%3)").arg(b(ok), items.join('|')).arg(code));
        });
        QObject::connect(m, &M::sigUserTutorTime, [=](bool ok, QString t, std::vector<UserTutorTime> v) {
            add(QStringLiteral("sigUserTutorTime(%1,%2,%3)").arg(b(ok), t, list(v, tutorTimeFields)));
        });
        // Lock and feedback
        auto lock = [=](const char* name) {
            // The status arrives as a non-const reference to the emitter's own string, which later
            // slots see too, so the slot must only read it. The same goes for the vectors and
            // structs taken by reference further down.
            return [=](bool ok, QString& status, QString message, int code) {
                add(QStringLiteral("%1(%2,%3,%4,%5)").arg(QLatin1String(name), b(ok), status, message).arg(code));
            };
        };
        QObject::connect(m, &M::sigGameCheckLockStatus, lock("sigGameCheckLockStatus"));
        QObject::connect(m, &M::sigGameLockStatus, lock("sigGameLockStatus"));
        QObject::connect(m, &M::sigGameLock, lock("sigGameLock"));
        QObject::connect(m, &M::sigGameUnLock, lock("sigGameUnLock"));
        QObject::connect(m, &M::sigGameNextLoginLock, lock("sigGameNextLoginLock"));
        QObject::connect(m, &M::sigMenuFeedback, lock("sigMenuFeedback"));
        // Lessons
        QObject::connect(m, &M::sigPersonal, [=](bool ok, QString t, std::vector<PersonalItemInf>& v, int cnt, int cur, int code) {
            // Each single arg() fills the lowest marker still open, so the order of the calls
            // decides which number lands where: count 12, current 1 and code 200 end the line as
            // ",12,1,200)".
            add(QStringLiteral("sigPersonal(%1,%2,%3,%4,%5,%6)").arg(b(ok), t, list(v, lessonFields)).arg(cnt).arg(cur).arg(code));
        });
        QObject::connect(m, &M::sigSearchLiveStatus, three("sigSearchLiveStatus"));
        QObject::connect(m, &M::sigCancelCourse, three("sigCancelCourse"));
        QObject::connect(m, &M::sigAddClassInfo, three("sigAddClassInfo"));
        QObject::connect(m, &M::sigCheckAppointment, [=](bool ok, QString s, QString t, int code) {
            add(QStringLiteral("sigCheckAppointment(%1,%2,%3,%4)").arg(b(ok), s, t).arg(code));
        });
        QObject::connect(m, &M::sigOrderFree, three("sigOrderFree"));
        // Rooms
        QObject::connect(m, &M::sigJoinMicQueue, three("sigJoinMicQueue"));
        QObject::connect(m, &M::sigGetMicQueue, [=](bool ok, QString t, std::vector<MicElement>& v, int code) {
            add(QStringLiteral("sigGetMicQueue(%1,%2,%3,%4)").arg(b(ok), t, list(v, micFields)).arg(code));
        });
        QObject::connect(m, &M::sigGetIsMicQueue, [=](bool ok, QString t, std::vector<MicElement>& v, int code) {
            add(QStringLiteral("sigGetIsMicQueue(%1,%2,%3,%4)").arg(b(ok), t, list(v, micFields)).arg(code));
        });
        QObject::connect(m, &M::sigGetWatchQueue, [=](bool ok, QString t, std::vector<WatchElement>& v, int code) {
            add(QStringLiteral("sigGetWatchQueue(%1,%2,%3,%4)").arg(b(ok), t, list(v, watchFields)).arg(code));
        });
        QObject::connect(m, &M::sigCloseMic, three("sigCloseMic"));
        QObject::connect(m, &M::sigUnRegMic, three("sigUnRegMic"));
        QObject::connect(m, &M::sigGetMessage, [=](bool ok, QString t, QString address, int code) {
            add(QStringLiteral("sigGetMessage(%1,%2,%3,%4)").arg(b(ok), t, address).arg(code));
        });
        QObject::connect(m, &M::sigGetRoomInfo, [=](bool ok, QString t, RoomInfo r, int code) {
            add(QStringLiteral("sigGetRoomInfo(%1,%2,%3,%4)").arg(b(ok), t, roomFields(r).join('/')).arg(code));
        });
        QObject::connect(m, &M::sigAskAction, three("sigAskAction"));
        QObject::connect(m, &M::sigJoinWatchQueue, three("sigJoinWatchQueue"));
        QObject::connect(m, &M::sigLogoutWatchQueue, three("sigLogoutWatchQueue"));
        // Questions
        QObject::connect(m, &M::sigShowUserFirst, [=](bool ok, QString t, bool x, bool a, bool v, int code) {
            add(QStringLiteral("sigShowUserFirst(%1,%2,%3,%4,%5,%6)").arg(b(ok), t, b(x), b(a), b(v)).arg(code));
        });
        QObject::connect(m, &M::sigGetSubjectList,
                         [=](bool ok, QString t, QString w, QString n, std::vector<SubjectList>& v, int code) {
                             add(QStringLiteral("sigGetSubjectList(%1,%2,%3,%4,%5,%6)")
                                     .arg(b(ok), t, w, n, list(v, subjectFields))
                                     .arg(code));
                         });
        QObject::connect(m, &M::sigVerifySubmit, [=](bool ok, QString t, QString s, int code) {
            add(QStringLiteral("sigVerifySubmit(%1,%2,%3,%4)").arg(b(ok), t, s).arg(code));
        });
        QObject::connect(m, &M::sigSubmitQuestion, [=](bool ok, QString t, SubmitQuestionInf s, int code) {
            add(QStringLiteral("sigSubmitQuestion(%1,%2,%3,%4)").arg(b(ok), t, submitFields(s).join('/')).arg(code));
        });
        QObject::connect(m, &M::sigViewQuestion, [=](bool ok, QString t, ViewQuestionInf v, int code) {
            add(QStringLiteral("sigViewQuestion(%1,%2,%3,%4)").arg(b(ok), t, viewFields(v).join('/')).arg(code));
        });
        QObject::connect(m, &M::sigTransformToText, three("sigTransformToText"));
        QObject::connect(m, &M::sigListen, [=](bool ok, QString s, QString t, QString st, QString r, int code) {
            add(QStringLiteral("sigListen(%1,%2,%3,%4,%5,%6)").arg(b(ok), s, t, st, r).arg(code));
        });
        QObject::connect(m, &M::sigDeleteQuestion, [=](bool ok, QString s, QString t, int code) {
            add(QStringLiteral("sigDeleteQuestion(%1,%2,%3,%4)").arg(b(ok), s, t).arg(code));
        });
        // Courses and similar questions
        QObject::connect(m, &M::sigRelevantCourses,
                         [=](bool ok, QString s, QString t, QString total, RelatedVideoList& l, int code) {
                             // Only data_list is taken from the RelatedVideoList, so the line
                             // tells nothing about whatever else the struct holds.
                             add(QStringLiteral("sigRelevantCourses(%1,%2,%3,%4,%5,%6)")
                                     .arg(b(ok), s, t, total, list(l.data_list, courseFields))
                                     .arg(code));
                         });
        // Hex keeps zero bytes and unprintable ones readable in a line: the bytes 00 and ff become
        // "00ff". An empty picture leaves nothing between its commas, as in
        // "sigCoursePicture(false,t,,0)".
        auto picture = [=](const char* name) {
            return [=](bool ok, QString t, QByteArray bytes, int code) {
                add(QStringLiteral("%1(%2,%3,%4,%5)")
                        .arg(QLatin1String(name), b(ok), t, QString::fromLatin1(bytes.toHex()))
                        .arg(code));
            };
        };
        QObject::connect(m, &M::sigCoursePicture, picture("sigCoursePicture"));
        QObject::connect(m, &M::sigSimilarAskSphoto, picture("sigSimilarAskSphoto"));
        QObject::connect(m, &M::sigSimilarAnswerSphoto, picture("sigSimilarAnswerSphoto"));
        QObject::connect(m, &M::sigCourseVideos, [=](bool ok, QString t, VideoUrlList& u, int code) {
            // Addresses hold slashes of their own, so this line can be compared as a whole but not
            // split back into its four addresses.
            add(QStringLiteral("sigCourseVideos(%1,%2,%3/%4/%5/%6,%7)")
                    .arg(b(ok), t, u.url_sd, u.url_hd, u.url_shd, u.url_current)
                    .arg(code));
        });
        QObject::connect(m, &M::sigSimilarIssues, [=](bool ok, QString s, QString t, IssAllData& p, int code) {
            // The calls follow the markers: three strings for %1 to %3, page and num for %4 and
            // %5, three strings for %6 to %8, then the code for %9. Page 1, num 10, max "3", title
            // "t" and no data read "1/10/3/t/[]".
            add(QStringLiteral("sigSimilarIssues(%1,%2,%3,%4/%5/%6/%7/%8,%9)")
                    .arg(b(ok), s, t)
                    .arg(p.page)
                    .arg(p.num)
                    .arg(p.max, p.title, list(p.data, similarFields))
                    .arg(code));
        });
        QObject::connect(m, &M::sigSimilarUrl, [=](bool ok, QString t, IssueDetailData& d, int code) {
            add(QStringLiteral("sigSimilarUrl(%1,%2,%3/%4,%5)")
                    .arg(b(ok), t, detailFields(d).join('/'), list(d.answer_list, answerFields))
                    .arg(code));
        });
    }
    // An empty list means that none of the connected signals fired. Nothing here clears it, so
    // with a recorder used for several requests, look at what was added since the last one.
    QStringList lines;
};

// The address and the body are taken as given, so values with special characters have to go
// through enc() first. With the defaults it is a "get" with an empty body.
inline NetMessage message(const QString& type, const QString& url, const QString& method = "get",
                          const QByteArray& body = QByteArray())
{
    NetMessage msg;
    msg.type = type;
    msg.url = url;
    msg.method = method;
    msg.body = body;
    return msg;
}

// Encodes the UTF-8 bytes of the value: "a b&c" becomes "a%20b%26c", with the space as %20 and not
// "+". The result is plain ASCII, so fromLatin1() loses nothing.
inline QString enc(const QString& v)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(v));
}

// A fresh manager per reply, so no line of an earlier row leaks into the next.
inline QStringList recordReply(const QString& type, const QByteArray& body)
{
    // The recorder is connected before the reply is handed over. No event loop runs here, so the
    // result holds just what was emitted before on_comming_msg() returned.
    BusinessLogicManager manager;
    ReplyRecorder rec(&manager);
    manager.on_comming_msg(type, body);
    return rec.lines;
}

// The table of a handlers() test: reply type, body, and every line it records.
inline void addHandlerColumns()
{
    // Call this before the first addHandlerRow(), which streams its values in this same order.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");
}

// An empty `expected` states that the reply must emit none of the recorded signals.
inline void addHandlerRow(const char* name, const char* type, const QByteArray& body, const QStringList& expected)
{
    QTest::newRow(name) << QString::fromLatin1(type) << body << expected;
}

// The table of a builders test: the request built, then its type word,
// method, address ("B" standing for the host) and form body.
inline void addBuilderColumns()
{
    // `msg` is the request under test, the other four are expected values that
    // compareBuiltRequest() looks up by name. Rows must stream their values in this order.
    QTest::addColumn<NetMessage>("msg");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("body");
}

// Compares the current row's request with the fields the row expects.
inline void compareBuiltRequest(const QString& host)
{
    QFETCH(NetMessage, msg);
    // A failing QTEST returns from this function at once, so one run reports only the first field
    // that differs.
    QTEST(msg.type, "type");
    QTEST(msg.method, "method");
    QTEST(msg.url.replace(host, "B"), "url");
    QTEST(msg.body, "body");
}

// The request goes the whole way through the client; "" when no reply line comes within five seconds.
inline QString sendAndWait(BusinessLogicManager* manager, const ReplyRecorder& rec, NetMessage msg)
{
    // Counted before the request goes out, so a line recorded while netRequest() still runs counts
    // as well.
    const int before = rec.lines.size();
    manager->netRequest(msg);
    // The wait keeps the event loop going so that the answer can come in. Any new line ends it, a
    // sigTimeout included, and if several have come, the last is returned. `rec` must be connected
    // to this same manager.
    return QTest::qWaitFor([&] { return rec.lines.size() > before; }, 5000) ? rec.lines.last() : QString();
}

} // namespace replies
