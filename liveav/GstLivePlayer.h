#pragma once
// The player on GStreamer: network source (rtmp2src for RTMP, souphttpsrc for
// HTTP-FLV and HLS) ! decodebin, the picture drawn by ximagesink into the
// given window, the sound through a volume element to the chosen PulseAudio
// sink. Lost or failed connections are retried (ReconnectPolicy).

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GstCommon.h"
#include "LiveDevices.h"
#include "LiveWorker.h"

namespace liveav {

class GstLivePlayer final : public LivePlayer {
public:
    GstLivePlayer();
    ~GstLivePlayer() override;

    void setCallback(LivePlayerCallback* callback, void* userData) override;
    int speakerDeviceCount() override;
    bool speakerDeviceName(int index, char* name) override;
    bool selectSpeakerDevice(int index) override;
    unsigned speakerVolume() override;
    void setSpeakerVolume(unsigned volume) override;
    void setRenderYMirror(bool mirror) override;
    void setRenderMode(LiveRenderMode mode) override;
    void setRenderFrame(LiveWindow window, const LiveRect& rect) override;
    bool startPlay(const char* url, LivePlayType type) override;
    void stopPlay() override;
    void closeRenderFrame() override;

private:
    struct Attempt;

    void connectAttempt();
    void teardown();
    void onPad(Attempt* attempt, GstPad* pad);
    void onMessage(GstMessage* message);
    void fail(int factEvent);
    void emitFact(BusFact fact);
    // Runs `task` on the layer's thread under the lock, unless the stream was
    // stopped or restarted meanwhile.
    void post(int generation, std::function<void()> task);

    std::mutex m_lock;
    std::shared_ptr<Attempt> m_attempt;
    std::string m_url;
    LiveWindow m_window = 0;
    LiveRect m_rect;
    bool m_mirror = false;
    DeviceList m_speakers;
    std::string m_speaker;
    unsigned m_volume = 65535;
    int m_generation = 0;
    int m_failures = 0;
    LiveWorker m_worker;
};

} // namespace liveav
