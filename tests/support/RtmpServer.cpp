#include "RtmpServer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace standin {

namespace {

// The statistics page's <stream> element of `stream` ("" when it is not there).
QString streamStats(const QString& stream)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(qEnvironmentVariable("KOBALU_RTMP_STAT_URL"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QString stats = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    const int at = stats.indexOf(QStringLiteral("<name>%1</name>").arg(stream));
    if (at < 0)
        return QString();
    return stats.mid(at, stats.indexOf(QStringLiteral("</stream>"), at) - at);
}

} // namespace

bool rtmpPublishing(const QString& stream)
{
    // <stream><name>NAME</name> ... <publishing/> ... </stream>
    return streamStats(stream).contains(QStringLiteral("<publishing/>"));
}

int rtmpPlayers(const QString& stream)
{
    // One <client> ... </client> per connection; the publisher's says <publishing/>.
    const QStringList clients = streamStats(stream).split(QStringLiteral("<client>")).mid(1);
    int players = 0;
    for (const QString& client : clients)
        players += client.section(QStringLiteral("</client>"), 0, 0).contains(QStringLiteral("<publishing/>")) ? 0 : 1;
    return players;
}

} // namespace standin
