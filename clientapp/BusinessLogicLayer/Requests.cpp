#include "BusinessLogicLayer/Requests.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>
#include <initializer_list>
#include <utility>

#include "OutsideAddress.h"
#include "Utils/Md5Helper.h"
#include "Utils/ServiceConfig.h"
#include "Utils/Session.h"
#include "Utils/Utils.h"

namespace Requests {

namespace {

std::function<QDate()>& dateSource()
{
    static std::function<QDate()> source;
    return source;
}

using Pair = std::pair<QString, QString>;

QString enc(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString pairs(std::initializer_list<Pair> items)
{
    QStringList out;
    for (const Pair& p : items)
        out << p.first + QLatin1Char('=') + enc(p.second);
    return out.join(QLatin1Char('&'));
}

NetMessage get(const QString& type, const QString& url)
{
    NetMessage msg;
    msg.type = type;
    msg.url = url;
    msg.method = QStringLiteral("get");
    return msg;
}

NetMessage getWithQuery(const QString& type, const QString& hostAndPath, std::initializer_list<Pair> items)
{
    return get(type, hostAndPath + QLatin1Char('?') + pairs(items));
}

NetMessage post(const QString& type, const QString& url, const QString& body)
{
    NetMessage msg;
    msg.type = type;
    msg.url = url;
    msg.method = QStringLiteral("post");
    msg.body = body.toUtf8();
    return msg;
}

QString mainHost(const char* path)
{
    return ServiceConfig::mainWebHost() + QLatin1String(path);
}

QString questionHost(const char* path)
{
    return ServiceConfig::questionHost() + QLatin1String(path);
}

// The lock service's requests differ by "type" and at most one further pair.
NetMessage lockRequest(const QString& requestType, const char* type, std::initializer_list<Pair> further = {})
{
    QString query = pairs({{QStringLiteral("user_name"), currentUserName}, {QStringLiteral("type"), QLatin1String(type)}});
    if (further.size() > 0)
        query += QLatin1Char('&') + pairs(further);
    return get(requestType, mainHost("/space/api/game_pwd.php") + QLatin1Char('?') + query);
}

QString lessonStart(const QString& sTime)
{
    return QDateTime::fromSecsSinceEpoch(sTime.toLongLong()).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

// Queue requests: "method=<name>&channel=<channel>" and the further pairs.
NetMessage roomAction(const QString& type, const char* method, const QString& channel,
                      std::initializer_list<Pair> further = {})
{
    QString body = pairs({{QStringLiteral("method"), QLatin1String(method)}, {QStringLiteral("channel"), channel}});
    if (further.size() > 0)
        body += QLatin1Char('&') + pairs(further);
    return post(type, mainHost("/kbtv/homework_action.php"), body);
}

NetMessage roomQueue(const QString& type, const char* method, Room room, const QString& channel)
{
    if (room == Room::Tutor)
        return roomAction(type, method, channel, {{QStringLiteral("mic_type"), QStringLiteral("1")}});
    return roomAction(type, method, channel);
}

QString helpStatus(const QString& helpType)
{
    if (helpType == QStringLiteral("文字辅导"))
        return QStringLiteral("1");
    if (helpType == QStringLiteral("视频辅导"))
        return QStringLiteral("2");
    if (helpType == QStringLiteral("语音辅导"))
        return QStringLiteral("3");
    return QStringLiteral("0");
}

const QStringList& gradeNames()
{
    static const QStringList names{
        QStringLiteral("一年级"), QStringLiteral("二年级"), QStringLiteral("三年级"), QStringLiteral("四年级"),
        QStringLiteral("五年级"), QStringLiteral("六年级"), QStringLiteral("初一"),   QStringLiteral("初二"),
        QStringLiteral("初三"),   QStringLiteral("高一"),   QStringLiteral("高二"),   QStringLiteral("高三")};
    return names;
}

} // namespace

// ---- Date token -----------------------------------------------------------

QString dateToken(const QDate& date)
{
    return Md5Helper::instance().md5Hex(date.toString(QStringLiteral("yyyy-MM-dd")) + ServiceConfig::dateTokenWord());
}

QString dateToken()
{
    const auto& source = dateSource();
    return dateToken(source ? source() : QDate::currentDate());
}

#ifdef KOBALU_TEST_HOOKS
void setDateSource(std::function<QDate()> source)
{
    dateSource() = std::move(source);
}
#endif

// ---- Codes -------------------------------------------------------------------

QString gradeCode(const QString& gradeName)
{
    const int index = gradeNames().indexOf(gradeName);
    return index < 0 ? QString() : QString::number(index + 1);
}

QString courseCode(const QString& subjectName)
{
    static const QStringList subjects{QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"),
                                      QStringLiteral("政治"), QStringLiteral("历史"), QStringLiteral("地理"),
                                      QStringLiteral("化学"), QStringLiteral("物理"), QStringLiteral("生物")};
    const int index = subjects.indexOf(subjectName);
    return index < 0 ? QString() : QString::number(index + 1);
}

QString stageOf(const QString& gradeName)
{
    const int index = gradeNames().indexOf(gradeName);
    if (index < 0)
        return QString();
    if (index < 6)
        return QStringLiteral("小学");
    if (index < 9)
        return QStringLiteral("初中");
    return QStringLiteral("高中");
}

// ---- Account and session -------------------------------------------------------

NetMessage update()
{
    return get(QStringLiteral("update"), mainHost("/client/update_student.php"));
}

NetMessage login(const QString& userName, const QString& credential)
{
    // The name is typed by the user: encoded, it cannot add keys of its own.
    return getWithQuery(QStringLiteral("login"), mainHost("/api/login.php"),
                        {{QStringLiteral("username"), userName},
                         {QStringLiteral("userpwd"), credential},
                         {QStringLiteral("type"), QStringLiteral("json")},
                         {QStringLiteral("actor"), QStringLiteral("stu")}});
}

NetMessage loginCheck()
{
    return getWithQuery(QStringLiteral("login_check"), mainHost("/space/api/login_check.php"),
                        {{QStringLiteral("token"), currentSessionId}});
}

NetMessage echoServer()
{
    return get(QStringLiteral("echo_server"), mainHost("/kbtv/get_message_server.php"));
}

NetMessage personalCenterCode()
{
    return getWithQuery(QStringLiteral("personal_center_code"),
                        ServiceConfig::mobileHost() + QStringLiteral("/personal/api/personal_center_code.php"),
                        {{QStringLiteral("user_name"), currentUserName},
                         {QStringLiteral("get_the_type"), QStringLiteral("index")}});
}

NetMessage userTutorTime()
{
    return get(QStringLiteral("get_user_tutor_time"), questionHost("/tutor_time.php"));
}

NetMessage postFeedback(const QString& contact, const QString& content)
{
    // Encoded, so that an "&" or "=" typed by the student stays inside its field.
    return post(QStringLiteral("post_feedback"), mainHost("/api/feedback_api.php"),
                pairs({{QStringLiteral("user_name"), currentUserName},
                       {QStringLiteral("channel"), QStringLiteral("Windows学生")},
                       {QStringLiteral("phone"), contact},
                       {QStringLiteral("content"), content}}));
}

// ---- No-games lock ----------------------------------------------------------------

NetMessage gameCheckLockStatus()
{
    return lockRequest(QStringLiteral("get_game_check_lock_status"), "firstlockstatus");
}

NetMessage gameLockStatus()
{
    return lockRequest(QStringLiteral("get_game_lock_status"), "lockstatus");
}

NetMessage gameNextLock(int nextStart)
{
    return lockRequest(QStringLiteral("get_game_next_lock"), "nextloginstatus",
                       {{QStringLiteral("next"), QString::number(nextStart)}});
}

NetMessage gameLock(const QString& pinLetters)
{
    return lockRequest(QStringLiteral("get_game_lock"), "lock", {{QStringLiteral("pwd"), pinLetters}});
}

NetMessage gameUnlock(const QString& pinLetters)
{
    return lockRequest(QStringLiteral("get_game_unlock"), "unlock", {{QStringLiteral("pwd"), pinLetters}});
}

// ---- Remote log ---------------------------------------------------------------------

NetMessage apiLog(const char* fileName, const QString& json)
{
    // The JSON goes out with the client's own form encoding.
    return post(QStringLiteral("api_log"), mainHost("/api/log.php"),
                QStringLiteral("filename=") + QLatin1String(fileName) + QStringLiteral("&data=")
                    + QString::fromStdString(Utils::urlEncode(json.toUtf8().toStdString())));
}

// ---- Full-time tutor ---------------------------------------------------------

NetMessage personal(int page)
{
    return getWithQuery(QStringLiteral("personal"), mainHost("/one_on_one/personal/api/index_app.php"),
                        {{QStringLiteral("page"), QString::number(page)}});
}

NetMessage searchLivingStatus(const QString& teacherId, const QString& sTime)
{
    return getWithQuery(QStringLiteral("search_living_status"),
                        mainHost("/one_on_one/personal/api/search_living_status.php"),
                        {{QStringLiteral("teacher_id"), teacherId}, {QStringLiteral("s_time"), sTime}});
}

NetMessage liveprep(const QString& teacherId, const QString& sTime, const QString& stage)
{
    return getWithQuery(QStringLiteral("live_prep"), mainHost("/one_on_one/personal/action/live_prep.php"),
                        {{QStringLiteral("teacher_id"), teacherId},
                         {QStringLiteral("s_time"), lessonStart(sTime)},
                         {QStringLiteral("type"), QStringLiteral("2")},
                         {QStringLiteral("stage"), stage}});
}

NetMessage addClassInfo(const QString& information, const QString& sTime)
{
    return getWithQuery(QStringLiteral("add_class_info"),
                        mainHost("/one_on_one/personal/action/class_information.php"),
                        {{QStringLiteral("information"), information}, {QStringLiteral("s_time"), lessonStart(sTime)}});
}

NetMessage checkAppointment()
{
    return getWithQuery(QStringLiteral("check_appointment"),
                        mainHost("/one_on_one/personal/api/check_appointment_app.php"),
                        {{QStringLiteral("user_name"), currentUserName}});
}

NetMessage orderFree(const QString& gradeId, const QString& courseId, const QDate& day, int hour)
{
    return post(QStringLiteral("order_free"), mainHost("/one_on_one/order_free/order_free.php"),
                pairs({{QStringLiteral("method"), QStringLiteral("order_free")},
                       {QStringLiteral("grade"), gradeId},
                       {QStringLiteral("course"), courseId},
                       {QStringLiteral("course_date"), day.toString(QStringLiteral("yyyy-MM-dd"))},
                       {QStringLiteral("course_time"), QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'))},
                       {QStringLiteral("device"), QStringLiteral("client_order_free")}}));
}

// ---- Live rooms ------------------------------------------------------------------

NetMessage joinMicQueueTutor(const QString& channel, const QString& lessonId)
{
    return roomAction(QStringLiteral("join_mic_queue"), "joinMicQueue", channel,
                      {{QStringLiteral("client_type"), QStringLiteral("client")},
                       {QStringLiteral("video_type"), QStringLiteral("video")},
                       {QStringLiteral("mic_type"), QStringLiteral("1")},
                       {QStringLiteral("lesson_id"), lessonId}});
}

NetMessage joinMicQueueHomework(const QString& channel, const QString& videoType, const QString& askId)
{
    const QString kind = videoType == QLatin1String("3") ? QStringLiteral("audio") : QStringLiteral("video");
    return roomAction(QStringLiteral("join_mic_queue"), "joinMicQueue", channel,
                      {{QStringLiteral("client_type"), QStringLiteral("client")},
                       {QStringLiteral("video_type"), kind},
                       {QStringLiteral("ask_id"), askId}});
}

NetMessage getMicQueue(Room room, const QString& channel)
{
    return roomQueue(QStringLiteral("get_mic_queue"), "getMicQueue", room, channel);
}

NetMessage isMicQueue(Room room, const QString& channel)
{
    // Same body as get_mic_queue; the type alone sends the reply to sigGetIsMicQueue.
    return roomQueue(QStringLiteral("is_mic_queue"), "getMicQueue", room, channel);
}

NetMessage getWatchQueue(Room room, const QString& channel)
{
    return roomQueue(QStringLiteral("get_watch_queue"), "getWatchQueue", room, channel);
}

NetMessage closeMic(Room room, const QString& channel)
{
    if (room == Room::Tutor)
        return roomAction(QStringLiteral("close_mic"), "closeMic", channel,
                          {{QStringLiteral("student_uid"), currentUserId}, {QStringLiteral("mic_type"), QStringLiteral("1")}});
    return roomAction(QStringLiteral("close_mic"), "closeMic", channel, {{QStringLiteral("student_uid"), currentUserId}});
}

NetMessage unregMic(Room room, const QString& channel)
{
    return roomQueue(QStringLiteral("unreg_mic"), "unRegMic", room, channel);
}

NetMessage getMessage(const QString& channel)
{
    return roomAction(QStringLiteral("get_message"), "getMessage", channel);
}

NetMessage joinWatchQueue(const QString& channel)
{
    return roomAction(QStringLiteral("join_watch_queue"), "joinWatchQueue", channel,
                      {{QStringLiteral("client_type"), QStringLiteral("client")}, {QStringLiteral("mic_type"), QStringLiteral("1")}});
}

NetMessage logoutWatchQueue(const QString& channel)
{
    return roomAction(QStringLiteral("logout_watch_queue"), "logoutWatchQueue", channel);
}

NetMessage getRoomInfo(const QString& roomId)
{
    return getWithQuery(QStringLiteral("get_room_info"), mainHost("/kbtv/get_room_info.php"),
                        {{QStringLiteral("id"), roomId}, {QStringLiteral("token"), dateToken()}});
}

NetMessage askAction(const QString& channel, const QString& chatText)
{
    // The chat text is encoded here, once, with the client's own form encoding.
    const QString message = QString::fromStdString(Utils::urlEncode(chatText.toUtf8().toStdString()));
    return post(QStringLiteral("ask_action"), mainHost("/kbtv/ask_action.php"),
                QStringLiteral("channel=") + enc(channel) + QStringLiteral("&message=") + message
                    + QStringLiteral("&client_type=client"));
}

// ---- Questions -----------------------------------------------------------------

NetMessage showUserFirst()
{
    return getWithQuery(QStringLiteral("show_user_first"), questionHost("/api/ask_index.php"),
                        {{QStringLiteral("get_type"), QStringLiteral("show_user_first")}});
}

NetMessage getAskIndex(const QString& helpType, const QString& gradeName)
{
    const QString kind = helpType == QStringLiteral("文字辅导") ? QStringLiteral("get_text_courses")
                                                                 : QStringLiteral("get_video_courses");
    return getWithQuery(QStringLiteral("get_ask_index"), questionHost("/api/ask_index.php"),
                        {{QStringLiteral("get_type"), kind}, {QStringLiteral("grade"), gradeCode(gradeName)}});
}

NetMessage getSubmitVerify(const QString& helpType, const QString& stage, const QString& subjectName)
{
    const QString status = helpStatus(helpType);
    const QString url = questionHost("/api/user_submit_verify.php");
    if (status == QLatin1String("2") || status == QLatin1String("3"))
        return getWithQuery(QStringLiteral("get_submit_verify"), url,
                            {{QStringLiteral("status"), status},
                             {QStringLiteral("stage"), stage},
                             {QStringLiteral("subject"), subjectName},
                             {QStringLiteral("submit"), QStringLiteral("submit")}});
    return getWithQuery(QStringLiteral("get_submit_verify"), url, {{QStringLiteral("status"), status}});
}

NetMessage userTextSubmit(const QString& gradeName, const QString& subjectName, const QString& title,
                          const QString& content)
{
    return post(QStringLiteral("user_text_submit"), questionHost("/api/user_text_submit.php"),
                pairs({{QStringLiteral("status"), QStringLiteral("1")},
                       {QStringLiteral("grade"), gradeCode(gradeName)},
                       {QStringLiteral("course"), courseCode(subjectName)},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("channel"), QStringLiteral("client")},
                       {QStringLiteral("submit"), QStringLiteral("submit")}}));
}

NetMessage userVideoSubmit(const QString& helpType, const QString& gradeName, const QString& subjectName,
                           const QString& title, const QString& content)
{
    const QString status = helpType == QStringLiteral("语音辅导") ? QStringLiteral("3") : QStringLiteral("2");
    return post(QStringLiteral("user_video_submit"), questionHost("/api/user_video_submit.php"),
                pairs({{QStringLiteral("stage"), stageOf(gradeName)},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("grade"), gradeCode(gradeName)},
                       {QStringLiteral("course"), courseCode(subjectName)},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("channel"), QStringLiteral("client")},
                       {QStringLiteral("submit"), QStringLiteral("submit")}}));
}

NetMessage questionSubmit(const QString& helpType, const QString& gradeName, const QString& subjectName,
                          const QString& title, const QString& content)
{
    if (helpType == QStringLiteral("文字辅导"))
        return userTextSubmit(gradeName, subjectName, title, content);
    return userVideoSubmit(helpType, gradeName, subjectName, title, content);
}

QuestionUpload questionSubmitWithPhoto(const QString& helpType, const QString& gradeName,
                                       const QString& subjectName, const QString& title, const QString& content)
{
    QuestionUpload upload;
    upload.fileField = QStringLiteral("PreviewImage");
    const QString status = helpStatus(helpType);
    if (status != QLatin1String("0"))
        upload.fields.insert(QStringLiteral("status"), status);
    if (status == QLatin1String("1")) {
        upload.url = questionHost("/api/user_text_submit.php");
    } else {
        upload.url = questionHost("/api/user_video_submit.php");
        upload.fields.insert(QStringLiteral("stage"), stageOf(gradeName));
    }
    upload.fields.insert(QStringLiteral("grade"), gradeCode(gradeName));
    upload.fields.insert(QStringLiteral("course"), courseCode(subjectName));
    upload.fields.insert(QStringLiteral("title"), title);
    upload.fields.insert(QStringLiteral("content"), content);
    upload.fields.insert(QStringLiteral("channel"), QStringLiteral("client"));
    upload.fields.insert(QStringLiteral("submit"), QStringLiteral("submit"));
    return upload;
}

NetMessage myAskAnswer(int askId)
{
    return getWithQuery(QStringLiteral("my_ask_answer"), questionHost("/my_ask_answer.php"),
                        {{QStringLiteral("id"), QString::number(askId)}});
}

NetMessage videoUpdateText(int askId)
{
    return getWithQuery(QStringLiteral("video_update_text"), questionHost("/api/user_question.php"),
                        {{QStringLiteral("type"), QStringLiteral("video_update_text")},
                         {QStringLiteral("ask_id"), QString::number(askId)}});
}

NetMessage listen(int askId, const QString& grade, const QString& course)
{
    return getWithQuery(QStringLiteral("listen"), questionHost("/api/user_question.php"),
                        {{QStringLiteral("type"), QStringLiteral("listen")},
                         {QStringLiteral("ask_id"), QString::number(askId)},
                         {QStringLiteral("grade"), grade},
                         {QStringLiteral("course"), course}});
}

NetMessage deleteAsk(int askId)
{
    return getWithQuery(QStringLiteral("delete_ask"), questionHost("/api/user_question.php"),
                        {{QStringLiteral("type"), QStringLiteral("delete_ask")},
                         {QStringLiteral("ask_id"), QString::number(askId)}});
}

NetMessage getUserLastQuestion()
{
    return getWithQuery(QStringLiteral("get_user_last_question"), questionHost("/api/user_question.php"),
                        {{QStringLiteral("type"), QStringLiteral("get_user_last_question")},
                         {QStringLiteral("user_name"), currentUserName}});
}

// ---- Courses and similar questions ------------------------------------------

NetMessage getRelevantCourses(const QString& title, int page)
{
    return getWithQuery(QStringLiteral("get_relevant_courses"), questionHost("/api/ask_index.php"),
                        {{QStringLiteral("get_type"), QStringLiteral("similar_course_list")},
                         {QStringLiteral("title"), title},
                         {QStringLiteral("page"), QString::number(page)},
                         {QStringLiteral("limit"), QString::number(kListPageSize)}});
}

NetMessage getCoursePicture(const QString& photo)
{
    return get(QStringLiteral("get_course_picture"), pictureAddress(photo));
}

NetMessage getCoursesVideosUrl(const QString& videoUrl)
{
    return get(QStringLiteral("get_courses_videos_url"), webAddressOnly(videoUrl));
}

NetMessage getSimilarIssues(int askId, int page)
{
    return getWithQuery(QStringLiteral("get_similar_issues"), questionHost("/api/similar_ask_search.php"),
                        {{QStringLiteral("ask_id"), QString::number(askId)},
                         {QStringLiteral("access_token"), dateToken()},
                         {QStringLiteral("page"), QString::number(page)},
                         {QStringLiteral("pageSize"), QString::number(kListPageSize)}});
}

NetMessage getSimilarUrl(const QString& url)
{
    return get(QStringLiteral("get_similar_url"), webAddressOnly(url));
}

NetMessage getSimilarUrlById(int askId)
{
    return getWithQuery(QStringLiteral("get_similar_url"), questionHost("/my_ask_answer.php"),
                        {{QStringLiteral("id"), QString::number(askId)}});
}

NetMessage getSimilarAskSphoto(const QString& askSphoto)
{
    return get(QStringLiteral("get_similar_ask_sphoto"), pictureAddress(askSphoto));
}

NetMessage getSimilarAnswerSphoto(const QString& answerSphoto)
{
    return get(QStringLiteral("get_similar_answer_sphoto"), pictureAddress(answerSphoto));
}

QString webAddressOnly(const QString& address)
{
    return outsideaddress::isWebAddress(address) ? address : QString();
}

QString pictureAddress(const QString& address)
{
    QString out = address;
    out.replace(QStringLiteral("https"), QStringLiteral("http"));
    return webAddressOnly(out);
}

} // namespace Requests
