// The live-streaming layer itself: callbacks stop when they are taken away,
// events come from the layer's thread, the device name buffers, and the device names it offers
// being the very ones the device check stores.
#include <QAudio>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "DevTypes.h"
#include "LiveBackend.h"
#include "LiveDevices.h"
#include "LiveEvents.h"
#include "ScriptedBackend.h"
#include "TestDevCameraUI.h"

using namespace liveav;

namespace {

class SlowCallback : public LivePlayerCallback {
public:
    void onEventCallback(int eventId, int, const char**, const char**, void*) override
    {
        running = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(eventId));
        ++delivered;
        running = false;
    }
    std::atomic<bool> running{false};
    std::atomic<int> delivered{0};
};

} // namespace

class tst_LiveLayer : public QObject {
    Q_OBJECT

private slots:
    void noCallbackAfterItIsTakenAway()
    {
        ScriptedBackend backend;
        std::unique_ptr<LivePlayer> player(backend.createPlayer());
        SlowCallback callback;
        player->setCallback(&callback, nullptr);
        for (int i = 0; i < 5; ++i)
            static_cast<ScriptedPlayer*>(player.get())->play(200);
        QTRY_VERIFY(callback.running);
        player->setCallback(nullptr, nullptr);
        // The delivery that was running has finished; the queued ones never come.
        QVERIFY(!callback.running);
        const int delivered = callback.delivered;
        QCOMPARE(delivered, 1);
        static_cast<ScriptedPlayer*>(player.get())->drain();
        QCOMPARE(callback.delivered.load(), delivered);
    }

    void eventsComeFromTheLayersThread()
    {
        ScriptedBackend backend;
        std::unique_ptr<LivePusher> pusher(backend.createPusher());
        struct Recorder : LivePusherCallback {
            void onEventCallback(int id, int count, const char** keys, const char** values, void* data) override
            {
                thread = std::this_thread::get_id();
                line = QStringLiteral("%1 %2 %3=%4 %5").arg(id).arg(count).arg(keys[0], values[0]).arg(quintptr(data));
            }
            std::thread::id thread;
            QString line;
        } recorder;
        pusher->setCallback(&recorder, reinterpret_cast<void*>(1));
        static_cast<ScriptedPusher*>(pusher.get())->play(PushEvt::NetStatus, {{"NET_SPEED", "320"}});
        static_cast<ScriptedPusher*>(pusher.get())->drain();
        QCOMPARE(recorder.line, QStringLiteral("200001 1 NET_SPEED=320 1"));
        QVERIFY(recorder.thread != std::this_thread::get_id());
    }

    void nameBuffers()
    {
        ScriptedBackend backend;
        const QString longName = QString(300, QChar(0x4E2D));  // 900 bytes of UTF-8
        backend.speakers = QStringList{QStringLiteral("扬声器 A"), longName};
        backend.cameras = QStringList{QStringLiteral("Cam"), QString(400, QLatin1Char('c'))};
        LiveBackend::setInstance(&backend);
        std::unique_ptr<LivePlayer> player(LivePlayer::create());
        char name[kDeviceNameBytes];
        QVERIFY(player->speakerDeviceName(0, name));
        QCOMPARE(QString::fromUtf8(name), QStringLiteral("扬声器 A"));
        QVERIFY(player->speakerDeviceName(1, name));
        QCOMPARE(QString::fromUtf8(name), longName.left(170));  // whole characters only
        QVERIFY(!player->speakerDeviceName(2, name));
        QCOMPARE(name[0], '\0');

        QCOMPARE(LivePusher::enumCameras(nullptr, 0), 2);
        wchar_t first[kCameraNameChars];
        wchar_t second[kCameraNameChars];
        wchar_t* names[] = {first, second};
        QCOMPARE(LivePusher::enumCameras(names, 1), 1);
        QCOMPARE(QString::fromWCharArray(first), QStringLiteral("Cam"));
        QCOMPARE(LivePusher::enumCameras(names, 2), 2);
        QCOMPARE(QString::fromWCharArray(second).size(), kCameraNameChars - 1);
        LiveBackend::setInstance(nullptr);
    }

    // The device check stores what the rooms will look for: the same names
    // for the test machine's sound devices and cameras.
    void namesAgreeWithTheDeviceCheck()
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the private PulseAudio of scripts/test");
        QCOMPARE(speakerNames(), devcheck::qtAudioDeviceNames(QAudio::AudioOutput));
        QCOMPARE(microphoneNames(), devcheck::qtAudioDeviceNames(QAudio::AudioInput));
        QVERIFY(speakerNames().contains(QStringLiteral("kobalu_sink_b")));
        QVERIFY(microphoneNames().contains(QStringLiteral("kobalu_source_b")));
        QVERIFY(!microphoneNames().contains(QStringLiteral("kobalu_sink_a.monitor")));

        // The tests' test-pattern camera is on the list of both.
        QCOMPARE(CameraBackend::instance().cameras(), cameraNames());
        QVERIFY2(cameraNames().contains(QString::fromLatin1(kTestCameraName)), qPrintable(cameraNames().join(',')));
    }
};

QTEST_MAIN(tst_LiveLayer)
#include "tst_live_layer.moc"
