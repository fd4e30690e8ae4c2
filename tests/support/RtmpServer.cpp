#include "RtmpServer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace standin {

bool rtmpPublishing(const QString& stream)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(qEnvironmentVariable("KOBALU_RTMP_STAT_URL"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QString stats = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    // <stream><name>NAME</name> ... <publishing/> ... </stream>
    const int at = stats.indexOf(QStringLiteral("<name>%1</name>").arg(stream));
    const int end = stats.indexOf(QStringLiteral("</stream>"), at);
    return at >= 0 && stats.mid(at, end - at).contains(QStringLiteral("<publishing/>"));
}

} // namespace standin
