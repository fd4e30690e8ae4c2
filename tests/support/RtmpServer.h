#pragma once
// The private RTMP server of scripts/test.d/rtmp.sh, as tests and benchmarks
// see it, and servers of a test's own (scripts/rtmp-server) for tests that
// stop, pause or restart the server.

#include <QMap>
#include <QString>
#include <QStringList>

namespace standin {

// True when someone publishes `stream` on the server (its statistics page,
// $KOBALU_RTMP_STAT_URL unless another is given, says so). Runs a local event
// loop while it asks.
bool rtmpPublishing(const QString& stream, const QString& statUrl = QString());

// How many clients play `stream` now (the publisher not counted), from the same page.
int rtmpPlayers(const QString& stream);

// True when `stream` is published with a video and an audio track.
bool rtmpPublishingVideoAndAudio(const QString& stream);

// The names of every stream someone publishes now.
QStringList rtmpPublishedStreams();

// An RTMP server of the caller's own, on ports of its own; stopped and its
// folder removed when the object goes.
class PrivateRtmpServer {
public:
    PrivateRtmpServer();  // starts it; isUp() tells whether it came up
    ~PrivateRtmpServer();
    PrivateRtmpServer(const PrivateRtmpServer&) = delete;
    PrivateRtmpServer& operator=(const PrivateRtmpServer&) = delete;

    bool isUp() const { return !url().isEmpty(); }
    QString url() const { return m_settings.value(QStringLiteral("KOBALU_RTMP_URL")); }  // rtmp://127.0.0.1:<port>/live
    QString statUrl() const { return m_settings.value(QStringLiteral("KOBALU_RTMP_STAT_URL")); }
    QString hlsUrl() const { return m_settings.value(QStringLiteral("KOBALU_RTMP_HLS_URL")); }

    bool stop();    // every connection goes; nothing listens until start()
    bool start();   // again, on the same ports
    bool pause();   // connections stay open and are taken, nothing is answered
    bool resume();

private:
    bool run(const QString& command, QString* output = nullptr);
    QMap<QString, QString> m_settings;
};

} // namespace standin
