// Replies of the live rooms: the microphone queue, the push address, the
// listeners' queue, the room record and the chat lines.

#include "BusinessLogicLayer/BusinessLogicManager.h"

#include "BusinessLogicLayer/JsonParse.h"
#include "Utils/Utils.h"
#include "log/Logger.h"

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

bool isSuccess(const QString& message)
{
    return message == QLatin1String("success");
}

// The queue replies share one rule: the list is read only on success, and the
// signal goes out either way so the room drops a queue it can no longer trust.
// The reply is parsed once: a queue of thousands is a long text. Returns the
// text to log.
template <typename Element>
QString queueReply(BusinessLogicManager* self, const QByteArray& body,
                   void (*readQueue)(const Json::Value&, std::vector<Element>&),
                   void (BusinessLogicManager::*signal)(bool, QString, std::vector<Element>&, int))
{
    Json::Value root;
    JsonParse::parse(Utils::toStdString(body), root);
    const QString message = qs(JsonParse::getString(root, "message"));
    const QString chinese = qs(JsonParse::getString(root, "chinese_message"));

    std::vector<Element> list;
    if (isSuccess(message))
        readQueue(root, list);
    emit(self->*signal)(isSuccess(message), chinese, list, 0);
    return chinese;
}

} // namespace

void BusinessLogicManager::onJoinMicQueue(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString message = qs(json.getString(text, "message"));
    const QString chinese = qs(json.getString(text, "chinese_message"));

    if (isSuccess(message))
        emit sigJoinMicQueue(true, chinese, 0);
    else if (message == QLatin1String("wasRegistered"))
        emit sigJoinMicQueue(false, message, 0);
    else
        emit sigJoinMicQueue(false, chinese, 0);
    logMsg(type, chinese);
    logEnd(type);
}

void BusinessLogicManager::onGetMicQueue(const QString& type, const QByteArray& body)
{
    logMsg(type, queueReply(this, body, &JsonParse::micQueueOf, &BusinessLogicManager::sigGetMicQueue));
    logEnd(type);
}

void BusinessLogicManager::onGetIsMicQueue(const QString& type, const QByteArray& body)
{
    logMsg(type, queueReply(this, body, &JsonParse::micQueueOf, &BusinessLogicManager::sigGetIsMicQueue));
    logEnd(type);
}

void BusinessLogicManager::onGetWatchQueue(const QString& type, const QByteArray& body)
{
    logMsg(type, queueReply(this, body, &JsonParse::watchQueueOf, &BusinessLogicManager::sigGetWatchQueue));
    logEnd(type);
}

void BusinessLogicManager::onCloseMic(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString message = qs(json.getString(text, "message"));
    const QString chinese = qs(json.getString(text, "chinese_message"));

    // The rooms compare whole texts of the form "对方已退出连麦[close_mic]".
    if (message == QLatin1String("unLogin"))
        emit sigReLogin();
    else
        emit sigCloseMic(isSuccess(message), chinese + QStringLiteral("[%1]").arg(type), 0);
    logMsg(type, chinese);
    logEnd(type);
}

void BusinessLogicManager::onUnRegMic(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString message = qs(json.getString(text, "message"));
    const QString chinese = qs(json.getString(text, "chinese_message"));

    emit sigUnRegMic(isSuccess(message), chinese + QStringLiteral("[%1]").arg(type), 0);
    logMsg(type, chinese);
    logEnd(type);
}

void BusinessLogicManager::getMessage(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    const QString message = qs(json.getString(text, "message"));
    const QString chinese = qs(json.getString(text, "chinese_message"));

    if (isSuccess(message)) {
        // The key is the push credential: it goes into the signal, never into a log line.
        const QString address = qs(json.getNestedString(text, "data", "push_address", "url"))
            + qs(json.getNestedString(text, "data", "push_address", "key"));
        if (address.isEmpty())
            emit sigGetMessage(false, QStringLiteral("error"), QString(), 0);
        else
            emit sigGetMessage(true, chinese, address, 0);
    } else {
        emit sigGetMessage(false, chinese + QStringLiteral("[%1]").arg(type), QString(), 0);
    }
    logMsg(type, chinese);
    logEnd(type);
}

void BusinessLogicManager::getRoomInfo(const QString& type, const QByteArray& body)
{
    const std::string text = Utils::toStdString(body);
    const JsonParse& json = JsonParse::instance();
    // Only a JSON object describes a room. "null", an empty body or a page that
    // is not JSON carry no play addresses, and the room must not start on them.
    if (!json.isObjectText(text)) {
        emit sigGetRoomInfo(false, QStringLiteral("获取直播房间信息为空！"), RoomInfo(), 0);
    } else {
        RoomInfo info;
        json.parseRoomInfo(text, info);
        emit sigGetRoomInfo(true, QString(), info, 0);
    }
    logEnd(type);
}

void BusinessLogicManager::onAskAction(const QString& type, const QByteArray& body)
{
    const QString f = qs(JsonParse::instance().getString(Utils::toStdString(body), "f"));
    QString logText = QStringLiteral("回复成功");
    QString failure;
    if (f == QLatin1String("0")) {
        emit sigAskAction(true, QString(), 0);
    } else if (f == QLatin1String("2")) {
        logText = QStringLiteral("未登录");
        emit sigReLogin();
    } else {
        if (f == QLatin1String("3"))
            failure = QStringLiteral("字数大于80");
        else if (f == QLatin1String("4"))
            failure = QStringLiteral("内容为空");
        else if (f == QLatin1String("5"))
            failure = QStringLiteral("3秒后再发言");
        else if (f == QLatin1String("6"))
            failure = QStringLiteral("您已被禁言");
        else if (f == QLatin1String("7"))
            failure = QStringLiteral("未绑定手机号");
        if (!failure.isEmpty()) {
            logText = failure;
            emit sigAskAction(false, failure, 0);
        }
    }
    LOG_INFO(L"%s", L"ask_action(result) : get agree mic result success");
    logMsg(type, logText);
    logEnd(type);
}

void BusinessLogicManager::onJoinWatchQueue(const QString& type, const QByteArray& body)
{
    const QString message = qs(JsonParse::instance().getText(Utils::toStdString(body), "message"));

    if (isSuccess(message))
        emit sigJoinWatchQueue(true, QStringLiteral("success"), 0);
    else if (message == QLatin1String("joinFail"))
        emit sigJoinWatchQueue(false, QStringLiteral("加入旁观者队列失败！"), 0);
    else if (message == QLatin1String("wasJoinWatchQueue"))
        emit sigJoinWatchQueue(true, QStringLiteral("已在旁听列表，请勿重复加入！"), 0);
    else if (message == QLatin1String("wait5sec"))
        // The server refused this join; the listen-in room must not carry on as if it were in.
        emit sigJoinWatchQueue(false, QStringLiteral("操作频繁，5s后重新打开直播间！"), 0);
    else
        emit sigJoinWatchQueue(false, message + QStringLiteral("php error？"), 0);
    logMsg(type, message);
    logEnd(type);
}

void BusinessLogicManager::onLogoutWatchQueue(const QString& type, const QByteArray& body)
{
    const QString message = qs(JsonParse::instance().getText(Utils::toStdString(body), "message"));

    if (isSuccess(message))
        emit sigLogoutWatchQueue(true, QStringLiteral("success"), 0);
    else if (message == QLatin1String("logoutWatchQueueFail"))
        emit sigLogoutWatchQueue(false, QStringLiteral("退出队列失败！"), 0);
    else
        emit sigLogoutWatchQueue(false, message + QStringLiteral("php error？"), 0);
    logMsg(type, message);
    logEnd(type);
}
