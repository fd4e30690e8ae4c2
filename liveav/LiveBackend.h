#pragma once
// Where players and pushers come from: GStreamer by default; unit tests
// install the scripted backend. Also the rules the backends follow: which
// addresses they open, and how they reconnect.

#include <QStringList>
#include <string>

#include "LiveAv.h"

namespace liveav {

class LiveBackend {
public:
    virtual ~LiveBackend() = default;
    virtual LivePlayer* createPlayer() = 0;
    virtual LivePusher* createPusher() = 0;
    // The camera names in the order enumCameras and startPreview count them.
    virtual QStringList cameraNames() = 0;

    static LiveBackend& instance();
#ifdef KOBALU_TEST_HOOKS
    // Tests install a backend of their own; nullptr restores GStreamer.
    static void setInstance(LiveBackend* replacement);
#endif
};

// What a stream address names. Addresses come from the service's replies:
// only what the rule for outside addresses takes as a stream (rtmp, rtmps,
// http and https, in any case) is opened; any other address (a file, a
// descriptor, a port, data, an empty or relative one) is never handed to
// GStreamer and fails as a connection would.
enum class StreamAddress { Refused, Rtmp, HttpFlv, Hls };
StreamAddress streamAddress(const char* url);

// After a lost or failed connection a player or pusher tries again this many
// times, waiting between tries, before it gives up (-2301, -1307); the tries
// span a server's restart of a few seconds. A player whose server sends
// nothing for idleSeconds has lost its connection too: a server may take a
// player of a stream nobody publishes and keep it waiting.
struct ReconnectPolicy {
    int attempts = 3;
    int delayMs = 2000;
    int idleSeconds = 10;
};
ReconnectPolicy reconnectPolicy();
#ifdef KOBALU_TEST_HOOKS
void setReconnectPolicy(const ReconnectPolicy& policy);
// A GStreamer launch line that pushers capture in place of the chosen
// microphone (empty: the microphone), e.g. one that delivers too slowly.
void setMicrophoneStandIn(const std::string& launchLine);
std::string microphoneStandIn();
#endif

} // namespace liveav
