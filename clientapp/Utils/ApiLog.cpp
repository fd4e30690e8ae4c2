/*
 * Builds two kinds of log record as hand-assembled JSON text and posts them through
 * Requests::apiLog. Each record consists of member() strings joined by object(); the push-stream
 * one first fetches a lookup page with httpGetSync() and has parseIpLocation() cut the address and
 * location out of it. Account facts come from the Session globals, so a record shows their values
 * at the moment it is built.
 */
#include "Utils/ApiLog.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QTextCodec>
#include <QTimer>

#include "BusinessLogicLayer/Requests.h"
#include "NetWorkLayer/NetWork.h"
#include "log/LogMask.h"
#include "Utils/ServiceConfig.h"
#include "Utils/Session.h"
#include "Utils/Utils.h"

namespace {

// One JSON string literal, quotes included, escaped by the JSON writer. The
// members are written in a fixed order, which a JSON object type would sort.
QString quoted(const QString& value)
{
    // The text is wrapped in an array because that is a complete JSON document, then the brackets
    // are cut off: ab becomes ["ab"], and mid(1, 4) of those 6 bytes leaves "ab" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString member(const char* key, const QString& value)
{
    return quoted(QLatin1String(key)) + QLatin1Char(':') + quoted(value);
}

QString object(const QStringList& members)
{
    // Members must already be finished key-and-value text. Nothing is escaped here, which lets
    // callers add an array such as "messages" as a ready-made string.
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

namespace Utils {

QString valueOrNull(const QString& value)
{
    // member() still puts quotes around the result, so a record carries the string "null" and not
    // the JSON null.
    return value.isEmpty() ? QStringLiteral("null") : value;
}

void apiLogDebug(NetMessage& msg, QString msg_type, QString studio_type, QString to, QString channel,
                 QString question_id, QString phone)
{
    // The channel goes in as given, so an empty one is logged as "" where the other arguments
    // become "null".
    const QString json = object({
        member("client_type", QStringLiteral("client_student")),
        member("msg_type", valueOrNull(msg_type)),
        member("studio_type", valueOrNull(studio_type)),
        member("version", getVersion()),
        member("from", currentUserId + QLatin1Char('@') + currentNickName),
        member("to", valueOrNull(to)),
        member("channel", channel),
        QStringLiteral("\"messages\":[")
            + object({member("question_id", valueOrNull(question_id)), member("phone", valueOrNull(phone))})
            + QLatin1Char(']'),
    });
    msg = Requests::apiLog("global_debug", json);
}

void apiLogPushStream(NetMessage& msg, QString state, QString roomId, QString groupId, QString cameraPlayFlow,
                      QString highshotPlayFlow, QString cameraPushFlow, QString teacherUserId,
                      QString teacherUserName)
{
    QString location;
    const QString ip = parseIpLocation(httpGetSync(ServiceConfig::addressLookupUrl()), &location);
    const QString networkOperator = location.right(2);

    const QString student = object({
        member("stu_camera_playFlow", valueOrNull(cameraPlayFlow)),
        member("stu_highshot_playFlow", valueOrNull(highshotPlayFlow)),
        member("stu_camera_pushFlow", valueOrNull(maskStreamAddressForLog(cameraPushFlow))),
        member("stu_userId", valueOrNull(currentUserId)),
        member("stu_userName", valueOrNull(currentUserName)),
        member("stu_nickName", valueOrNull(currentNickName)),
        member("stu_version", getVersion()),
        member("stu_phoneSysVersion", QSysInfo::prettyProductName()),
        member("stu_ip", ip),
        member("operator", networkOperator),
    });
    const QString teacher = object({
        member("teach_userId", valueOrNull(teacherUserId)),
        member("teach_userName", valueOrNull(teacherUserName)),
        member("teach_client_type", QStringLiteral("client_teacher")),
    });
    const QString json = object({
        member("client_type", QStringLiteral("client_student")),
        member("state", state),
        member("roomId", valueOrNull(roomId)),
        member("groupId", valueOrNull(groupId)),
        QStringLiteral("\"data\":[") + student + QLatin1Char(',') + teacher + QLatin1Char(']'),
    });
    // Only the printed copy goes through maskForLog(); the post below sends json as built.
    qDebug().noquote() << QStringLiteral("messageLog: ") + maskForLog(json);
    msg = Requests::apiLog("push_stream", json);
}

QString httpGetSync(const QString& url, int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
    limitReplySize(reply);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // Either the finished request or the timer ends the loop. A reply that has already finished
    // needs no wait.
    if (reply->isRunning())
        loop.exec();
    QString page;
    // After a timeout the reply is still running, so the other branch aborts it and the page stays
    // empty.
    if (reply->isFinished() && !replyFailed(reply)) {
        const QByteArray body = reply->readAll();
        QTextCodec* gbk = QTextCodec::codecForName("GBK");
        page = gbk ? gbk->toUnicode(body) : QString::fromUtf8(body);
    } else {
        reply->abort();
    }
    delete reply;
    return page;
}

QString parseIpLocation(const QString& page, QString* location)
{
    QString text = page;
    // Blanks and line breaks go first, so that the markers below match however the page is laid
    // out.
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    const QStringList lines = text.split(QStringLiteral("<br/>"));
    if (lines.size() < 7)
        return QStringLiteral("0.0.0.0");

    // For a first piece "位置：浙江电信</p></form>", start is 0 and end is 7, so mid(3, 4) gives "浙江电信"
    // and right(2) gives "电信". If either marker is missing, location becomes empty; with fewer
    // than seven pieces it is not touched at all.
    if (location) {
        const QString& first = lines.at(0);
        const QString marker = QStringLiteral("位置：");
        const int start = first.indexOf(marker);
        const int end = first.indexOf(QStringLiteral("</p></form>"));
        QString place;
        if (start >= 0 && end > start)
            place = first.mid(start + marker.size(), end - start - marker.size());
        *location = place.right(2);
    }

    // In the seventh piece "IP=x" yields "x"; anything after a second "=" is dropped.
    const QStringList parts = lines.at(6).split(QLatin1Char('='));
    if (parts.size() < 2)
        return QStringLiteral("0.0.0.0");
    return parts.at(1);
}

} // namespace Utils
