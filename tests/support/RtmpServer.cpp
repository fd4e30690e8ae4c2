#include "RtmpServer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace standin {

namespace {

// The whole statistics page.
QString allStats()
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(qEnvironmentVariable("KOBALU_RTMP_STAT_URL"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QString stats = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return stats;
}

// The statistics page's <stream> element of `stream` ("" when it is not there).
QString streamStats(const QString& stream)
{
    const QString stats = allStats();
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

bool rtmpPublishingVideoAndAudio(const QString& stream)
{
    // The publisher's metadata names both tracks: <meta><video>...</video><audio>...</audio></meta>.
    const QString stats = streamStats(stream);
    const QString meta = stats.section(QStringLiteral("<meta>"), 1).section(QStringLiteral("</meta>"), 0, 0);
    return stats.contains(QStringLiteral("<publishing/>")) && meta.contains(QStringLiteral("<video>"))
        && meta.contains(QStringLiteral("<audio>"));
}

QStringList rtmpPublishedStreams()
{
    QStringList names;
    const QStringList streams = allStats().split(QStringLiteral("<stream>")).mid(1);
    for (const QString& stream : streams) {
        const QString body = stream.section(QStringLiteral("</stream>"), 0, 0);
        if (body.contains(QStringLiteral("<publishing/>")))
            names << body.section(QStringLiteral("<name>"), 1).section(QStringLiteral("</name>"), 0, 0);
    }
    return names;
}

} // namespace standin
