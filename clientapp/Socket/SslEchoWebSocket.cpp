/*
 * Keeps one WebSocket connection to the echo server, logs in once it is up and turns incoming JSON
 * frames into signals. open() stores the address, on_connected links message reception and sends
 * the login, and received text passes a size check and masked logging before dispatchFrame. A lost
 * connection starts a countdown in timerEvent, which calls reconnect() up to five times before it
 * reports failure. closeConnection cuts the signal links and the timer first, so a deliberate
 * close starts no countdown. m_attemptPending tells a failed attempt from a lost connection.
 */
#include "Socket/SslEchoWebSocket.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimerEvent>
#include <QWebSocket>

#include "BusinessLogicLayer/JsonParse.h"
#include "log/LogMask.h"
#include "Utils/Session.h"
#include "log/Logger.h"

// A macro, so that the function name and line in the log are those of the calling place.
#define ECHO_LOG(...) ::logPrint(1, L"Socket\\SslEchoWebSocket", KOBALU_LOG_FUNC_, __LINE__, __VA_ARGS__)

namespace echo {

void splitSender(const QString& from, QString& id, QString& name)
{
    // Only the first "@" separates, so a name may contain more of them: "12@a@b" gives id "12" and
    // name "a@b".
    const int at = from.indexOf('@');
    if (at < 0) {
        id = from;
        name = from;
        return;
    }
    id = from.left(at);
    name = from.mid(at + 1);
}

QString roomKeyFromCoach(const QString& coach)
{
    const int at = coach.indexOf('@');
    const QString address = (at < 0 ? coach : coach.left(at)).trimmed();
    const int slash = address.lastIndexOf('/');
    const int dot = address.lastIndexOf('.');
    const int start = slash + 1;
    // The dot counts only inside the last segment. "live/room7.flv@x" is cut to "live/room7.flv",
    // with slash 4 and dot 10, so mid(5, 5) gives "room7"; in "a.b/room" the dot comes before the
    // slash and "room" is kept whole. Without a slash, start is 0.
    if (dot > slash)
        return address.mid(start, dot - start);
    return address.mid(start);
}

} // namespace echo

namespace {

// A JSON string literal, escaped by the JSON writer so that quotes or
// backslashes in a nick name cannot break the frame or add members.
QByteArray jsonString(const QString& value)
{
    // The value is wrapped in an array because a QJsonDocument is built from an array or object,
    // not a bare string. The brackets are then cut off: ab becomes ["ab"], 6 bytes, and mid(1, 4)
    // leaves "ab" with its quotes, ready to be placed in a frame.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray senderField()
{
    // The "id@name" form that splitSender takes apart, already quoted and escaped.
    return jsonString(currentUserId + "@" + currentNickName);
}

// What the text took on the wire, counted without making a copy of it.
qint64 utf8Size(const QString& text)
{
    // For example "aé中" counts 1 + 2 + 3 = 6 bytes, though it has only three characters.
    qint64 bytes = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // A character outside the first plane is a pair of surrogates: 4 bytes, 2 for each.
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
    }
    return bytes;
}

} // namespace

SslEchoWebSocket* SslEchoWebSocket::instance()
{
    // Built at the first call, which should come while the application object exists: the
    // constructor links closeConnection to aboutToQuit only then.
    static SslEchoWebSocket* theInstance = [] {
        static SslEchoWebSocket object;
        return &object;
    }();
    return theInstance;
}

SslEchoWebSocket::SslEchoWebSocket(QObject* parent)
    : QObject(parent), m_socket(new QWebSocket(QString(), QWebSocketProtocol::Version13))
{
    // Qt itself ends the connection when a frame or message passes this bound; the check against
    // maxFrameBytes in on_textMessageReceived only drops the message and keeps the connection.
    m_socket->setMaxAllowedIncomingFrameSize(closeFrameBytes);
    m_socket->setMaxAllowedIncomingMessageSize(closeFrameBytes);
    qRegisterMetaType<CoachFormat>();
    qRegisterMetaType<AnsweredFormat>();
    // The close frame has to leave while the event loop still runs; the
    // destructor comes too late for the peer to see it.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &SslEchoWebSocket::closeConnection);
}

SslEchoWebSocket::~SslEchoWebSocket()
{
    stopTimer();
    disconnectSocket();
    // Closing and deferred deletion rely on the application's event handling; without an
    // application object the socket is left to the end of the process.
    if (QCoreApplication::instance()) {
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
        m_socket->deleteLater();
    }
}

QAbstractSocket::SocketState SslEchoWebSocket::state() const
{
    return m_socket->state();
}

void SslEchoWebSocket::connectSocket()
{
    // The unique connection keeps a repeated open() from running each slot twice. Message
    // reception is linked separately, in on_connected.
    connect(m_socket, &QWebSocket::connected, this, &SslEchoWebSocket::on_connected, Qt::UniqueConnection);
    connect(m_socket, &QWebSocket::disconnected, this, &SslEchoWebSocket::on_disconnected, Qt::UniqueConnection);
}

void SslEchoWebSocket::disconnectSocket()
{
    disconnect(m_socket, &QWebSocket::connected, this, &SslEchoWebSocket::on_connected);
    disconnect(m_socket, &QWebSocket::disconnected, this, &SslEchoWebSocket::on_disconnected);
    disconnect(m_socket, &QWebSocket::textMessageReceived, this, &SslEchoWebSocket::on_textMessageReceived);
}

void SslEchoWebSocket::open(QUrl url)
{
    // Kept because reconnect() opens the same address again.
    m_url = url;
    connectSocket();
    m_socket->open(m_url);
}

void SslEchoWebSocket::closeConnection()
{
    // With the timer stopped and on_disconnected unlinked before the close, nothing starts a
    // reconnect; another open() is needed to link the signals again.
    stopTimer();
    disconnectSocket();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void SslEchoWebSocket::sendFrame(const char* action, const QByteArray& frame)
{
    ECHO_LOG(L"%s", W(QString::fromLatin1(action)).c_str());
    // The frame leaves unmasked; only the copy written to the log goes through maskForLog.
    m_socket->sendTextMessage(QString::fromUtf8(frame));
    ECHO_LOG(L"websocket msg : %s", W(maskForLog(QString::fromUtf8(frame))).c_str());
}

void SslEchoWebSocket::loginEchoServer()
{
    // Frames are joined by hand, so each variable part has to pass through jsonString, which adds
    // the quotes as well.
    sendFrame("websocket login", "{\"type\":\"login\",\"from\":" + senderField() + ",\"status\":{\"vip\":"
                                     + jsonString(currentVipFlag) + "}}");
}

void SslEchoWebSocket::joinGroup(QString group)
{
    sendFrame("websocket join_group",
              "{\"type\":\"join_group\",\"from\":" + senderField() + ",\"group\":" + jsonString(group) + "}");
}

void SslEchoWebSocket::leaveGroup(QString group)
{
    sendFrame("websocket leave_group",
              "{\"type\":\"leave_group\",\"from\":" + senderField() + ",\"group\":" + jsonString(group) + "}");
}

void SslEchoWebSocket::refuseInvitation(QString to)
{
    sendFrame("websocket refuse_invitation", "{\"type\":\"message\",\"from\":" + senderField() + ",\"to\":" + jsonString(to)
                                                 + ",\"messages\":[{\"coach_no\":\"no\"}],\"group\":\"null\"}");
}

void SslEchoWebSocket::resetCounts()
{
    m_countdown = 10;
    // Six gives five reconnects: timerEvent tries while the count is above 1 (6, 5, 4, 3, 2) and
    // gives up when the countdown runs out at 1.
    m_attempts = 6;
}

void SslEchoWebSocket::stopTimer()
{
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void SslEchoWebSocket::restartCountdown()
{
    // The old timer goes first, so that two never tick at once. The attempts are left alone; the
    // caller decides whether they start over.
    stopTimer();
    m_countdown = 10;
    m_timerId = startTimer(m_tickMs);
}

void SslEchoWebSocket::on_connected()
{
    ECHO_LOG(L"websocket connect success");
    m_attemptPending = false;
    // Ends a countdown that is still ticking from the reconnect, which would otherwise close this
    // new connection when it ran out.
    stopTimer();
    resetCounts();
    emit sigEchoConnectSuccess();
    connect(m_socket, &QWebSocket::textMessageReceived, this, &SslEchoWebSocket::on_textMessageReceived,
            Qt::UniqueConnection);
    // Sent after reception is linked, so the server's login_success reaches dispatchFrame.
    loginEchoServer();
}

void SslEchoWebSocket::on_disconnected()
{
    ECHO_LOG(L"websocket disconnect");
    emit sigEchoDisConnect();
    if (m_attemptPending) {
        // The attempt failed: count down again, but keep the attempts used so far.
        m_attemptPending = false;
        restartCountdown();
        return;
    }
    // No reconnect was pending, so this loss gets the full set of attempts.
    m_attempts = 6;
    restartCountdown();
}

void SslEchoWebSocket::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || m_timerId == 0)
        return;
    // From 10, nine ticks report "9" down to "1" and the tenth reconnects or gives up.
    if (m_countdown > 1) {
        --m_countdown;
        emit sigTimerSec(QString::number(m_countdown));
    } else if (m_attempts > 1) {
        emit sigEchoReconnect();
        reconnect();
        // The timer keeps running during the attempt: if neither connected nor disconnected
        // arrives, the next attempt follows after ten more ticks. A reported failure restarts the
        // countdown through on_disconnected.
        --m_attempts;
        m_countdown = 10;
    } else {
        stopTimer();
        // Counts are restored before the signal, so a listener that opens the connection again
        // starts with fresh ones.
        resetCounts();
        emit sigReconnectFailed();
    }
}

void SslEchoWebSocket::reconnect()
{
    ECHO_LOG(L"websocket reconnect");
    // Unlinked first, so that closing the old connection is not taken by on_disconnected for a new
    // loss.
    disconnectSocket();
    m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    // A socket that never finished connecting keeps its old state; abort so open() starts afresh.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    m_attemptPending = true;
    m_socket->open(m_url);
    connectSocket();
}

void SslEchoWebSocket::on_textMessageReceived(QString _msg)
{
    const qint64 bytes = utf8Size(_msg);
    // The limit is in bytes, not characters, and a message of exactly maxFrameBytes still passes.
    if (bytes > qint64(maxFrameBytes)) {
        // Neither logged nor parsed: only its size says what came.
        const std::wstring note = L"websocket msg of " + std::to_wstring(bytes) + L" bytes dropped, more than "
                                  + std::to_wstring(maxFrameBytes);
        echoLogPrint(1, L"Socket\\SslEchoWebSocket", KOBALU_LOG_FUNC_, __LINE__, L"%s", note.c_str());
        ECHO_LOG(L"%s", note.c_str());
        return;
    }
    const QString masked = maskForLog(_msg);
    echoLogPrint(1, L"Socket\\SslEchoWebSocket", KOBALU_LOG_FUNC_, __LINE__, L"%s", W(masked).c_str());
    // The text is an argument to "%s", never the format itself, so a percent sign in a message
    // does no harm.
    ECHO_LOG(L"websocket msg : %s", W(masked).c_str());
    // Dispatch gets the text as received; masking is for the logs alone.
    dispatchFrame(_msg);
}

void SslEchoWebSocket::dispatchFrame(const QString& frame)
{
    // Frames are UTF-8 JSON; reading them through Latin-1 would turn Chinese text into "?".
    // Parsed once: every member below is read from the one document.
    Json::Value root;
    JsonParse::parse(frame.toUtf8().toStdString(), root);
    auto top = [&](const char* key) { return QString::fromStdString(JsonParse::getString(root, key)); };
    // Reads index 0 only, so further entries of "messages" are ignored.
    auto first = [&](const char* key) {
        return QString::fromStdString(JsonParse::getArrayString(root, "messages", key, 0));
    };
    auto state = [&](const char* key) { return JsonParse::getString(root, "state", key); };

    const QString type = top("type");
    // A type or description that matches no branch emits nothing.
    if (type == "state") {
        const QString description = top("description");
        if (description == "login_success") {
            ECHO_LOG(L"websocket login success");
            emit sigLoginSuccess();
        } else if (description == "join_success") {
            ECHO_LOG(L"websocket join success");
            emit sigJoinSuccess();
        } else if (description == "leave_success") {
            ECHO_LOG(L"websocket leave success");
            emit sigLeaveSuccess();
        }
    } else if (type == "login" || type == "logout" || type == "join_group" || type == "leave_group") {
        // Echoes of the server's own bookkeeping; nothing to do.
    } else if (type == "ping") {
        const QByteArray pong = "{\"type\":\"pong\"}";
        m_socket->sendTextMessage(QString::fromLatin1(pong));
        ECHO_LOG(L"websocket msg : %s", W(QString::fromLatin1(pong)).c_str());
    } else if (type == "message") {
        const QString from = top("from");
        // The kind of message is told by which member is filled, tested in order: coach, then
        // questionTitle, otherwise chat. A frame with both coach and questionTitle counts as an
        // invitation only.
        const QString coach = first("coach");
        if (!coach.isEmpty()) {
            CoachFormat record;
            echo::splitSender(from, record.fromId, record.fromName);
            record.stream = first("stream");
            record.roomKey = echo::roomKeyFromCoach(coach);
            record.questionId = first("questionId");
            record.status = first("status");
            emit sigEchoCoach(record);
            return;
        }
        const QString questionTitle = first("questionTitle");
        if (!questionTitle.isEmpty()) {
            AnsweredFormat record;
            echo::splitSender(from, record.fromId, record.fromName);
            record.question = first("question");
            record.questionId = first("questionId");
            record.questionTitle = questionTitle;
            ECHO_LOG(L"websocket msg : onAnswered(questionId:%s)", W(record.questionId).c_str());
            emit sigEchoAnswered(record);
            return;
        }
        MessageFormat record;
        echo::splitSender(from, record.fromId, record.fromName);
        // Chat from senders with these two names is dropped. The names go through tr(), so a
        // translation of them would change what is matched.
        if (record.fromName == tr("匿名") || record.fromName == tr("游客"))
            return;
        record.clientType = QString::fromStdString(state("client_type"));
        record.value = first("value");
        record.description = first("description");
        record.fromTeacher = state("teacher") == "1";
        record.isVip = state("vip") == "1";
        // Compared by id, since another user may carry the same nick name.
        record.fromSelf = record.fromId == currentUserId;
        emit sigEchoMessage(record);
    } else if (type == "command") {
        const QString command = top("commands");
        // Commands passed on by name alone, without data or sender. agreeMic adds the data,
        // closeMic the data and the sender's id; a command outside these is ignored.
        static const QStringList plain = {"joinMicQueue", "joinWatchQueue", "logoutWatchQueue", "unRegMic",
                                          "removeMic",    "cleanMic",       "homeworkClose",    "reFresh"};
        if (command == "agreeMic") {
            emit sigEchoCommand(command, top("data"), QString());
        } else if (command == "closeMic") {
            QString id, name;
            echo::splitSender(top("from"), id, name);
            emit sigEchoCommand(command, top("data"), id);
        } else if (plain.contains(command)) {
            emit sigEchoCommand(command, QString(), QString());
        }
    }
}
