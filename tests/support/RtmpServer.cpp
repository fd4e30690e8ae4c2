/*
 * Answers who publishes and who plays on an RTMP server by fetching its statistics page and
 * searching the text, and drives servers of a test's own through a script. Each question fetches
 * the page anew, so two answers may describe different moments. PrivateRtmpServer keeps the
 * settings printed by its first start and passes the folder named there with each later command,
 * so that the script finds the same server.
 */
#include "RtmpServer.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

namespace standin {

namespace {

// The whole statistics page.
QString allStats(const QString& statUrl = QString())
{
    QNetworkAccessManager manager;
    const QString url = statUrl.isEmpty() ? qEnvironmentVariable("KOBALU_RTMP_STAT_URL") : statUrl;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A failed request finishes too; with an empty body, the server then reads as one without
    // streams.
    loop.exec();
    const QString stats = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return stats;
}

// The statistics page's <stream> element of `stream` ("" when it is not there).
QString streamStats(const QString& stream, const QString& statUrl = QString())
{
    const QString stats = allStats(statUrl);
    // Matching the whole element keeps "cam" from finding "cam2".
    const int at = stats.indexOf(QStringLiteral("<name>%1</name>").arg(stream));
    if (at < 0)
        return QString();
    return stats.mid(at, stats.indexOf(QStringLiteral("</stream>"), at) - at);
}

} // namespace

bool rtmpPublishing(const QString& stream, const QString& statUrl)
{
    // <stream><name>NAME</name> ... <publishing/> ... </stream>
    return streamStats(stream, statUrl).contains(QStringLiteral("<publishing/>"));
}

int rtmpPlayers(const QString& stream)
{
    // One <client> ... </client> per connection; the publisher's says <publishing/>.
    const QStringList clients = streamStats(stream).split(QStringLiteral("<client>")).mid(1);
    int players = 0;
    // Cutting at </client> matters for the last piece, which runs on into the rest of the stream,
    // where a <publishing/> may stand as well. A publisher and two players give three pieces and
    // the answer 2; an unknown stream gives 0.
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

PrivateRtmpServer::PrivateRtmpServer()
{
    QString settings;
    if (!run(QStringLiteral("start"), &settings))
        return;
    // Splits at the first "=" only, so "A=b=c" gives the key "A" and the value "b=c". After a
    // failed start the map stays empty, which makes isUp() false.
    for (const QString& line : settings.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        m_settings.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
}

PrivateRtmpServer::~PrivateRtmpServer()
{
    const QString dir = m_settings.value(QStringLiteral("KOBALU_RTMP_DIR"));
    if (dir.isEmpty())
        return;
    // Stop comes first, while the folder passed to the script still exists.
    stop();
    QDir(dir).removeRecursively();
}

bool PrivateRtmpServer::stop()
{
    return run(QStringLiteral("stop"));
}

bool PrivateRtmpServer::start()
{
    return run(QStringLiteral("start"));
}

bool PrivateRtmpServer::pause()
{
    return run(QStringLiteral("pause"));
}

bool PrivateRtmpServer::resume()
{
    return run(QStringLiteral("resume"));
}

bool PrivateRtmpServer::run(const QString& command, QString* output)
{
    QStringList arguments{command};
    const QString dir = m_settings.value(QStringLiteral("KOBALU_RTMP_DIR"));
    // The first start has no folder yet; later commands name it.
    if (!dir.isEmpty())
        arguments << dir;
    QProcess script;
    // Errors go to the test's own error output, so they never mix with the settings read from
    // standard output.
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(KOBALU_RTMP_SERVER_SCRIPT), arguments);
    // The exit code means something only after a normal exit, so that is checked first.
    const bool done = script.waitForFinished(15000) && script.exitStatus() == QProcess::NormalExit
        && script.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(script.readAllStandardOutput());
    return done;
}

} // namespace standin
