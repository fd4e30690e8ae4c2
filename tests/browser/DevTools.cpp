/*
 * Queries a browser engine over its local debugging port: an HTTP request lists the pages, one of
 * them is picked, and a web socket to that page carries a single script call. Each network step
 * blocks in a local event loop with a time limit. No connection is kept between calls, so an
 * evaluation always lists the pages anew.
 */
#include "DevTools.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocket>

QJsonArray DevTools::targets() const
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json").arg(m_port))));
    QEventLoop loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // After a timeout the body stays empty, which parses to a null document and so to an empty
    // array.
    const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
    reply->abort();
    reply->deleteLater();
    return QJsonDocument::fromJson(body).array();
}

QString DevTools::pageSocketUrl() const
{
    for (const QJsonValue& value : targets()) {
        const QJsonObject target = value.toObject();
        const QString url = target.value(QStringLiteral("url")).toString();
        if (target.value(QStringLiteral("type")).toString() == QLatin1String("page") && !url.isEmpty()
            && url != QLatin1String("about:blank"))
            return target.value(QStringLiteral("webSocketDebuggerUrl")).toString();
    }
    return QString();
}

QVariant DevTools::evaluate(const QString& expression, int timeoutMs) const
{
    const QString socketUrl = pageSocketUrl();
    if (socketUrl.isEmpty())
        return QVariant();
    QWebSocket socket;
    // Declared after the socket and so destroyed first; that cuts the handlers below before the
    // socket's destructor runs.
    QEventLoop loop;
    QVariant result;
    // The limit starts here, after the page listing, which has its own three seconds.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QWebSocket::connected, &loop, [&]() {
        const QJsonObject params{{"expression", expression}, {"returnByValue", true}};
        const QJsonObject message{{"id", 1}, {"method", "Runtime.evaluate"}, {"params", params}};
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    });
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &loop, [&](const QString& text) {
        const QJsonObject reply = QJsonDocument::fromJson(text.toUtf8()).object();
        // Messages without an id read as 0 and are skipped.
        if (reply.value(QStringLiteral("id")).toInt() != 1)
            return;
        // A reply of {"id":1,"result":{"result":{"value":7}}} yields 7; a missing value yields an
        // invalid QVariant.
        result = reply.value("result").toObject().value("result").toObject().value("value").toVariant();
        loop.quit();
    });
    QObject::connect(&socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    socket.open(QUrl(socketUrl));
    loop.exec();
    return result;
}

quint16 DevTools::freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose an unused port.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
