#pragma once
// The player on GStreamer. RTMP (rtmp2src) and HTTP-FLV (souphttpsrc) go
// through a tee to two FLV demuxers, one for the sound and one for the
// picture (FlvTags.h), each stream decoded by the parser and decoder of
// highest rank as soon as it appears; HLS (souphttpsrc ! decodebin) finds its
// streams itself. The picture is drawn by ximagesink into the given window,
// the sound goes through a volume element to the chosen PulseAudio sink.
// Lost or failed connections, and a stream that ends, are retried
// (ReconnectPolicy); a picture that stands still while the stream plays is
// reported (2105).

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
    void refuse();
    void decodeWhole(Attempt* attempt);
    void demuxHalves(Attempt* attempt);
    void onDemuxedPad(Attempt* attempt, GstPad* pad);
    void onDecodedPad(Attempt* attempt, GstPad* pad, bool video);
    void linkPicture(Attempt* attempt, GstPad* pad);
    void linkSound(Attempt* attempt, GstPad* pad);
    void teardown();
    void onMessage(GstMessage* message);
    void fail(int factEvent);
    void watch(int generation);
    void checkPicture(Attempt& attempt);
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
