#pragma once
// The layer without GStreamer, for unit tests: every call of every player and
// pusher is recorded in order ("player.startPlay(rtmp://a,1)"), the device
// lists and volumes are whatever the test puts in, and events the test plays
// reach the callback from the object's own thread, as the real ones do.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LiveBackend.h"
#include "LiveWorker.h"

namespace liveav {

class ScriptedBackend;

// What both scripted objects share: the record and the event thread.
class ScriptedObject {
public:
    ScriptedObject(ScriptedBackend& backend, const char* kind);
    virtual ~ScriptedObject();
    // Queues an event for the callback, on the object's thread.
    void play(int id, std::vector<std::pair<std::string, std::string>> params = {});
    // Returns once every event played so far has been delivered (or dropped).
    void drain();
    // The user data of the last setCallback.
    void* userData() const { return m_userData; }

protected:
    void record(const QString& call);
    template <typename Callback>
    void install(Callback* callback, void* userData)
    {
        m_userData = userData;
        record(QStringLiteral("setCallback(%1)").arg(callback ? QStringLiteral("callback") : QStringLiteral("null")));
        m_worker.setCallback(callback, userData);
    }

    ScriptedBackend& m_backend;

private:
    const char* m_kind;
    void* m_userData = nullptr;
    LiveWorker m_worker;
};

class ScriptedPlayer final : public LivePlayer, public ScriptedObject {
public:
    explicit ScriptedPlayer(ScriptedBackend& backend) : ScriptedObject(backend, "player") {}
    void setCallback(LivePlayerCallback* callback, void* userData) override { install(callback, userData); }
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
};

class ScriptedPusher final : public LivePusher, public ScriptedObject {
public:
    explicit ScriptedPusher(ScriptedBackend& backend) : ScriptedObject(backend, "pusher") {}
    void setCallback(LivePusherCallback* callback, void* userData) override { install(callback, userData); }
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
};

class ScriptedBackend : public LiveBackend {
public:
    LivePlayer* createPlayer() override;
    LivePusher* createPusher() override;
    QStringList cameraNames() override;

    // The devices and volumes the objects report (set before use).
    QStringList speakers;
    QStringList microphones;
    QStringList cameras;
    unsigned speakerLevel = 32767;
    unsigned micLevel = 32767;

    QStringList calls() const;
    // Calls since the last take, which empties the record.
    QStringList takeCalls();
    void record(const QString& call);
    // The objects alive, oldest first.
    QList<ScriptedPlayer*> players() const;
    QList<ScriptedPusher*> pushers() const;

private:
    friend class ScriptedObject;
    mutable QMutex m_mutex;
    QStringList m_calls;
    QList<ScriptedObject*> m_objects;
};

} // namespace liveav
