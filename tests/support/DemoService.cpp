/*
 * Answers a client's account, game-lock, log, picture and download requests over HTTP from values
 * held in memory. installDemoService makes one state object, and the handlers that need it share
 * it through a captured shared_ptr. Login adds a session to that state and sends it as a cookie;
 * later requests prove themselves by handing it back, as the PHPSESSID cookie or as a "token"
 * query value. The same session test is passed on to the demo families, so one login serves both
 * sets of handlers.
 */
#include "DemoService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextCodec>
#include <QUuid>
#include <memory>

#include "DemoFamilies.h"
#include "StandinEchoServer.h"
#include "StandinHttpServer.h"

namespace standin {

namespace {

struct DemoState {
    DemoOptions options;
    QSet<QString> sessions;   // PHPSESSID values handed out
    bool locked = false;
    // Kept after an unlock, because "firstlockstatus" needs it to bring the lock back. Empty means
    // that no lock was ever set.
    QString lockPwd;
    // Only the value 1 brings the lock back; other values leave it as it is.
    int nextLoginLock = 0;
    int uploads = 0;          // chat pictures received
};

HttpResponse jsonReply(const QJsonObject& object)
{
    return HttpResponse::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

HttpResponse jsonReply(const QJsonArray& array)
{
    return HttpResponse::json(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Takes one value from a header such as "PHPSESSID=abc; user_per_id=10001". Splitting at ";"
// leaves a space before the second pair, so without the trim its name would not match. Gives a
// null string when the cookie is absent.
QString cookieValue(const HttpRequest& request, const QByteArray& name)
{
    const QList<QByteArray> cookies = request.header("Cookie").split(';');
    for (QByteArray cookie : cookies) {
        cookie = cookie.trimmed();
        // The "=" belongs to the comparison so that a name which merely begins another cookie's
        // name does not match. For "PHPSESSID=abc" the value starts at index 9 + 1 = 10.
        if (cookie.startsWith(name + "="))
            return QString::fromUtf8(cookie.mid(name.size() + 1));
    }
    return QString();
}

// A request without the cookie looks up an empty string, which is never in the set, since login
// inserts nothing but fresh UUIDs.
bool loggedIn(const DemoState& state, const HttpRequest& request)
{
    return state.sessions.contains(cookieValue(request, "PHPSESSID"));
}

void installAccount(StandinHttpServer& server, const std::shared_ptr<DemoState>& state)
{
    server.on("GET", "/client/update_student.php", [state](const HttpRequest&) {
        const DemoOptions& o = state->options;
        return jsonReply(QJsonObject{{"status", QJsonObject{{"version", o.version},
                                                            {"path", o.updatePath},
                                                            {"updateMode", o.updateMode},
                                                            {"info", QStringLiteral("演示服务：当前已是最新版本")}}}});
    });

    server.on("GET", "/api/login.php", [state](const HttpRequest& request) {
        const DemoOptions& o = state->options;
        const QString name = request.queryValue(QStringLiteral("username"));
        const QString pwd = request.queryValue(QStringLiteral("userpwd"));
        // The name is tested first, so an unknown user gets "1006" whatever the password. These
        // codes are JSON strings, unlike the numeric "status" of the feedback and lock replies.
        if (name != o.userName)
            return jsonReply(QJsonObject{{"state", QJsonObject{{"status", "1006"}, {"error", "no such user"}}}});
        // The client sends the digest, not the password. The comparison is case-sensitive and
        // demoCredential gives lower-case hex, so the same digest in capitals is refused.
        if (pwd != demoCredential(o.password))
            return jsonReply(QJsonObject{{"state", QJsonObject{{"status", "1002"}, {"error", QStringLiteral("密码错误")}}}});
        // Id128 leaves out braces and hyphens: 32 hex digits that need no escaping in a cookie or
        // a query.
        const QString session = QUuid::createUuid().toString(QUuid::Id128);
        state->sessions.insert(session);
        // One year ahead, in seconds. The product, 31,536,000, is worked out as int before the
        // 64-bit addition; a span of 69 years or more would overflow it.
        const qint64 memberUntil = QDateTime::currentSecsSinceEpoch() + 365 * 24 * 3600;
        HttpResponse response = jsonReply(QJsonObject{
            {"state", QJsonObject{{"status", "1"}, {"error", ""}}},
            {"data", QJsonObject{{"phone", o.phone}, {"nick_name", o.nickName}, {"avatar_url", ""}}}});
        response.setCookie("PHPSESSID", session.toUtf8());
        response.setCookie("user_per_id", o.userId.toUtf8());
        response.setCookie("user_end_time", QByteArray::number(memberUntil));
        return response;
    });

    server.on("GET", "/space/api/login_check.php", [state](const HttpRequest& request) {
        // Reads the session from the query, not from the cookie, and answers with the number 1 or
        // 0.
        const bool valid = state->sessions.contains(request.queryValue(QStringLiteral("token")));
        return jsonReply(QJsonObject{{"state", QJsonObject{{"loginstate", valid ? 1 : 0}}}});
    });

    server.on("GET", "/kbtv/get_message_server.php", [state](const HttpRequest&) {
        const DemoOptions& o = state->options;
        return jsonReply(QJsonObject{{"scheme", o.echoScheme}, {"ip", o.echoHost}, {"port", o.echoPort},
                                     {"wss_scheme", "wss"}, {"wss_domain", o.echoHost}, {"wss_port", o.echoPort}});
    });

    server.on("GET", "/personal/api/personal_center_code.php", [state](const HttpRequest& request) {
        // The session comes before the name, so a caller who is not logged in gets "login" even
        // with a wrong user_name.
        if (!loggedIn(*state, request))
            return jsonReply(QJsonObject{{"state", "login"}, {"message", QStringLiteral("请先登录")}});
        if (request.queryValue(QStringLiteral("user_name")) != state->options.userName)
            return jsonReply(QJsonObject{{"state", "errorparams"}, {"message", QStringLiteral("参数错误")}});
        return jsonReply(QJsonObject{{"state", "true"},
                                     {"message", ""},
                                     {"data", QJsonObject{{"nick_name", state->options.nickName},
                                                          {"sphoto_path", ""}}}});
    });

    server.on("GET", "/tutor_time.php", [](const HttpRequest&) {
        return jsonReply(QJsonArray{
            QJsonObject{{"grade", QStringLiteral("初中")}, {"tutor_time", 120}, {"fail_time", "2030-12-31"}},
            QJsonObject{{"grade", QStringLiteral("高中")}, {"tutor_time", 60}, {"fail_time", "2030-12-31"}}});
    });

    server.on("POST", "/api/feedback_api.php", [state](const HttpRequest& request) {
        // Content made only of spaces counts as empty. Accepted text is answered but not kept.
        if (request.formValue(QStringLiteral("content")).trimmed().isEmpty())
            return jsonReply(QJsonObject{{"status", 1002}, {"message", QStringLiteral("反馈内容不能为空")}});
        return jsonReply(QJsonObject{{"status", 1000}, {"message", QStringLiteral("感谢您的反馈")}});
    });
}

// One path serves five operations, chosen by "type", after the user name has matched. The meaning
// of "status" depends on the operation: 1 means locked in the two status queries, but "not locked"
// in the answer to "unlock".
void installGameLock(StandinHttpServer& server, const std::shared_ptr<DemoState>& state)
{
    server.on("GET", "/space/api/game_pwd.php", [state](const HttpRequest& request) {
        const QString type = request.queryValue(QStringLiteral("type"));
        if (request.queryValue(QStringLiteral("user_name")) != state->options.userName)
            return jsonReply(QJsonObject{{"status", 9}, {"message", QStringLiteral("用户不存在")}});
        // Unlike "lockstatus", this query can change the state. After lock with "abc",
        // nextloginstatus with next=1 and unlock, it locks again under "abc" and answers 1. The
        // wish is not used up, so the next such query does the same.
        if (type == QLatin1String("firstlockstatus")) {
            // The lock comes back at the next login when the user asked for it.
            if (state->nextLoginLock == 1 && !state->lockPwd.isEmpty())
                state->locked = true;
            return jsonReply(QJsonObject{{"status", state->locked ? 1 : 0}, {"message", ""}});
        }
        if (type == QLatin1String("lockstatus"))
            return jsonReply(QJsonObject{{"status", state->locked ? 1 : 0}, {"message", ""}});
        if (type == QLatin1String("lock")) {
            const QString pwd = request.queryValue(QStringLiteral("pwd"));
            // Refusing an empty password keeps an empty lockPwd free to mean "never locked".
            if (pwd.isEmpty())
                return jsonReply(QJsonObject{{"status", 4}, {"message", QStringLiteral("密码不能为空")}});
            state->locked = true;
            state->lockPwd = pwd;
            return jsonReply(QJsonObject{{"status", 200}, {"message", QStringLiteral("已锁定")}});
        }
        if (type == QLatin1String("unlock")) {
            // Tested before the password, so an unlock without a lock answers 1 whatever "pwd"
            // holds.
            if (!state->locked)
                return jsonReply(QJsonObject{{"status", 1}, {"message", QStringLiteral("未锁定")}});
            if (request.queryValue(QStringLiteral("pwd")) != state->lockPwd)
                return jsonReply(QJsonObject{{"status", 2}, {"message", QStringLiteral("密码错误")}});
            state->locked = false;
            return jsonReply(QJsonObject{{"status", 200}, {"message", QStringLiteral("已解锁")}});
        }
        if (type == QLatin1String("nextloginstatus")) {
            // toInt gives 0 for missing or non-numeric text, which switches the return of the lock
            // off.
            state->nextLoginLock = request.queryValue(QStringLiteral("next")).toInt();
            return jsonReply(QJsonObject{{"status", 200}, {"message", ""}});
        }
        return jsonReply(QJsonObject{{"status", 400}, {"message", "unknown type"}});
    });
}

void installLogsAndFiles(StandinHttpServer& server, const std::shared_ptr<DemoState>& state)
{
    server.on("POST", "/api/log.php", [](const HttpRequest&) { return jsonReply(QJsonObject{{"status", "ok"}}); });

    // The public-address lookup page, GBK-encoded like the real one.
    server.on("GET", "/ip/lookup", [](const HttpRequest&) {
        const QString page = QStringLiteral(
            "<form><p>您的IP地址：127.0.0.1 位置：本地 回环</p></form><br/>"
            "line2<br/>line3<br/>line4<br/>line5<br/>line6<br/>ip=127.0.0.1<br/>");
        // codecForName returns null when Qt has no such codec, hence the test before use. The
        // ASCII parts, the address among them, have the same bytes in either encoding.
        QTextCodec* gbk = QTextCodec::codecForName("GBK");
        return HttpResponse::text(gbk ? gbk->fromUnicode(page) : page.toUtf8(), "text/html; charset=gbk");
    });

    // Chat pictures of the rooms.
    server.on("POST", "/kbtv/ask_image_action.php", [state](const HttpRequest& request) {
        if (!loggedIn(*state, request))
            return jsonReply(QJsonObject{{"message", "unLogin"}, {"chinese_message", QStringLiteral("请先登录")}});
        // The first non-empty "message_image" part ends the loop with a reply; other parts are
        // skipped. If none qualifies, the answer is "wrong".
        for (const MultipartPart& part : parseMultipart(request)) {
            if (part.name != "message_image" || part.data.isEmpty())
                continue;
            // The group sees the picture, the sender too, as one of the demo pictures.
            const DemoOptions& o = state->options;
            // Without an echo server the upload still succeeds, but no chat line is sent and the
            // counter stays put. The address is built from the request's Host header, so it names
            // the server as the sender reached it; the first picture is upload_1.png.
            if (o.echo)
                o.echo->sendChat(o.userId, o.nickName,
                                 QStringLiteral("http://") + QString::fromLatin1(request.header("Host"))
                                     + QStringLiteral("/demo/pictures/upload_%1.png").arg(++state->uploads),
                                 QStringLiteral("image"), QStringLiteral("0"), QStringLiteral("1"));
            return jsonReply(QJsonObject{{"message", "success"}, {"chinese_message", QStringLiteral("发送成功")}});
        }
        return jsonReply(QJsonObject{{"message", "wrong"}, {"chinese_message", QStringLiteral("图片为空")}});
    });

    // Files to download: a small text per name.
    server.onPrefix("GET", "/files/", [](const HttpRequest& request) {
        // "/files/" is 7 characters long, so "/files/a.zip" yields "demo file a.zip".
        return HttpResponse::text("demo file " + request.path.mid(7), "application/octet-stream");
    });
}

} // namespace

// Lower-cases the password before hashing, so "Abc" and "abc" give the same 32 hex digits.
QString demoCredential(const QString& password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toLower().toUtf8(), QCryptographicHash::Md5).toHex());
}

// The options are copied, so later changes by the caller have no effect here. The echo server is
// held by plain pointer and must outlive the handlers.
void installDemoService(StandinHttpServer& server, const DemoOptions& options)
{
    auto state = std::make_shared<DemoState>();
    state->options = options;
    installAccount(server, state);
    installGameLock(server, state);
    installLogsAndFiles(server, state);

    // Fields not set here, such as the date token word and the pending question's id, keep their
    // defaults.
    DemoFamilyOptions families;
    families.userName = options.userName;
    families.userId = options.userId;
    families.nickName = options.nickName;
    families.streamBase = options.streamBase;
    families.echo = options.echo;
    installDemoFamilies(server, families, [state](const HttpRequest& request) { return loggedIn(*state, request); });
}

} // namespace standin
