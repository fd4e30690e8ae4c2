/*
 * Players, pushers and camera names are all asked of one LiveBackend, which instance() picks anew
 * on each call: a replacement if one is set, otherwise the GStreamer one. The static create() and
 * enumCameras() calls go through it. Beside that stand the address rule and the reconnect numbers,
 * kept in atomics so that reading them takes no lock.
 */
#include "LiveBackend.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <mutex>

#include "GstLivePlayer.h"
#include "GstLivePusher.h"
#include "LiveDevices.h"
#include "OutsideAddress.h"

namespace liveav {

namespace {

class GstBackend : public LiveBackend {
public:
    LivePlayer* createPlayer() override { return new GstLivePlayer; }
    LivePusher* createPusher() override { return new GstLivePusher; }
    QStringList cameraNames() override { return liveav::cameraNames(); }
};

std::atomic<LiveBackend*> g_replacement{nullptr};
std::atomic<int> g_attempts{ReconnectPolicy().attempts};
std::atomic<int> g_delayMs{ReconnectPolicy().delayMs};
std::atomic<int> g_idleSeconds{ReconnectPolicy().idleSeconds};

} // namespace

LiveBackend& LiveBackend::instance()
{
    if (LiveBackend* replacement = g_replacement.load())
        return *replacement;
    // Built on the first call that finds no replacement; C++ makes this initialisation safe when
    // threads race for it.
    static GstBackend real;
    return real;
}

#ifdef KOBALU_TEST_HOOKS
void LiveBackend::setInstance(LiveBackend* replacement)
{
    g_replacement = replacement;
}
#endif

StreamAddress streamAddress(const char* url)
{
    if (!url)
        return StreamAddress::Refused;
    switch (outsideaddress::schemeOf(QString::fromUtf8(url))) {
    case outsideaddress::Scheme::Rtmp:
    case outsideaddress::Scheme::Rtmps:
        return StreamAddress::Rtmp;
    case outsideaddress::Scheme::Http:
    // The text may stand anywhere in the address and its case counts: a path ending in
    // live.m3u8?x=1 gives Hls, one ending in live.flv gives HttpFlv.
    case outsideaddress::Scheme::Https:
        // An HLS playlist names itself; any other HTTP address is an FLV stream.
        return std::strstr(url, ".m3u8") ? StreamAddress::Hls : StreamAddress::HttpFlv;
    case outsideaddress::Scheme::Refused:
        break;
    }
    return StreamAddress::Refused;
}

ReconnectPolicy reconnectPolicy()
{
    return {g_attempts.load(), g_delayMs.load(), g_idleSeconds.load()};
}

#ifdef KOBALU_TEST_HOOKS
void setReconnectPolicy(const ReconnectPolicy& policy)
{
    // Negative values become 0, so attempts of -1 means no further try.
    g_attempts = std::max(0, policy.attempts);
    g_delayMs = std::max(0, policy.delayMs);
    g_idleSeconds = std::max(0, policy.idleSeconds);
}

namespace {
std::mutex g_standInLock;
std::string g_microphoneStandIn;
} // namespace

void setMicrophoneStandIn(const std::string& launchLine)
{
    std::lock_guard<std::mutex> guard(g_standInLock);
    g_microphoneStandIn = launchLine;
}

std::string microphoneStandIn()
{
    std::lock_guard<std::mutex> guard(g_standInLock);
    return g_microphoneStandIn;
}
#endif

LivePlayer* LivePlayer::create()
{
    return LiveBackend::instance().createPlayer();
}

LivePusher* LivePusher::create()
{
    return LiveBackend::instance().createPusher();
}

int LivePusher::enumCameras(wchar_t** names, int count)
{
    const QStringList cameras = LiveBackend::instance().cameraNames();
    // Either a null array or a count of 0 or less asks for the number alone.
    if (!names || count <= 0)
        return int(cameras.size());
    const int filled = std::min(count, int(cameras.size()));
    for (int i = 0; i < filled; ++i) {
        // A null entry is skipped but still counted: three cameras with names[1] null return 3.
        if (!names[i])
            continue;
        const std::wstring wide = cameras.at(i).left(kCameraNameChars - 1).toStdWString();
        std::wcsncpy(names[i], wide.c_str(), kCameraNameChars - 1);
        // wcsncpy adds no terminator when the name fills all 255 characters, so the last one is
        // set here.
        names[i][kCameraNameChars - 1] = 0;
        names[i][std::min<size_t>(wide.size(), kCameraNameChars - 1)] = 0;
    }
    return filled;
}

} // namespace liveav
