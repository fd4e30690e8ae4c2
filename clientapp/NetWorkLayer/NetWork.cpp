#include "NetWorkLayer/NetWork.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include "log/LogMask.h"
#include "NetWorkLayer/NetworkCookie.h"
#include "log/Logger.h"
#include "Platform.h"

namespace {
int g_timeoutMs = 3000;
const char* const kTooLargeProperty = "kobaluReplyTooLarge";
} // namespace

void limitReplySize(QNetworkReply* reply, qint64 maxBytes)
{
    // Qt's network thread otherwise reads on while this thread is busy, and
    // holds its progress back while data keeps coming: a fast sender could
    // fill memory before anything here could see it. With the buffer bounded
    // it pauses instead, and what it has handed over is counted on arrival.
    reply->setReadBufferSize(2 * maxBytes);
    auto check = [reply, maxBytes](qint64 received) {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (received <= maxBytes && !(length.isValid() && length.toLongLong() > maxBytes))
            return;
        if (!replyTooLarge(reply))
            LOG_INFO(L"reply larger than %s bytes refused: %s", W(QString::number(maxBytes)).c_str(),
                     W(maskForLog(reply->url().toString())).c_str());
        reply->setProperty(kTooLargeProperty, true);
        // The last bytes of a body are counted once the reply is already
        // complete; such a reply is only marked, and its reader refuses it.
        if (reply->isRunning())
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [check] { check(0); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [check](qint64 received, qint64) {
        check(received);
    });
    // Readers take the body whole once finished, so what waits is what came.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [check, reply] { check(reply->bytesAvailable()); });
}

bool replyTooLarge(const QNetworkReply* reply)
{
    return reply && reply->property(kTooLargeProperty).toBool();
}

bool replyFailed(const QNetworkReply* reply)
{
    return reply->error() != QNetworkReply::NoError || replyTooLarge(reply);
}

int replyErrorCode(const QNetworkReply* reply)
{
    return replyTooLarge(reply) ? int(QNetworkReply::OperationCanceledError) : int(reply->error());
}

QString replyErrorText(const QNetworkReply* reply)
{
    // The student reads this text, in the client's own words for a failed
    // request; the log line written at the refusal names the bound.
    return replyTooLarge(reply) ? QStringLiteral("网络请求异常，返回的数据过大") : reply->errorString();
}

QReplyTimeout::QReplyTimeout(QNetworkReply* reply, int ms)
    : QObject(reply)
{
    if (reply && reply->isRunning()) {
        // A coarse timer may fire 5% late; the time-out is a promise to callers.
        QTimer::singleShot(ms, Qt::PreciseTimer, this, &QReplyTimeout::on_timeout);
    }
}

void QReplyTimeout::on_timeout()
{
    auto* reply = qobject_cast<QNetworkReply*>(parent());
    if (!reply || !reply->isRunning())
        return;
    // abort() reports error 5 and finished synchronously, before our own signal.
    reply->abort();
    reply->deleteLater();
    emit sigTimeOut();
}

NetWork::NetWork(QObject* parent)
    : QObject(parent)
{
}

int NetWork::timeoutMs()
{
    return g_timeoutMs;
}

#ifdef KOBALU_TEST_HOOKS
void NetWork::setTimeoutMs(int ms)
{
    g_timeoutMs = ms;
}
#endif

void NetWork::setCookieJar(QNetworkCookieJar* jar)
{
    QNetworkAccessManager* manager = requestAccessManager();
    if (jar == NetworkCookie::instance()) {
        NetworkCookie::attachTo(manager);
    } else if (manager->cookieJar() != jar) {
        QObject* owner = jar->parent();
        manager->setCookieJar(jar);
        jar->setParent(owner);
    }
}

void NetWork::get(const QUrl& url)
{
    QNetworkRequest request(url);
    watch(requestAccessManager()->get(request));
}

void NetWork::post(const QUrl& url, const QByteArray& body)
{
    QNetworkRequest request(url);
    // The value Qt would pick for a form anyway; set here so Qt does not warn per post.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    watch(requestAccessManager()->post(request, body));
}

void NetWork::watch(QNetworkReply* reply)
{
    connect(reply, &QNetworkReply::finished, this, &NetWork::on_finished);
    connect(reply, &QNetworkReply::errorOccurred, this, &NetWork::on_error);
    limitReplySize(reply);
    auto* timeout = new QReplyTimeout(reply, g_timeoutMs);
    connect(timeout, &QReplyTimeout::sigTimeOut, this, &NetWork::on_timeOut);
}

void NetWork::on_error(QNetworkReply::NetworkError code)
{
    Q_UNUSED(code);
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    platform::debugOutput(QStringLiteral("__________2") + maskForLog(reply->errorString()) + QLatin1Char('\n'));
    emit sigNetError();
    reply->deleteLater();
}

void NetWork::on_finished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    if (replyFailed(reply)) {
        const int code = replyErrorCode(reply);
        LOG_INFO(L"%s : net_reply_network_error_code = %d", W(m_type).c_str(), code);
        const QString text = replyErrorText(reply);
        platform::debugOutput(QStringLiteral("__________1") + maskForLog(text) + QLatin1Char('\n'));
        emit sigRequestNetError(m_type, code, text);
    } else {
        const QByteArray body = reply->readAll();
        LOG_INFO(L"%s : net_reply_source_data = %s", W(m_type).c_str(),
                 W(maskForLog(QString::fromUtf8(body))).c_str());
        emit sigRequestReply(m_type, body);
    }
    reply->deleteLater();
}

void NetWork::on_timeOut()
{
    emit sigTimeOut(m_type);
}

NetWorkManager::NetWorkManager(QObject* parent)
    : QObject(parent)
{
}

void NetWorkManager::on_net_request_activated(const QString& type, const QString& method, const QString& url,
                                              const QByteArray& body)
{
    auto* net = new NetWork(this);
    connect(net, &NetWork::sigRequestReply, this, &NetWorkManager::sigReplyData);
    connect(net, &NetWork::sigRequestNetError, this, &NetWorkManager::sigReplyError);
    connect(net, &NetWork::sigTimeOut, this, &NetWorkManager::sigTimeOut);
    net->setType(type);
    net->setCookieJar(NetworkCookie::instance());
    if (method == QLatin1String("post"))
        net->post(QUrl(url), body);
    else if (method == QLatin1String("get"))
        net->get(QUrl(url));
}
