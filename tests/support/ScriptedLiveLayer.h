#pragma once
// For tests about a room's way in and out, or its panels: the scripted live
// layer in place of GStreamer for the whole program, with one speaker, one
// microphone and one camera, so no video reaches a real device or server.

#include "LiveBackend.h"
#include "ScriptedBackend.h"

namespace standin {

inline liveav::ScriptedBackend& useScriptedLiveLayer()
{
    static liveav::ScriptedBackend backend;
    backend.speakers = QStringList{QStringLiteral("sink_a")};
    backend.microphones = QStringList{QStringLiteral("source_a")};
    backend.cameras = QStringList{QStringLiteral("cam_a")};
    liveav::LiveBackend::setInstance(&backend);
    return backend;
}

} // namespace standin
