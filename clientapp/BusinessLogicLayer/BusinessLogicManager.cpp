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

std::function<qint64()>& secondsClock()
{
    static std::function<qint64()> clock;
    return clock;
}

qint64 nowSeconds()
{
    const auto& clock = secondsClock();
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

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
        const bool match = domain.compare(host, Qt::CaseInsensitive) == 0
            || (domain.startsWith(QLatin1Char('.'))
                && (host.endsWith(domain, Qt::CaseInsensitive)
                    || host.compare(domain.mid(1), Qt::CaseInsensitive) == 0));
        if (match)
            result.append(cookie);
    }
    return result;
}

} // namespace

// Matched in this order; the first equal type word wins.
const BusinessLogicManager::Route BusinessLogicManager::kRoutes[] = {
    {"update", &BusinessLogicManager::onUpdate},
    {"login_check", &BusinessLogicManager::onLoginCheck},
    {"login", &BusinessLogicManager::onLogin},
    {"echo_server", &BusinessLogicManager::onEchoServer},
    {"personal_center_code", &BusinessLogicManager::onPersonalCenterCode},
    {"personal", &BusinessLogicManager::onPersonal},
    {"search_living_status", &BusinessLogicManager::onSearchLiveStatus},
    {"live_prep", &BusinessLogicManager::onCancelCourse},
    {"add_class_info", &BusinessLogicManager::onClassInfo},
    {"check_appointment", &BusinessLogicManager::onCheckAppointment},
    {"order_free", &BusinessLogicManager::onOrderFree},
    {"join_mic_queue", &BusinessLogicManager::onJoinMicQueue},
    {"get_mic_queue", &BusinessLogicManager::onGetMicQueue},
    {"is_mic_queue", &BusinessLogicManager::onGetIsMicQueue},
    {"get_watch_queue", &BusinessLogicManager::onGetWatchQueue},
    {"close_mic", &BusinessLogicManager::onCloseMic},
    {"unreg_mic", &BusinessLogicManager::onUnRegMic},
    {"get_message", &BusinessLogicManager::getMessage},
    {"get_room_info", &BusinessLogicManager::getRoomInfo},
    {"ask_action", &BusinessLogicManager::onAskAction},
    {"show_user_first", &BusinessLogicManager::onShowUserFirst},
    {"get_ask_index", &BusinessLogicManager::onGetSubjectList},
    {"get_submit_verify", &BusinessLogicManager::onVerifySubmit},
    {"user_video_submit", &BusinessLogicManager::onSubmitVideoQuestion},
    {"user_text_submit", &BusinessLogicManager::onSubmitTextQuestion},
    {"my_ask_answer", &BusinessLogicManager::onViewQuestion},
    {"video_update_text", &BusinessLogicManager::onTransformToText},
    {"listen", &BusinessLogicManager::onListen},
    {"delete_ask", &BusinessLogicManager::onDeleteQuestion},
    {"get_user_last_question", &BusinessLogicManager::onGetUserLastQuestion},
    {"join_watch_queue", &BusinessLogicManager::onJoinWatchQueue},
    {"logout_watch_queue", &BusinessLogicManager::onLogoutWatchQueue},
    {"get_relevant_courses", &BusinessLogicManager::onRelevantCourses},
    {"get_course_picture", &BusinessLogicManager::onCoursePicture},
    {"get_courses_videos_url", &BusinessLogicManager::onCourseVideoUrl},
    {"get_similar_issues", &BusinessLogicManager::onSimilarIssues},
    {"get_similar_url", &BusinessLogicManager::onSimilarUrl},
    {"get_similar_ask_sphoto", &BusinessLogicManager::onSimilarAskSphoto},
    {"get_similar_answer_sphoto", &BusinessLogicManager::onSimilarAnswerSphoto},
    {"get_user_tutor_time", &BusinessLogicManager::onUserTutorTime},
    {"get_game_check_lock_status", &BusinessLogicManager::onGameCheckLockStatus},
    {"get_game_lock_status", &BusinessLogicManager::onGameLockStatus},
    {"get_game_lock", &BusinessLogicManager::onGameLock},
    {"get_game_unlock", &BusinessLogicManager::onGameUnlock},
    {"get_game_next_lock", &BusinessLogicManager::onNextLoginLock},
    {"post_feedback", &BusinessLogicManager::onMenuFeedback},
};

BusinessLogicManager::BusinessLogicManager(QObject* parent)
    : QObject(parent)
{
}

void BusinessLogicManager::setSecondsClock(std::function<qint64()> clock)
{
    secondsClock() = std::move(clock);
}

void BusinessLogicManager::netRequest(NetMessage& msg)
{
    emit sigNetRequest(msg);
    LOG_INFO(L"%s : request_type = %s", W(msg.type).c_str(), W(msg.method).c_str());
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

void BusinessLogicManager::on_comming_msg(QString _type, QByteArray _byte_array)
{
    for (const Route& route : kRoutes) {
        if (_type == QLatin1String(route.type)) {
            (this->*route.handler)(_type, _byte_array);
            return;
        }
    }
}

void BusinessLogicManager::on_comming_error(QString _type, int _error_code, QString _error_string)
{
    LOG_INFO(L"%s", W(QStringLiteral("网络请求异常： '%1' %2[%3]")
                          .arg(_type, maskForLog(_error_string), QString::number(_error_code)))
                        .c_str());
    const QString t = QStringLiteral("网络请求异常");
    const QString e;
    const int code = _error_code;
    const QString& ty = _type;

    if (ty == "update") {
        emit sigUpdate(false, t, e, e, QString::number(code));
    } else if (ty == "login_check") {
        emit sigLoginCheck(false, t, code);
    } else if (ty == "login") {
        emit sigLoginVerification(false, t, code);
    } else if (ty == "echo_server") {
        emit sigEchoServer(false, t, code);
    } else if (ty == "personal_center_code") {
        emit sigPersonalCenterCode(false, QStringList{t}, code);
    } else if (ty == "personal") {
        std::vector<PersonalItemInf> items;
        emit sigPersonal(false, t, items, 0, 0, code);
    } else if (ty == "search_living_status") {
        emit sigSearchLiveStatus(false, t, code);
    } else if (ty == "live_prep") {
        emit sigCancelCourse(false, t, code);
    } else if (ty == "add_class_info") {
        emit sigAddClassInfo(false, t, code);
    } else if (ty == "check_appointment") {
        emit sigCheckAppointment(false, QStringLiteral("-1"), t, code);
    } else if (ty == "order_free") {
        emit sigOrderFree(false, t, code);
    } else if (ty == "join_mic_queue") {
        emit sigJoinMicQueue(false, t, code);
    } else if (ty == "get_mic_queue") {
        std::vector<MicElement> list;
        emit sigGetMicQueue(false, t, list, code);
    } else if (ty == "is_mic_queue") {
        std::vector<MicElement> list;
        emit sigGetIsMicQueue(false, t, list, code);
    } else if (ty == "get_watch_queue") {
        std::vector<WatchElement> list;
        emit sigGetWatchQueue(false, t, list, code);
    } else if (ty == "close_mic") {
        emit sigCloseMic(false, t, code);
    } else if (ty == "unreg_mic") {
        emit sigUnRegMic(false, t, code);
    } else if (ty == "get_message") {
        emit sigGetMessage(false, t, e, code);
    } else if (ty == "get_room_info") {
        emit sigGetRoomInfo(false, t, RoomInfo(), code);
    } else if (ty == "ask_action") {
        emit sigAskAction(false, t, code);
    } else if (ty == "show_user_first") {
        emit sigShowUserFirst(false, t, false, false, false, code);
    } else if (ty == "get_ask_index") {
        std::vector<SubjectList> subjects;
        emit sigGetSubjectList(false, t, e, e, subjects, 0);
    } else if (ty == "get_submit_verify") {
        emit sigVerifySubmit(false, t, e, code);
    } else if (ty == "user_video_submit" || ty == "user_text_submit") {
        emit sigSubmitQuestion(false, t, SubmitQuestionInf(), code);
    } else if (ty == "my_ask_answer") {
        emit sigViewQuestion(false, t, ViewQuestionInf(), code);
    } else if (ty == "video_update_text") {
        emit sigTransformToText(false, t, code);
    } else if (ty == "listen") {
        emit sigListen(false, e, t, e, e, code);
    } else if (ty == "delete_ask") {
        emit sigDeleteQuestion(false, e, t, code);
    } else if (ty == "get_user_last_question") {
        emit sigSubmitQuestion(false, t, SubmitQuestionInf(), code);
    } else if (ty == "join_watch_queue") {
        emit sigJoinWatchQueue(false, t, code);
    } else if (ty == "logout_watch_queue") {
        emit sigLogoutWatchQueue(false, t, code);
    } else if (ty == "get_relevant_courses") {
        RelatedVideoList list;
        emit sigRelevantCourses(false, e, t, e, list, 0);
    } else if (ty == "get_course_picture") {
        emit sigCoursePicture(false, t, QByteArray(), 0);
    } else if (ty == "get_courses_videos_url") {
        VideoUrlList urls;
        emit sigCourseVideos(false, t, urls, code);
    } else if (ty == "get_similar_issues") {
        IssAllData page;
        emit sigSimilarIssues(false, e, t, page, code);
    } else if (ty == "get_similar_url") {
        IssueDetailData detail;
        emit sigSimilarUrl(false, t, detail, code);
    } else if (ty == "get_similar_ask_sphoto") {
        emit sigSimilarAskSphoto(false, t, QByteArray(), code);
    } else if (ty == "get_similar_answer_sphoto") {
        emit sigSimilarAnswerSphoto(false, t, QByteArray(), code);
    } else if (ty == "get_user_tutor_time") {
        emit sigUserTutorTime(false, t, std::vector<UserTutorTime>());
    } else {
        QString status;
        if (ty == "get_game_check_lock_status")
            emit sigGameCheckLockStatus(false, status, t, code);
        else if (ty == "get_game_lock_status")
            emit sigGameLockStatus(false, status, t, code);
        else if (ty == "get_game_lock")
            emit sigGameLock(false, status, t, code);
        else if (ty == "get_game_unlock")
            emit sigGameUnLock(false, status, t, code);
        else if (ty == "get_game_next_lock")
            emit sigGameNextLoginLock(false, status, t, code);
        else if (ty == "post_feedback")
            emit sigMenuFeedback(false, status, t, code);
    }
}

void BusinessLogicManager::on_comming_timeout(QString _type)
{
    emit sigTimeout(_type);
}

void BusinessLogicManager::logMsg(const QString& type, const QString& msg)
{
    LOG_INFO(L"%s : msg = %s", W(type).c_str(), W(msg).c_str());
}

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
    emit sigUpdate(true, version, updateMode, info, path);
    logEnd(type);
}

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
        const std::vector<CookiePair> pairs = reader->cookiePairs(mainWebHostCookies());
        currentUserId = reader->value(pairs, QStringLiteral("user_per_id"));
        currentSessionId = reader->value(pairs, QStringLiteral("PHPSESSID"));

        const QString endTime = reader->value(pairs, QStringLiteral("user_end_time"));
        if (endTime.isEmpty()) {
            currentVipFlag = QStringLiteral("0");
        } else {
            bool ok = false;
            qint64 end = endTime.toLongLong(&ok);
            if (!ok)
                end = 0;
            currentVipFlag = end > nowSeconds() ? QStringLiteral("1") : QStringLiteral("0");
        }
        emit sigLoginVerification(true, QString(), 0);
    } else {
        QString message;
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
    const QString suffix = QStringLiteral("[%1]").arg(type);

    if (state == QLatin1String("login")) {
        emit sigReLogin();
    } else if (state == QLatin1String("true")) {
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
    QString statusText = QString::number(status);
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
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const int status = json.getInt(text, "status");
    const QString message = str(json.getString(text, "message"));

    // getInt reads a missing status as 0, which for the status requests would
    // mean "unlocked"; a reply that says nothing is a failure instead.
    const bool missing = status == 0 && json.getText(text, "status").empty();
    if (missing && missingStatusFails) {
        QString statusText;
        emit(this->*signal)(false, statusText, message, 0);
    } else {
        QString statusText = QString::number(status);
        if (std::find(trueCodes.begin(), trueCodes.end(), status) != trueCodes.end())
            emit(this->*signal)(true, statusText, message, 0);
        else if (std::find(falseCodes.begin(), falseCodes.end(), status) != falseCodes.end())
            emit(this->*signal)(false, statusText, message, 0);
    }
    LOG_INFO(L"%s: msg = %s", W(type).c_str(), W(message).c_str());
    logEnd(type);
}

void BusinessLogicManager::onGameCheckLockStatus(const QString& type, const QByteArray& body)
{
    onLockReply(type, body, &BusinessLogicManager::sigGameCheckLockStatus, {1, 0}, {9, 8}, true);
}

void BusinessLogicManager::onGameLockStatus(const QString& type, const QByteArray& body)
{
    onLockReply(type, body, &BusinessLogicManager::sigGameLockStatus, {1, 0}, {9, 8}, true);
}

void BusinessLogicManager::onGameLock(const QString& type, const QByteArray& body)
{
    onLockReply(type, body, &BusinessLogicManager::sigGameLock, {200}, {4, 3}, false);
}

void BusinessLogicManager::onGameUnlock(const QString& type, const QByteArray& body)
{
    onLockReply(type, body, &BusinessLogicManager::sigGameUnLock, {200}, {3, 2, 1}, false);
}

void BusinessLogicManager::onNextLoginLock(const QString& type, const QByteArray& body)
{
    onLockReply(type, body, &BusinessLogicManager::sigGameNextLoginLock, {200}, {1}, false);
}
