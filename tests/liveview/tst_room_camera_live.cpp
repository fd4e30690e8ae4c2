// The camera panel's live side on the scripted layer: what the rooms' calls
// hand to the tutor's player and the student's pusher, a voice-only push that
// never opens the camera, the devices named in the device file found on the
// layer, and the player pages following the player's events.
#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

#include "LiveViewFixture.h"
#include "LiveEvents.h"
#include "MainWindow/LiveView/UIRenderAreaPlay.h"
#include "MainWindow/LiveView/UIRenderAreaPush.h"
#include "MainWindow/RoomParts/UICamera.h"

// Drives a UICamera panel over the fixture's scripted backend and judges it by three things: the
// calls recorded as text, the page each stack shows, and the signals or message boxes raised. Each
// test gets a new fixture, builds its own panel, empties the call log, then acts and compares what
// was recorded. Device names and the device file must be in place before the panel is built,
// because the panel picks its devices from them.
class tst_RoomCameraLive : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LiveViewFixture> m_fx;

    // The device file as Perivo writes it (QSettings, values quoted where needed).
    void writeDeviceFile(const QString& camera, const QString& mic, const QString& speaker)
    {
        QDir().mkpath(Utils::appDir() + QStringLiteral("/config"));
        QSettings file(Utils::appDir() + QStringLiteral("/config/deviceCfg.ini"), QSettings::IniFormat);
        // The slash makes an INI group, so this is stored as the key name under [Camera].
        file.setValue(QStringLiteral("Camera/name"), camera);
        file.setValue(QStringLiteral("Mic/name"), mic);
        file.setValue(QStringLiteral("Speaker/name"), speaker);
        file.sync();
    }
    // Takes the whole log and keeps only the calls of one kind. The rest of the batch is lost, so
    // a test that needs several checks must hold on to the returned list. The pattern is anchored:
    // "player" becomes ^player\. and cannot match inside an argument.
    QStringList callsOf(const char* kind)
    {
        const QStringList calls = m_fx->backend.takeCalls();
        return calls.filter(QRegularExpression(QStringLiteral("^%1\\.").arg(QLatin1String(kind))));
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<LiveViewFixture>();
        m_fx->backend.speakers = QStringList{"sink_a"};
        m_fx->backend.microphones = QStringList{"source_a"};
        m_fx->backend.cameras = QStringList{"cam_a"};
        // A device file left by an earlier test would otherwise steer the next panel's choice of
        // devices.
        QFile::remove(Utils::appDir() + QStringLiteral("/config/deviceCfg.ini"));
    }
    void cleanup() { m_fx.reset(); }

    void playsAndPushesThroughItsVideos()
    {
        UICamera panel;
        QCOMPARE(panel.playerPage()->parentWidget(), panel.playerStack());
        QCOMPARE(panel.pusherPage()->parentWidget(), panel.ownStack());
        // Drops what construction recorded, so later checks see only the calls caused by the
        // test's own steps.
        m_fx->backend.takeCalls();

        panel.playTeacher(QStringLiteral("rtmp://127.0.0.1/live/teacher"));
        QVERIFY(callsOf("player").contains(QStringLiteral("player.startPlay(rtmp://127.0.0.1/live/teacher,1)")));
        QCOMPARE(panel.playerStack()->currentWidget(), panel.loadingPage());

        panel.setCameraOn(true);
        panel.startPush(QStringLiteral("rtmp://127.0.0.1/live/me?k=1"));
        const QStringList push = callsOf("pusher");
        // The last argument is the camera's index, 0 here because cam_a is the sole camera. The
        // arguments between are left open.
        QVERIFY(push.indexOf(QRegularExpression(QStringLiteral("^pusher\\.startPreview\\(window,.*,0\\)$"))) >= 0);
        QCOMPARE(push.mid(push.size() - 3),
                 (QStringList{"pusher.startPush(rtmp://127.0.0.1/live/me?k=1)", "pusher.startAudioCapture(1)",
                              "pusher.closeSystemVoiceInput()"}));

        panel.setSpeakerVolume(1234);
        // Volume 0 mutes through enableMic(false) with no setMicVolume call; the next non-zero
        // value enables the microphone again before its level is set.
        panel.setMicVolume(0);
        panel.setMicVolume(4321);
        QCOMPARE(m_fx->backend.takeCalls(),
                 (QStringList{"player.setSpeakerVolume(1234)", "pusher.enableMic(false)", "pusher.enableMic(true)",
                              "pusher.setMicVolume(4321)"}));

        // Attached only now, so statuses from starting the push are not counted below.
        QSignalSpy status(&panel, &UICamera::sigPushStatus);
        panel.stopVideo();
        // Comparing the full list fixes the order as well: capture, preview and push end before
        // the player stops and its frame closes.
        QCOMPARE(m_fx->backend.takeCalls(),
                 (QStringList{"pusher.stopAudioCapture()", "pusher.stopPreview()", "pusher.stopPush()",
                              "player.stopPlay()", "player.closeRenderFrame()"}));
        QCOMPARE(panel.playerStack()->currentWidget(), panel.playerPage());
        QCOMPARE(panel.ownStack()->currentWidget(), panel.pusherPage());
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).value<MsgType>(), MsgPushStopped);
    }

    void voiceOnlyNeverOpensTheCamera()
    {
        UICamera panel;
        // Construction may list cameras itself, so the log is emptied before the absence of
        // enumCameras is tested.
        m_fx->backend.takeCalls();
        panel.setCameraOn(false);
        panel.startPush(QStringLiteral("rtmp://127.0.0.1/live/me"));
        const QStringList push = callsOf("pusher");
        QVERIFY(push.filter(QStringLiteral("startPreview")).isEmpty());
        QVERIFY(push.filter(QStringLiteral("enumCameras")).isEmpty());
        QVERIFY(push.contains(QStringLiteral("pusher.selectMicDevice(0)")));
        QVERIFY(push.contains(QStringLiteral("pusher.startPush(rtmp://127.0.0.1/live/me)")));
        QVERIFY(!panel.cameraFlag());

        // The push's progress shows the voice-only picture; stopping shows the pusher again.
        emit panel.pusherPage()->sigPushStatus(MsgProgress, QStringLiteral("连接成功"));
        // Compared without waiting, so the page has to change during the emit itself.
        QCOMPARE(panel.ownStack()->currentWidget(), panel.voiceOnlyPage());
        panel.stopVideo();
        QCOMPARE(panel.ownStack()->currentWidget(), panel.pusherPage());
    }

    // Names with a comma, blanks and CJK are the ones an INI file mangles most easily.
    void deviceFileNamesFindTheLayersDevices()
    {
        const QString camera = QStringLiteral("USB 摄像头, HD (046d:0825)");
        const QString mic = QStringLiteral("alsa_input.usb-麦克风, mono");
        const QString speaker = QStringLiteral("alsa_output.pci, 扬声器");
        writeDeviceFile(camera, mic, speaker);
        // The wanted names sit at different positions: camera 1, microphone 2, speaker 0. The
        // indexes in the calls below therefore show which entry was matched.
        m_fx->backend.cameras = QStringList{QStringLiteral("cam_a"), camera};
        m_fx->backend.microphones = QStringList{QStringLiteral("source_a"), QStringLiteral("source_b"), mic};
        m_fx->backend.speakers = QStringList{speaker, QStringLiteral("sink_b")};

        UICamera panel;
        QCOMPARE(selectedCameraName, camera);
        QVERIFY(m_fx->backend.calls().contains(QStringLiteral("player.selectSpeakerDevice(0)")));
        // Without this, the speaker call from construction would satisfy the check after
        // refreshDevices. calls() leaves the log intact, takeCalls() empties it.
        m_fx->backend.takeCalls();
        panel.refreshDevices();
        QVERIFY(m_fx->backend.calls().contains(QStringLiteral("player.selectSpeakerDevice(0)")));
        QVERIFY(m_fx->backend.calls().contains(QStringLiteral("pusher.selectMicDevice(2)")));
        m_fx->backend.takeCalls();
        panel.setCameraOn(true);
        QVERIFY(m_fx->backend.calls().indexOf(QRegularExpression(QStringLiteral("^pusher\\.startPreview\\(.*,1\\)$")))
                >= 0);
    }

    void playerPagesFollowThePlayer()
    {
        UICamera panel;
        panel.playTeacher(QStringLiteral("rtmp://127.0.0.1/live/teacher"));
        // Fetched after the panel exists, so the newest player is the panel's own.
        liveav::ScriptedPlayer* player = m_fx->backend.players().constLast();
        player->play(liveav::PlayEvt::FirstFrame);
        player->drain();
        // Polls while running the event loop, as the page need not have changed by the time drain
        // returns.
        QTRY_COMPARE(panel.playerStack()->currentWidget(), static_cast<QWidget*>(panel.playerPage()));
        player->play(liveav::PlayEvt::Disconnected);
        player->drain();
        QTRY_COMPARE(panel.playerStack()->currentWidget(), panel.reloadPage());
        // The whole list is compared, so one disconnect must give exactly one message box.
        QCOMPARE(m_fx->boxes, QStringList{QStringLiteral("老师摄像头播放连接失败，请尝试点击刷新!")});
        QVERIFY(!panel.playerPage()->isPlaying());
    }
};

// Supplies main() with an application object and runs every private slot as a test, with init and
// cleanup around each.
QTEST_MAIN(tst_RoomCameraLive)
#include "tst_room_camera_live.moc"
