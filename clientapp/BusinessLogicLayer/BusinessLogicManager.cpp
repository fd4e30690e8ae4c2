/*
 * Turns raw service replies into typed signals for the user interface. A request leaves through
 * netRequest as sigNetRequest; its answer comes back with the same type word, which routeOf looks
 * up in kRoutes to find the reply handler or the failure emission. Handlers pick their fields out
 * of the JSON, emit a result signal with a success flag and finish the log entry with logEnd.
 * onLogin also fills the current user's fields from the body and from the cookie store, so the
 * cookies must be stored before it runs.
 */
#include "BusinessLogicLayer/BusinessLogicManager.h"

#include <QDateTime>
#include <algorithm>
#include <QUrl>

#include "BusinessLogicLayer/JsonParse.h"
#include "log/LogMask.h"
#include "NetWorkLayer/NetworkCookie.h"
#include "Utils/ServiceConfig.h"
#include "Utils/Session.h"
#include "Utils/Utils.h"
#include "log/Logger.h"

namespace {

// A function-local static, so one clock serves all managers in the process; it stays empty until a
// test sets it.
std::function<qint64()>& secondsClock()
{
    static std::function<qint64()> clock;
    return clock;
}

// Seconds since the epoch from the system clock, unless a replacement clock has been set.
qint64 nowSeconds()
{
    const auto& clock = secondsClock();
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

// Takes the bytes as UTF-8, so Chinese texts from the service survive the conversion.
QString str(const std::string& s)
{
    return QString::fromStdString(s);
}

// Cookies that the main web host set: a host-only cookie carries the host as its
// domain, a domain cookie a suffix of it with a leading dot.
QList<QNetworkCookie> mainWebHostCookies()
{
    const QString host = QUrl(ServiceConfig::mainWebHost()).host();
    QList<QNetworkCookie> result;
    for (const QNetworkCookie& cookie : NetworkCookie::instance()->allCookies()) {
        const QString domain = cookie.domain();
        // For the host "a.b.c" the domains "a.b.c", ".b.c" and ".a.b.c" match, the last one
        // through mid(1) because the host has no leading dot. "b.c" does not match: without the
        // dot it is a host-only cookie of another host. Keeping the dot in the endsWith test makes
        // the suffix start at a label, so ".b.c" does not match the host "ab.c".
        const bool match = domain.compare(host, Qt::CaseInsensitive) == 0
            || (domain.startsWith(QLatin1Char('.'))
                && (host.endsWith(domain, Qt::CaseInsensitive)
                    || host.compare(domain.mid(1), Qt::CaseInsensitive) == 0));
        if (match)
            result.append(cookie);
    }
    return result;
}

// Failure emissions shared by several rows: the reply signal with its success
// flag false, the text of a network error and the error code.
template <void (BusinessLogicManager::*Signal)(bool, QString, int)>
void failWith(BusinessLogicManager* m, const QString& text, int code)
{
    // The signal is a template argument, so each instance is a plain function whose address fits
    // the failure column of kRoutes.
    emit(m->*Signal)(false, text, code);
}

template <void (BusinessLogicManager::*Signal)(bool, QString&, QString, int)>
void failWithStatus(BusinessLogicManager* m, const QString& text, int code)
{
    // The signal takes the status by non-const reference, which a temporary cannot bind to; it
    // stays empty because a network error brings no status from the service.
    QString status;
    emit(m->*Signal)(false, status, text, code);
}

// Shared by the two submit requests and get_user_last_question, which all report through
// sigSubmitQuestion.
void failSubmit(BusinessLogicManager* m, const QString& text, int code)
{
    emit m->sigSubmitQuestion(false, text, SubmitQuestionInf(), code);
}

using BLM = BusinessLogicManager;
using Text = const QString&;

} // namespace

// One row per request type: the handler of its reply and the signal that
// reports its network error. Matched in this order; the first equal type
// word wins. A type without a row gets no signal either way.
const BusinessLogicManager::Route BusinessLogicManager::kRoutes[] = {
    {"update", &BLM::onUpdate,
     [](BLM* m, Text t, int code) { emit m->sigUpdate(false, t, {}, {}, QString::number(code)); }},
    {"login_check", &BLM::onLoginCheck, &failWith<&BLM::sigLoginCheck>},
    {"login", &BLM::onLogin, &failWith<&BLM::sigLoginVerification>},
    {"echo_server", &BLM::onEchoServer, &failWith<&BLM::sigEchoServer>},
    {"personal_center_code", &BLM::onPersonalCenterCode,
     [](BLM* m, Text t, int code) { emit m->sigPersonalCenterCode(false, QStringList{t}, code); }},
    {"personal", &BLM::onPersonal,
     [](BLM* m, Text t, int code) {
         std::vector<PersonalItemInf> items;
         emit m->sigPersonal(false, t, items, 0, 0, code);
     }},
    {"search_living_status", &BLM::onSearchLiveStatus, &failWith<&BLM::sigSearchLiveStatus>},
    {"live_prep", &BLM::onCancelCourse, &failWith<&BLM::sigCancelCourse>},
    {"add_class_info", &BLM::onClassInfo, &failWith<&BLM::sigAddClassInfo>},
    {"check_appointment", &BLM::onCheckAppointment,
     [](BLM* m, Text t, int code) { emit m->sigCheckAppointment(false, QStringLiteral("-1"), t, code); }},
    {"order_free", &BLM::onOrderFree, &failWith<&BLM::sigOrderFree>},
    {"join_mic_queue", &BLM::onJoinMicQueue, &failWith<&BLM::sigJoinMicQueue>},
    {"get_mic_queue", &BLM::onGetMicQueue,
     [](BLM* m, Text t, int code) {
         std::vector<MicElement> list;
         emit m->sigGetMicQueue(false, t, list, code);
     }},
    {"is_mic_queue", &BLM::onGetIsMicQueue,
     [](BLM* m, Text t, int code) {
         std::vector<MicElement> list;
         emit m->sigGetIsMicQueue(false, t, list, code);
     }},
    {"get_watch_queue", &BLM::onGetWatchQueue,
     [](BLM* m, Text t, int code) {
         std::vector<WatchElement> list;
         emit m->sigGetWatchQueue(false, t, list, code);
     }},
    {"close_mic", &BLM::onCloseMic, &failWith<&BLM::sigCloseMic>},
    {"unreg_mic", &BLM::onUnRegMic, &failWith<&BLM::sigUnRegMic>},
    {"get_message", &BLM::getMessage,
     [](BLM* m, Text t, int code) { emit m->sigGetMessage(false, t, QString(), code); }},
    {"get_room_info", &BLM::getRoomInfo,
     [](BLM* m, Text t, int code) { emit m->sigGetRoomInfo(false, t, RoomInfo(), code); }},
    {"ask_action", &BLM::onAskAction, &failWith<&BLM::sigAskAction>},
    {"show_user_first", &BLM::onShowUserFirst,
     [](BLM* m, Text t, int code) { emit m->sigShowUserFirst(false, t, false, false, false, code); }},
    {"get_ask_index", &BLM::onGetSubjectList,
     [](BLM* m, Text t, int) {
         std::vector<SubjectList> subjects;
         emit m->sigGetSubjectList(false, t, QString(), QString(), subjects, 0);
     }},
    {"get_submit_verify", &BLM::onVerifySubmit,
     [](BLM* m, Text t, int code) { emit m->sigVerifySubmit(false, t, QString(), code); }},
    {"user_video_submit", &BLM::onSubmitVideoQuestion, &failSubmit},
    {"user_text_submit", &BLM::onSubmitTextQuestion, &failSubmit},
    {"my_ask_answer", &BLM::onViewQuestion,
     [](BLM* m, Text t, int code) { emit m->sigViewQuestion(false, t, ViewQuestionInf(), code); }},
    {"video_update_text", &BLM::onTransformToText, &failWith<&BLM::sigTransformToText>},
    {"listen", &BLM::onListen,
     [](BLM* m, Text t, int code) { emit m->sigListen(false, QString(), t, QString(), QString(), code); }},
    {"delete_ask", &BLM::onDeleteQuestion,
     [](BLM* m, Text t, int code) { emit m->sigDeleteQuestion(false, QString(), t, code); }},
    {"get_user_last_question", &BLM::onGetUserLastQuestion, &failSubmit},
    {"join_watch_queue", &BLM::onJoinWatchQueue, &failWith<&BLM::sigJoinWatchQueue>},
    {"logout_watch_queue", &BLM::onLogoutWatchQueue, &failWith<&BLM::sigLogoutWatchQueue>},
    {"get_relevant_courses", &BLM::onRelevantCourses,
     [](BLM* m, Text t, int) {
         RelatedVideoList list;
         emit m->sigRelevantCourses(false, QString(), t, QString(), list, 0);
     }},
    {"get_course_picture", &BLM::onCoursePicture,
     [](BLM* m, Text t, int) { emit m->sigCoursePicture(false, t, QByteArray(), 0); }},
    {"get_courses_videos_url", &BLM::onCourseVideoUrl,
     [](BLM* m, Text t, int code) {
         VideoUrlList urls;
         emit m->sigCourseVideos(false, t, urls, code);
     }},
    {"get_similar_issues", &BLM::onSimilarIssues,
     [](BLM* m, Text t, int code) {
         IssAllData page;
         emit m->sigSimilarIssues(false, QString(), t, page, code);
     }},
    {"get_similar_url", &BLM::onSimilarUrl,
     [](BLM* m, Text t, int code) {
         IssueDetailData detail;
         emit m->sigSimilarUrl(false, t, detail, code);
     }},
    {"get_similar_ask_sphoto", &BLM::onSimilarAskSphoto,
     [](BLM* m, Text t, int code) { emit m->sigSimilarAskSphoto(false, t, QByteArray(), code); }},
    {"get_similar_answer_sphoto", &BLM::onSimilarAnswerSphoto,
     [](BLM* m, Text t, int code) { emit m->sigSimilarAnswerSphoto(false, t, QByteArray(), code); }},
    {"get_user_tutor_time", &BLM::onUserTutorTime,
     [](BLM* m, Text t, int) { emit m->sigUserTutorTime(false, t, std::vector<UserTutorTime>()); }},
    {"get_game_check_lock_status", &BLM::onGameCheckLockStatus, &failWithStatus<&BLM::sigGameCheckLockStatus>},
    {"get_game_lock_status", &BLM::onGameLockStatus, &failWithStatus<&BLM::sigGameLockStatus>},
    {"get_game_lock", &BLM::onGameLock, &failWithStatus<&BLM::sigGameLock>},
    {"get_game_unlock", &BLM::onGameUnlock, &failWithStatus<&BLM::sigGameUnLock>},
    {"get_game_next_lock", &BLM::onNextLoginLock, &failWithStatus<&BLM::sigGameNextLoginLock>},
    {"post_feedback", &BLM::onMenuFeedback, &failWithStatus<&BLM::sigMenuFeedback>},
};

BusinessLogicManager::BusinessLogicManager(QObject* parent)
    : QObject(parent)
{
}

#ifdef KOBALU_TEST_HOOKS
// Replaces the clock for all managers at once; passing an empty function brings the system clock
// back.
void BusinessLogicManager::setSecondsClock(std::function<qint64()> clock)
{
    secondsClock() = std::move(clock);
}
#endif

// The request is emitted before it is logged. URL and parameters go through masking first, so a
// new log line here has to mask its values too.
void BusinessLogicManager::netRequest(NetMessage& msg)
{
    emit sigNetRequest(msg);
    LOG_INFO(L"%s : request_type = %s", W(msg.type).c_str(), W(msg.method).c_str());
    // Only a post has its parameters in the body; for the other methods they are part of the URL,
    // which is therefore logged as request_params. The comparison is case-sensitive, so the method
    // word must be lower case.
    if (msg.method == QLatin1String("post")) {
        LOG_INFO(L"%s : request_url = %s", W(msg.type).c_str(), W(maskForLog(msg.url)).c_str());
        // The remote log carries its JSON percent-encoded; decode it so its members are masked too.
        const QString body = msg.type == QLatin1String("api_log") ? maskEncodedFormForLog(msg.body)
                                                                  : maskForLog(QString::fromUtf8(msg.body));
        LOG_INFO(L"%s : request_params = %s", W(msg.type).c_str(), W(body).c_str());
    } else {
        LOG_INFO(L"%s : request_params = %s", W(msg.type).c_str(), W(maskForLog(msg.url)).c_str());
    }
}

// Compares whole words, so "login" does not find the "login_check" row although that one stands
// first. The result points into the static table and must not be deleted; it is null for a type
// without a row, which both callers check.
const BusinessLogicManager::Route* BusinessLogicManager::routeOf(const QString& type)
{
    for (const Route& route : kRoutes) {
        if (type == QLatin1String(route.type))
            return &route;
    }
    return nullptr;
}

// Calls the row's member function on this object. A reply whose type has no row is dropped here
// without a log line.
void BusinessLogicManager::on_comming_msg(QString _type, QByteArray _byte_array)
{
    if (const Route* route = routeOf(_type))
        (this->*route->handler)(_type, _byte_array);
}

// The log gets the full error text, masked, while the receivers get a fixed short text and the
// code. The log line is written even for a type without a row.
void BusinessLogicManager::on_comming_error(QString _type, int _error_code, QString _error_string)
{
    LOG_INFO(L"%s", W(QStringLiteral("网络请求异常： '%1' %2[%3]")
                          .arg(_type, maskForLog(_error_string), QString::number(_error_code)))
                        .c_str());
    if (const Route* route = routeOf(_type))
        route->failure(this, QStringLiteral("网络请求异常"), _error_code);
}

// Timeouts bypass kRoutes: one signal serves all types, so a receiver has to compare the type word
// itself.
void BusinessLogicManager::on_comming_timeout(QString _type)
{
    emit sigTimeout(_type);
}

void BusinessLogicManager::logMsg(const QString& type, const QString& msg)
{
    LOG_INFO(L"%s : msg = %s", W(type).c_str(), W(msg).c_str());
}

// Closes the log entry of one reply; the empty raw line sets it apart from the next one.
void BusinessLogicManager::logEnd(const QString& type)
{
    LOG_INFO(L"%s : end", W(type).c_str());
    LOG_RAW(L"%s", L"");
}

// ---- Account and session -------------------------------------------------

void BusinessLogicManager::onUpdate(const QString& type, const QByteArray& body)
{
    LOG_INFO(L"%s", L"Update : request success");
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString version = str(json.getString(text, "status", "version"));
    const QString path = str(json.getString(text, "status", "path"));
    const QString updateMode = str(json.getString(text, "status", "updateMode"));
    const QString info = str(json.getString(text, "status", "info"));
    // The true says only that a reply arrived. Whether the version is newer than the running one
    // is for the receiver to decide.
    emit sigUpdate(true, version, updateMode, info, path);
    logEnd(type);
}

// Status "1" is the success; names and picture come from the body, the user id and session id from
// cookies. The fields are set before the success signal goes out, so that its receivers can read
// them at once. A failed login leaves them as they were.
void BusinessLogicManager::onLogin(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString status = str(json.getString(text, "state", "status"));
    const QString error = str(json.getString(text, "state", "error"));

    if (status == QLatin1String("1")) {
        currentPhone = str(json.getString(text, "data", "phone"));
        currentNickName = str(json.getString(text, "data", "nick_name"));
        currentAvatarUrl = str(json.getString(text, "data", "avatar_url"));

        Cookie* reader = Cookie::instance();
        // Narrowed to the main web host first, so that a cookie of the same name from an unrelated
        // host cannot be taken for the user's.
        const std::vector<CookiePair> pairs = reader->cookiePairs(mainWebHostCookies());
        currentUserId = reader->value(pairs, QStringLiteral("user_per_id"));
        currentSessionId = reader->value(pairs, QStringLiteral("PHPSESSID"));

        const QString endTime = reader->value(pairs, QStringLiteral("user_end_time"));
        // Without an end time the user counts as no VIP.
        if (endTime.isEmpty()) {
            currentVipFlag = QStringLiteral("0");
        } else {
            bool ok = false;
            qint64 end = endTime.toLongLong(&ok);
            if (!ok)
                end = 0;
            // The end second itself no longer counts: with an end of 2000 the flag is "1" at 1999
            // and "0" at 2000. A value that is not a number was set to 0 above and so counts as
            // long expired.
            currentVipFlag = end > nowSeconds() ? QStringLiteral("1") : QStringLiteral("0");
        }
        emit sigLoginVerification(true, QString(), 0);
    } else {
        QString message;
        // The first group shows the service's own error text, 1006 to 1008 have texts of the
        // client, and a status not listed appends a hint to whatever error the service sent.
        if (status == "1001" || status == "1002" || status == "1003" || status == "1005")
            message = error;
        else if (status == "1006")
            message = tr("用户不存在，请检查输入的用户名");
        else if (status == "1007")
            message = tr("用户名已绑定手机号，需经手机号和验证码进行验证");
        else if (status == "1008")
            message = tr("用户名未绑定手机号的，需经手机号和验证码进行验证");
        else
            message = error + tr("php error，请联系管理员！");
        emit sigLoginVerification(false, message, 0);
    }
    LOG_INFO(L"%s : msg = %s", W(type).c_str(), W(error).c_str());
    logEnd(type);
}

// State 1 confirms the session. State 0 goes out as sigReLogin and not as a failed check, so a
// receiver that waits for the outcome has to connect both signals.
void BusinessLogicManager::onLoginCheck(const QString& type, const QByteArray& body)
{
    const int state = JsonParse::instance().getInt(Utils::toStdString(body), "state", "loginstate");
    if (state == 1)
        emit sigLoginCheck(true, QString(), 0);
    else if (state == 0)
        emit sigReLogin();
    else
        emit sigLoginCheck(false, tr("php error？"), 0);
    logEnd(type);
}

void BusinessLogicManager::onEchoServer(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString scheme = str(json.getString(text, "scheme"));
    const QString ip = str(json.getString(text, "ip"));
    const int port = json.getInt(text, "port");
    emit sigEchoServer(true, scheme + QStringLiteral("://") + ip + QLatin1Char(':') + QString::number(port), 0);
    logEnd(type);
}

void BusinessLogicManager::onPersonalCenterCode(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString state = str(json.getString(text, "state"));
    const QString message = str(json.getString(text, "message"));
    // Appended to the failure text to show which request it belongs to: "x" becomes
    // "x[personal_center_code]".
    const QString suffix = QStringLiteral("[%1]").arg(type);

    // A lapsed login is reported by sigReLogin alone; sigPersonalCenterCode is not emitted then.
    if (state == QLatin1String("login")) {
        emit sigReLogin();
    } else if (state == QLatin1String("true")) {
        // The list changes its shape with the flag: nickname and picture path, in this order, on
        // success, but a single error text on failure. Receivers must check the flag before they
        // index it.
        emit sigPersonalCenterCode(true,
                                   QStringList{str(json.getString(text, "data", "nick_name")),
                                               str(json.getString(text, "data", "sphoto_path"))},
                                   0);
    } else {
        emit sigPersonalCenterCode(false, QStringList{message + suffix}, 0);
    }
    LOG_INFO(L"%s : msg = %s", W(type).c_str(), W(message).c_str());
    logEnd(type);
}

void BusinessLogicManager::onUserTutorTime(const QString& type, const QByteArray& body)
{
    std::vector<UserTutorTime> list;
    JsonParse::instance().parseUserTutorTime(Utils::toStdString(body), list);
    // Both branches report success. With no entries parsed the body itself is passed as the text,
    // so the receiver can still see what the service answered.
    if (!list.empty())
        emit sigUserTutorTime(true, QString(), list);
    else
        emit sigUserTutorTime(true, QString::fromUtf8(body), list);
    LOG_INFO(L"%s onUserTutorTime", W(type).c_str());
    logEnd(type);
}

void BusinessLogicManager::onMenuFeedback(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const int status = JsonParse::instance().getInt(text, "status");
    const QString message = str(JsonParse::instance().getString(text, "message"));
    // A named variable because sigMenuFeedback takes the status text by non-const reference.
    QString statusText = QString::number(status);
    // 1000 is the success and 1001 to 1006 are the failures, both with the service's message;
    // another status is only logged.
    if (status == 1000)
        emit sigMenuFeedback(true, statusText, message, 0);
    else if (status >= 1001 && status <= 1006)
        emit sigMenuFeedback(false, statusText, message, 0);
    LOG_INFO(L"%s: msg = %s", W(type).c_str(), W(message).c_str());
    logEnd(type);
}

// ---- Game lock -------------------------------------------------------------

void BusinessLogicManager::onLockReply(const QString& type, const QByteArray& body, LockSignal signal,
                                       std::initializer_list<int> trueCodes, std::initializer_list<int> falseCodes,
                                       bool missingStatusFails)
{
    // The common path of the five game lock handlers, which differ only in the signal and in the
    // codes that count as success or failure. The signal comes as a member pointer and is emitted
    // through it.
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const int status = json.getInt(text, "status");
    const QString message = str(json.getString(text, "message"));

    // getInt reads a missing status as 0, which for the status requests would
    // mean "unlocked"; a reply that says nothing is a failure instead.
    const bool missing = status == 0 && json.getText(text, "status").empty();
    // The failure goes out with an empty status text, which sets it apart from a failure the
    // service reported with a number. The lock, unlock and next-login requests pass false here, as
    // 0 is in neither of their lists and cannot be mistaken for an answer.
    if (missing && missingStatusFails) {
        QString statusText;
        emit(this->*signal)(false, statusText, message, 0);
    } else {
        // The number goes along as text because several codes share one flag. For
        // onGameCheckLockStatus, status 9 is not in {1, 0} but is in {9, 8}, so the signal carries
        // false and "9". A status in neither list emits nothing and is only logged.
        QString statusText = QString::number(status);
        if (std::find(trueCodes.begin(), trueCodes.end(), status) != trueCodes.end())
            emit(this->*signal)(true, statusText, message, 0);
        else if (std::find(falseCodes.begin(), falseCodes.end(), status) != falseCodes.end())
            emit(this->*signal)(false, statusText, message, 0);
    }
    LOG_INFO(L"%s: msg = %s", W(type).c_str(), W(message).c_str());
    logEnd(type);
}

// 1 and 0 are both successful answers: the flag tells that the question was answered, not that the
// game is locked. The receiver has to read the status text for that. As 0 is a real answer here, a
// reply without a status must be told apart, hence the final true.
void BusinessLogicManager::onGameCheckLockStatus(const QString& type, const QByteArray& body)
{
    onLockReply(type, body, &BusinessLogicManager::sigGameCheckLockStatus, {1, 0}, {9, 8}, true);
}

// The same codes as the check above, reported through a signal of its own so that receivers can
// tell the two requests apart.
void BusinessLogicManager::onGameLockStatus(const QString& type, const QByteArray& body)
{
    onLockReply(type, body, &BusinessLogicManager::sigGameLockStatus, {1, 0}, {9, 8}, true);
}

// An action rather than a question: 200 is the only success, 4 and 3 are refusals.
void BusinessLogicManager::onGameLock(const QString& type, const QByteArray& body)
{
    onLockReply(type, body, &BusinessLogicManager::sigGameLock, {200}, {4, 3}, false);
}

// Here 1 is a failure, while the status requests count it as a success; the code lists belong to
// their request and cannot be merged.
void BusinessLogicManager::onGameUnlock(const QString& type, const QByteArray& body)
{
    onLockReply(type, body, &BusinessLogicManager::sigGameUnLock, {200}, {3, 2, 1}, false);
}

// 200 is the success and 1 the only failure code that is reported.
void BusinessLogicManager::onNextLoginLock(const QString& type, const QByteArray& body)
{
    onLockReply(type, body, &BusinessLogicManager::sigGameNextLoginLock, {200}, {1}, false);
}
