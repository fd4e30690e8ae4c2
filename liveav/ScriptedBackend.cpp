/*
 * A backend without media: each call on its players and pushers is written down as text, and
 * answers come from the lists and levels set in the backend. Events come when play() is called,
 * and travel through a real LiveWorker, so they reach the callback on another thread just as in
 * the GStreamer backend. Objects enter themselves in the backend's list when built and leave it
 * when destroyed, so the backend must outlive them. Its one mutex guards both that list and the
 * recorded calls.
 */
#include "ScriptedBackend.h"

#include <QMutexLocker>
#include <condition_variable>

#include "LiveDevices.h"

namespace liveav {

namespace {

// Gives the edges, not the size: a 640x480 rectangle at 10,20 reads "10,20,650,500".
QString rectText(const LiveRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

ScriptedObject::ScriptedObject(ScriptedBackend& backend, const char* kind) : m_backend(backend), m_kind(kind)
{
    QMutexLocker lock(&m_backend.m_mutex);
    m_backend.m_objects.append(this);
}

ScriptedObject::~ScriptedObject()
{
    // The worker stops first, so no delivery is running on its thread by the time the object
    // leaves the list.
    m_worker.shutdown();
    QMutexLocker lock(&m_backend.m_mutex);
    m_backend.m_objects.removeAll(this);
}

// Returns at once, as the event is merely queued; call drain() to wait until it has been
// delivered.
void ScriptedObject::play(int id, std::vector<std::pair<std::string, std::string>> params)
{
    m_worker.emitEvent({id, std::move(params)});
}

// Waits until the tasks already due have run, by queueing a marker behind them; delayed tasks not
// yet due are not waited for. It must not be called on the worker's own thread or after shutdown,
// since the marker would then never run and the wait would not end.
void ScriptedObject::drain()
{
    std::mutex lock;
    std::condition_variable done;
    bool reached = false;
    m_worker.post([&] {
        std::lock_guard<std::mutex> guard(lock);
        reached = true;
        // Notified with the lock held: otherwise drain() could see the flag, return and destroy
        // the condition variable while this call still uses it.
        done.notify_all();
    });
    std::unique_lock<std::mutex> guard(lock);
    done.wait(guard, [&] { return reached; });
}

// Puts the object's kind and a dot before the call, so player and pusher calls can be told apart
// in the one list.
void ScriptedObject::record(const QString& call)
{
    m_backend.record(QString::fromLatin1(m_kind) + QLatin1Char('.') + call);
}

int ScriptedPlayer::speakerDeviceCount()
{
    record(QStringLiteral("speakerDeviceCount()"));
    return int(m_backend.speakers.size());
}

bool ScriptedPlayer::speakerDeviceName(int index, char* name)
{
    record(QStringLiteral("speakerDeviceName(%1)").arg(index));
    // The list is read anew for each name, so a change to the backend's speakers shows without
    // another count call. DeviceList applies the same cutting and bad-index rules as elsewhere.
    DeviceList list;
    list.refresh(m_backend.speakers);
    return list.name(index, name);
}

bool ScriptedPlayer::selectSpeakerDevice(int index)
{
    record(QStringLiteral("selectSpeakerDevice(%1)").arg(index));
    // Tells whether the index is valid; the choice itself is kept nowhere but in the recorded
    // text.
    return index >= 0 && index < m_backend.speakers.size();
}

unsigned ScriptedPlayer::speakerVolume()
{
    record(QStringLiteral("speakerVolume()"));
    return m_backend.speakerLevel;
}

void ScriptedPlayer::setSpeakerVolume(unsigned volume)
{
    // The level is not stored, so speakerVolume() goes on returning the backend's speakerLevel.
    record(QStringLiteral("setSpeakerVolume(%1)").arg(volume));
}

void ScriptedPlayer::setRenderYMirror(bool mirror)
{
    record(QStringLiteral("setRenderYMirror(%1)").arg(flag(mirror)));
}

void ScriptedPlayer::setRenderMode(LiveRenderMode mode)
{
    record(QStringLiteral("setRenderMode(%1)").arg(int(mode)));
}

void ScriptedPlayer::setRenderFrame(LiveWindow window, const LiveRect& rect)
{
    // Window ids differ from run to run, so any non-zero one is written as "window" to keep the
    // text comparable.
    record(QStringLiteral("setRenderFrame(%1,%2)").arg(window ? QStringLiteral("window") : QStringLiteral("0"),
                                                       rectText(rect)));
}

// Succeeds whatever the address is, and no event follows by itself: connecting, failing or the
// first picture must be played with play().
bool ScriptedPlayer::startPlay(const char* url, LivePlayType type)
{
    record(QStringLiteral("startPlay(%1,%2)").arg(QString::fromLocal8Bit(url)).arg(int(type)));
    return true;
}

void ScriptedPlayer::stopPlay()
{
    record(QStringLiteral("stopPlay()"));
}

void ScriptedPlayer::closeRenderFrame()
{
    record(QStringLiteral("closeRenderFrame()"));
}

int ScriptedPusher::micDeviceCount()
{
    record(QStringLiteral("micDeviceCount()"));
    return int(m_backend.microphones.size());
}

bool ScriptedPusher::micDeviceName(int index, char* name)
{
    record(QStringLiteral("micDeviceName(%1)").arg(index));
    DeviceList list;
    list.refresh(m_backend.microphones);
    return list.name(index, name);
}

bool ScriptedPusher::selectMicDevice(int index)
{
    record(QStringLiteral("selectMicDevice(%1)").arg(index));
    return index >= 0 && index < m_backend.microphones.size();
}

unsigned ScriptedPusher::micVolume()
{
    record(QStringLiteral("micVolume()"));
    return m_backend.micLevel;
}

void ScriptedPusher::setMicVolume(unsigned volume)
{
    record(QStringLiteral("setMicVolume(%1)").arg(volume));
}

void ScriptedPusher::enableMic(bool enable)
{
    record(QStringLiteral("enableMic(%1)").arg(flag(enable)));
}

void ScriptedPusher::setVideoQualityParamPreset(LiveVideoPreset preset, LiveVideoRatio ratio)
{
    // Enums are written as their numbers, so the standard preset at 4:3 reads
    // "setVideoQualityParamPreset(6,0)".
    record(QStringLiteral("setVideoQualityParamPreset(%1,%2)").arg(int(preset)).arg(int(ratio)));
}

void ScriptedPusher::setVideoFPS(int fps)
{
    record(QStringLiteral("setVideoFPS(%1)").arg(fps));
}

void ScriptedPusher::setRenderYMirror(bool mirror)
{
    record(QStringLiteral("setRenderYMirror(%1)").arg(flag(mirror)));
}

void ScriptedPusher::setOutputYMirror(bool mirror)
{
    record(QStringLiteral("setOutputYMirror(%1)").arg(flag(mirror)));
}

void ScriptedPusher::setRenderMode(LiveRenderMode mode)
{
    record(QStringLiteral("setRenderMode(%1)").arg(int(mode)));
}

bool ScriptedPusher::startPreview(LiveWindow window, const LiveRect& rect, int cameraIndex)
{
    // Camera 0 in a 320x240 rectangle at the origin reads "startPreview(window,0,0,320,240,0)".
    // The index is not checked against the backend's cameras.
    record(QStringLiteral("startPreview(%1,%2,%3)")
               .arg(window ? QStringLiteral("window") : QStringLiteral("0"), rectText(rect))
               .arg(cameraIndex));
    return true;
}

bool ScriptedPusher::startPush(const char* url)
{
    record(QStringLiteral("startPush(%1)").arg(QString::fromLocal8Bit(url)));
    return true;
}

void ScriptedPusher::startAudioCapture(LiveAudioSource source)
{
    record(QStringLiteral("startAudioCapture(%1)").arg(int(source)));
}

void ScriptedPusher::closeSystemVoiceInput()
{
    record(QStringLiteral("closeSystemVoiceInput()"));
}

void ScriptedPusher::stopAudioCapture()
{
    record(QStringLiteral("stopAudioCapture()"));
}

void ScriptedPusher::stopPreview()
{
    record(QStringLiteral("stopPreview()"));
}

void ScriptedPusher::stopPush()
{
    record(QStringLiteral("stopPush()"));
}

LivePlayer* ScriptedBackend::createPlayer()
{
    return new ScriptedPlayer(*this);
}

LivePusher* ScriptedBackend::createPusher()
{
    return new ScriptedPusher(*this);
}

QStringList ScriptedBackend::cameraNames()
{
    // Recorded without a kind, since no object is involved. LivePusher::enumCameras comes here
    // both for counting and for filling, so asking for the number and then the names leaves two
    // entries.
    record(QStringLiteral("enumCameras()"));
    return cameras;
}

QStringList ScriptedBackend::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

// Reads and empties the list under one lock, so a call recorded by another thread meanwhile lands
// in this result or the next and is not lost.
QStringList ScriptedBackend::takeCalls()
{
    QMutexLocker lock(&m_mutex);
    QStringList taken;
    taken.swap(m_calls);
    return taken;
}

void ScriptedBackend::record(const QString& call)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append(call);
}

// Lists the living players, oldest first. The pointers are not owned and go stale once a player is
// deleted.
QList<ScriptedPlayer*> ScriptedBackend::players() const
{
    QMutexLocker lock(&m_mutex);
    QList<ScriptedPlayer*> list;
    for (ScriptedObject* object : m_objects)
        if (auto* player = dynamic_cast<ScriptedPlayer*>(object))
            list.append(player);
    return list;
}

QList<ScriptedPusher*> ScriptedBackend::pushers() const
{
    QMutexLocker lock(&m_mutex);
    QList<ScriptedPusher*> list;
    for (ScriptedObject* object : m_objects)
        if (auto* pusher = dynamic_cast<ScriptedPusher*>(object))
            list.append(pusher);
    return list;
}

} // namespace liveav
