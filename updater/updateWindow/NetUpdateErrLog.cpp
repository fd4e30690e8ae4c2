#include "NetUpdateErrLog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

NetUpdateErrLog::NetUpdateErrLog(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

QByteArray NetUpdateErrLog::reportBody(const QString& description)
{
    return QStringLiteral("client_type:client, type:student, program:Updater.exe, description: ").toUtf8()
        + description.toUtf8();
}

void NetUpdateErrLog::postErrLog(const QUrl& url, const QByteArray& body)
{
    QNetworkRequest request(url);
    // The service reads the raw body; Qt's form default is what it always got.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    m_reply = m_manager->post(request, body);
    connect(m_reply, &QNetworkReply::finished, this, &NetUpdateErrLog::on_reply_finished);
}

void NetUpdateErrLog::on_reply_finished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    // The outcome changes nothing: the user is told by the failure dialog.
    (void)reply->error();
    reply->deleteLater();
    if (reply == m_reply)
        m_reply = nullptr;
}
