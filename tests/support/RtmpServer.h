#pragma once
// The private RTMP server of scripts/test.d/rtmp.sh, as tests and benchmarks see it.

#include <QString>
#include <QStringList>

namespace standin {

// True when someone publishes `stream` on the server (its statistics page,
// $KOBALU_RTMP_STAT_URL, says so). Runs a local event loop while it asks.
bool rtmpPublishing(const QString& stream);

// How many clients play `stream` now (the publisher not counted), from the same page.
int rtmpPlayers(const QString& stream);

// True when `stream` is published with a video and an audio track.
bool rtmpPublishingVideoAndAudio(const QString& stream);

// The names of every stream someone publishes now.
QStringList rtmpPublishedStreams();

} // namespace standin
