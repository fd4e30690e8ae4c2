#pragma once
// Kobalu's live-streaming layer: a player that pulls a live stream and draws
// it into a native window, and a pusher that previews a camera and pushes it
// with a microphone to a streaming server. Control calls come from one thread
// (the GUI thread); events reach the registered callback on a thread of the
// layer's own. Once setCallback(nullptr, nullptr) has returned, no callback of
// that object is running or will run.
//
// The objects come from the current backend: GStreamer by default, a scripted
// one in unit tests (LiveBackend::setInstance).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace liveav {

// A native window (an X11 window id here).
using LiveWindow = std::uintptr_t;

struct LiveRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// How the picture fills the render rectangle: 1 scales it to the rectangle,
// keeping its aspect ratio with black borders.
enum LiveRenderMode { LiveRenderModeAdapt = 1 };
// 1: a live stream (RTMP, HTTP-FLV or HLS as the address says).
enum LivePlayType { LivePlayTypeLive = 1 };
// 6: 640x480 from the camera, the push's size; ratio 0 is 4:3.
enum LiveVideoPreset { LiveVideoPresetStandard = 6 };
enum LiveVideoRatio { LiveVideoRatio4x3 = 0 };
// 1: the chosen microphone.
enum LiveAudioSource { LiveAudioSourceMicrophone = 1 };

// Buffer sizes the name calls fill.
constexpr int kDeviceNameBytes = 512;   // UTF-8, zero-terminated
constexpr int kCameraNameChars = 256;   // wide characters, zero-terminated

class LivePlayerCallback {
public:
    virtual ~LivePlayerCallback() = default;
    // The key and value strings are valid only during the call.
    virtual void onEventCallback(int eventId, int paramCount, const char** paramKeys, const char** paramValues,
                                 void* userData) = 0;
};

class LivePusherCallback {
public:
    virtual ~LivePusherCallback() = default;
    virtual void onEventCallback(int eventId, int paramCount, const char** paramKeys, const char** paramValues,
                                 void* userData) = 0;
};

class LivePlayer {
public:
    virtual ~LivePlayer() = default;
    static LivePlayer* create();

    virtual void setCallback(LivePlayerCallback* callback, void* userData) = 0;

    virtual int speakerDeviceCount() = 0;
    // Writes the name, UTF-8, into kDeviceNameBytes bytes; false for a bad index.
    virtual bool speakerDeviceName(int index, char* name) = 0;
    virtual bool selectSpeakerDevice(int index) = 0;
    // 0 to 65535.
    virtual unsigned speakerVolume() = 0;
    virtual void setSpeakerVolume(unsigned volume) = 0;

    virtual void setRenderYMirror(bool mirror) = 0;
    virtual void setRenderMode(LiveRenderMode mode) = 0;
    // Draws into the window, in the rectangle; called again when it changes size.
    virtual void setRenderFrame(LiveWindow window, const LiveRect& rect) = 0;
    virtual bool startPlay(const char* url, LivePlayType type) = 0;
    // Both return once nothing is drawn into the window any more.
    virtual void stopPlay() = 0;
    virtual void closeRenderFrame() = 0;
};

class LivePusher {
public:
    virtual ~LivePusher() = default;
    static LivePusher* create();

    virtual void setCallback(LivePusherCallback* callback, void* userData) = 0;

    // With a null array and 0: the number of cameras. Otherwise fills up to
    // `count` buffers of kCameraNameChars wide characters and returns the number.
    static int enumCameras(wchar_t** names, int count);
    virtual int micDeviceCount() = 0;
    virtual bool micDeviceName(int index, char* name) = 0;
    virtual bool selectMicDevice(int index) = 0;
    virtual unsigned micVolume() = 0;
    virtual void setMicVolume(unsigned volume) = 0;
    virtual void enableMic(bool enable) = 0;

    virtual void setVideoQualityParamPreset(LiveVideoPreset preset, LiveVideoRatio ratio) = 0;
    virtual void setVideoFPS(int fps) = 0;
    virtual void setRenderYMirror(bool mirror) = 0;
    virtual void setOutputYMirror(bool mirror) = 0;
    virtual void setRenderMode(LiveRenderMode mode) = 0;
    virtual bool startPreview(LiveWindow window, const LiveRect& rect, int cameraIndex) = 0;

    virtual bool startPush(const char* url) = 0;
    virtual void startAudioCapture(LiveAudioSource source) = 0;
    // Only the microphone is captured here; kept for the call order.
    virtual void closeSystemVoiceInput() = 0;

    virtual void stopAudioCapture() = 0;
    // Returns once nothing is drawn into the preview window any more.
    virtual void stopPreview() = 0;
    virtual void stopPush() = 0;
};

} // namespace liveav
