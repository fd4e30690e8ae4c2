#pragma once
// The pusher on GStreamer. Two pipelines, so that a lost push never touches
// the preview:
//   preview: camera ! videoflip ! videoconvert ! videoscale ! videorate ! I420 640x480@fps
//            ! tee ! (render bin into the window) (appsink: frames for the push)
//   push:    appsrc ! queue (leaky) ! x264enc (zero latency) ! h264parse ! flvmux ! rtmp2sink
//            pulsesrc ! queue (leaky) ! volume ! voaacenc ! aacparse ! flvmux
// The push runs on the system clock, so that sound and picture are stamped
// with their own capture times whatever pace the microphone keeps; a
// microphone that falls behind is dropped for silence, as one that fails.
// Neither device is held up by a network that stalls: the leaky queues drop
// what the push cannot take.
// The camera's removal and return come from a GstDeviceMonitor.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GstCommon.h"
#include "LiveDevices.h"
#include "LiveWorker.h"

namespace liveav {

class GstLivePusher final : public LivePusher {
public:
    GstLivePusher();
    ~GstLivePusher() override;

    void setCallback(LivePusherCallback* callback, void* userData) override;
    int micDeviceCount() override;
    bool micDeviceName(int index, char* name) override;
    bool selectMicDevice(int index) override;
    unsigned micVolume() override;
    void setMicVolume(unsigned volume) override;
    void enableMic(bool enable) override;
    void setVideoQualityParamPreset(LiveVideoPreset preset, LiveVideoRatio ratio) override;
    void setVideoFPS(int fps) override;
    void setRenderYMirror(bool mirror) override;
    void setOutputYMirror(bool mirror) override;
    void setRenderMode(LiveRenderMode mode) override;
    bool startPreview(LiveWindow window, const LiveRect& rect, int cameraIndex) override;
    bool startPush(const char* url) override;
    void startAudioCapture(LiveAudioSource source) override;
    void closeSystemVoiceInput() override;
    void stopAudioCapture() override;
    void stopPreview() override;
    void stopPush() override;

private:
    struct Preview;
    struct Push;

    void buildPreview(GstDevice* camera);
    void teardownPreview();
    void buildPush();
    GstElement* microphone() const;
    void teardownPush();
    std::function<bool()> isCurrentPush(int generation);
    void onPreviewMessage(GstMessage* message);
    void onPushMessage(GstMessage* message);
    void onMonitorMessage(GstMessage* message);
    void failPush(int factEvent);
    void dropMicrophone();
    bool microphoneLags(Push& push);
    static void countSound(Push* push);
    void tick(int generation);
    void applyMicLevel();
    void emitFact(BusFact fact, std::vector<std::pair<std::string, std::string>> params = {},
                  std::function<bool()> stillCurrent = {});
    void feed(GstSample* sample, GstClockTime previewBase);
    // Hands a bus message (on a streaming thread) to `handler` on the layer's thread.
    void hand(GstMessage* message, std::function<bool()> current, void (GstLivePusher::*handler)(GstMessage*));

    std::mutex m_lock;
    std::unique_ptr<Preview> m_preview;
    std::unique_ptr<Push> m_push;
    GstDeviceMonitor* m_monitor = nullptr;

    // What the calls set.
    LiveWindow m_window = 0;
    LiveRect m_rect;
    int m_fps = 15;
    int m_width = 640;
    int m_height = 480;
    bool m_renderMirror = false;
    bool m_outputMirror = false;
    std::string m_cameraName;
    bool m_cameraGone = false;
    std::string m_url;
    DeviceList m_mics;
    std::string m_mic;
    unsigned m_micVolume = 65535;
    bool m_micEnabled = true;
    bool m_capturing = false;
    bool m_micBroken = false;

    int m_previewGeneration = 0;
    // Read without the lock when an event of a push is delivered.
    std::atomic<int> m_pushGeneration{0};
    int m_failures = 0;

    // The frames handed from the preview to the push (streaming threads).
    std::mutex m_feedLock;
    GstElement* m_feed = nullptr;

    LiveWorker m_worker;
};

} // namespace liveav
