#pragma once
// Where players and pushers come from: GStreamer by default; unit tests
// install the scripted backend. Also the reconnect rule the backends follow.

#include <QStringList>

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

// After a lost or failed connection a player or pusher tries again this many
// times, waiting between tries, before it gives up (-2301, -1307). A player
// whose server sends nothing for idleSeconds has lost its connection too: a
// server may take a player of a stream nobody publishes and keep it waiting.
struct ReconnectPolicy {
    int attempts = 3;
    int delayMs = 1000;
    int idleSeconds = 10;
};
ReconnectPolicy reconnectPolicy();
#ifdef KOBALU_TEST_HOOKS
void setReconnectPolicy(const ReconnectPolicy& policy);
#endif

} // namespace liveav
