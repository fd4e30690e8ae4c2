// The student's own camera on the scripted layer: preview and push calls in
// order, microphone and camera choice, the microphone switch, the event table
// with its boxes and signals, the NET_SPEED levels, the lost push, and
// closing a room while a box is open.
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "LiveViewFixture.h"
#include "MainWindow/LiveView/UIRenderAreaPush.h"

using Params = std::vector<std::pair<std::string, std::string>>;

// Runs the student's camera widget against a recording backend, so that no real device or server
// is needed. A test sets devices and chosen names, builds the widget, drives it, and compares the
// recorded calls, in exact order where that matters. Events go the other way: play() feeds one to
// the newest pusher, the widget's callback takes it, and the test reads the resulting signals,
// boxes and log lines. The widget has to exist before play(), because its constructor registers
// the pusher. takeCalls() also empties the record, so a later comparison sees just what happened
// since.
class tst_LivePusher : public QObject {
    Q_OBJECT

private:
    // Rebuilt by init() before every test function and data row, so recorded calls, boxes and log
    // lines do not carry over from one row to the next.
    std::unique_ptr<LiveViewFixture> m_fx;

    // Sends one event through the layer and returns once its effects on this thread have run, so
    // callers can check signals and boxes straight away.
    void play(int id, Params params = {})
    {
        // constLast() needs a non-empty list: create the widget under test first. With several
        // widgets the event goes to the one created last.
        liveav::ScriptedPusher* pusher = m_fx->backend.pushers().constLast();
        pusher->play(id, std::move(params));
        pusher->drain();
        // Must come after drain(), which lets the layer deliver the event; this then runs what the
        // widget queued for its own thread. A box handler may delete the widget here, and its
        // pusher with it, so the pointer must not be used after this line.
        QCoreApplication::processEvents();
    }

    // Writes each signal as "code:text". A stop carries no text, so it reads "1:".
    static QStringList statuses(const QSignalSpy& spy)
    {
        QStringList list;
        for (const auto& args : spy)
            list << QStringLiteral("%1:%2").arg(args.at(0).toInt()).arg(args.at(1).toString());
        return list;
    }

private slots:
    void init() { m_fx = std::make_unique<LiveViewFixture>(); }
    // The widgets are gone by now, being locals of the test functions or deleted by them, so they
    // do not outlive the backend they call.
    void cleanup() { m_fx.reset(); }

    void previewChoosesMicAndCamera_data()
    {
        QTest::addColumn<QStringList>("mics");
        QTest::addColumn<QString>("mic");
        QTest::addColumn<uint>("level");
        QTest::addColumn<QStringList>("cameras");
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QStringList>("micCalls");
        QTest::addColumn<int>("cameraIndex");
        const QStringList mics{"src_a", "src_b", "src_b"};
        const QStringList cams{"Cam A", "Cam B", "Cam A"};
        // "src_b" is at 1 and 2, "Cam A" at 0 and 2. Taking the first match would give 1 and 0;
        // both expectations are 2.
        QTest::newRow("last matches win")
            << mics << "src_b" << 100u << cams << "Cam A"
            << QStringList{"selectMicDevice(2)", "micVolume()", "setMicVolume(100)"} << 2;
        QTest::newRow("no match: first of each")
            << mics << "nothing" << 65535u << cams << "nothing"
            << QStringList{"selectMicDevice(0)", "micVolume()", "setMicVolume(65535)"} << 0;
        // An empty chosen name is compared like any other and finds the empty entry at 1. Treated
        // as "nothing chosen" it would fall back to 0.
        QTest::newRow("empty names match empty names")
            << QStringList{"src_a", ""} << "" << 1u << QStringList{"Cam A", ""} << ""
            << QStringList{"selectMicDevice(1)", "micVolume()", "setMicVolume(1)"} << 1;
        // 70000 becomes 32767, not the nearest limit, while 65535 in the row above passes
        // unchanged. With no camera at all the preview is still started, with index 0.
        QTest::newRow("volume above range, no camera")
            << mics << "src_a" << 70000u << QStringList{} << "Cam A"
            << QStringList{"selectMicDevice(0)", "micVolume()", "setMicVolume(32767)"} << 0;
        // Empty micCalls stands for two things in the test: no device name is read, and the
        // missing-microphone box appears. The camera is still chosen, "Cam B" at 1.
        QTest::newRow("no microphone: box, nothing chosen")
            << QStringList{} << "src_a" << 5u << cams << "Cam B" << QStringList{} << 1;
    }
    void previewChoosesMicAndCamera()
    {
        QFETCH(QStringList, mics);
        QFETCH(QString, mic);
        QFETCH(uint, level);
        QFETCH(QStringList, cameras);
        QFETCH(QString, camera);
        QFETCH(QStringList, micCalls);
        QFETCH(int, cameraIndex);
        m_fx->backend.microphones = mics;
        m_fx->backend.micLevel = level;
        m_fx->backend.cameras = cameras;
        selectedMicName = mic;
        selectedCameraName = camera;
        UIRenderAreaPush area;
        // The constructor makes this one call and opens no device; reading it here also keeps it
        // out of the comparison below.
        QCOMPARE(m_fx->backend.takeCalls(), QStringList{"pusher.setCallback(callback)"});
        // The widget registers with the tag 1, which comes back with its events and tells them
        // from those of other widgets.
        QCOMPARE(m_fx->backend.pushers().constLast()->userData(), reinterpret_cast<void*>(1));
        area.setCameraOn(true);
        QStringList expected{"pusher.setVideoQualityParamPreset(6,0)", "pusher.setVideoFPS(15)",
                             "pusher.setRenderYMirror(false)", "pusher.setOutputYMirror(false)",
                             "pusher.setRenderMode(1)", "pusher.micDeviceCount()"};
        // Every name is read, even after a match, because a later match replaces an earlier one:
        // three microphones give micDeviceName(0) to (2).
        if (!micCalls.isEmpty())
            for (int i = 0; i < mics.size(); ++i)
                expected << QStringLiteral("pusher.micDeviceName(%1)").arg(i);
        for (const QString& call : micCalls)
            expected << "pusher." + call;
        expected << "enumCameras()";
        // The list is fetched a second time when the first fetch found a camera; an empty list is
        // fetched once.
        if (!cameras.isEmpty())
            expected << "enumCameras()";
        expected << QStringLiteral("pusher.startPreview(window,0,0,260,194,%1)").arg(cameraIndex);
        QCOMPARE(m_fx->backend.takeCalls(), expected);
        QCOMPARE(m_fx->boxes, micCalls.isEmpty() ? QStringList{"没有检测到麦克风，请退出直播间重新检查设备(T0003)"}
                                                 : QStringList{});
        // Qt's painting is off while the layer draws into this window, or the widget's background
        // would cover the picture.
        QVERIFY(!area.updatesEnabled());
    }

    // A voice-only help: the microphone is chosen, the camera never opened.
    void cameraOffOpensNoCamera()
    {
        m_fx->backend.microphones = QStringList{"mic_a", "mic_b"};
        // The second of two, so that index 1 cannot be mistaken for the fallback to 0.
        selectedMicName = QStringLiteral("mic_b");
        UIRenderAreaPush area;
        m_fx->backend.takeCalls();
        area.setCameraOn(false);
        area.startPush(QStringLiteral("rtmp://127.0.0.1/live/s"));
        const QStringList calls = m_fx->backend.takeCalls();
        QVERIFY(calls.contains(QStringLiteral("pusher.selectMicDevice(1)")));
        // Matches part of a call's name, so it rules out startPreview and stopPreview alike.
        QVERIFY(calls.filter(QStringLiteral("Preview")).isEmpty());
        QVERIFY(calls.filter(QStringLiteral("enumCameras")).isEmpty());
        QVERIFY(calls.contains(QStringLiteral("pusher.startPush(rtmp://127.0.0.1/live/s)")));
        QVERIFY(area.updatesEnabled());
    }

    // Level 0 turns the microphone off and sets no volume; a level above 0 turns it on first and
    // then sets the volume.
    void micVolumeSwitchesTheMic()
    {
        UIRenderAreaPush area;
        m_fx->backend.takeCalls();
        area.setMicVolume(0);
        area.setMicVolume(4000);
        QCOMPARE(m_fx->backend.takeCalls(),
                 (QStringList{"pusher.enableMic(false)", "pusher.enableMic(true)", "pusher.setMicVolume(4000)"}));
    }

    void pushStopAndDestroy()
    {
        auto area = std::make_unique<UIRenderAreaPush>();
        QSignalSpy status(area.get(), &UIRenderAreaPush::sigPushStatus);
        // Stopping without a push still reports the stop.
        area->stopPush();
        QCOMPARE(statuses(status), QStringList{"1:"});
        m_fx->backend.takeCalls();
        area->startPush(QStringLiteral("rtmp://127.0.0.1/live/me?key=1"));
        area->stopPush();
        // stopPreview() is called although no preview was started: stopping runs the whole
        // sequence whatever is active.
        QCOMPARE(m_fx->backend.takeCalls(),
                 (QStringList{"pusher.startPush(rtmp://127.0.0.1/live/me?key=1)", "pusher.startAudioCapture(1)",
                              "pusher.closeSystemVoiceInput()", "pusher.stopAudioCapture()", "pusher.stopPreview()",
                              "pusher.stopPush()"}));
        // The spy still holds the stop from before the push. Starting adds nothing by itself; a
        // connection is reported when its event arrives.
        QCOMPARE(statuses(status), (QStringList{"1:", "1:"}));
        QVERIFY(area->updatesEnabled());
        // The destructor clears the callback before it stops anything, so no event of the shutdown
        // reaches a widget that is being destroyed. The stops are repeated even after stopPush().
        area.reset();
        QCOMPARE(m_fx->backend.takeCalls(), (QStringList{"pusher.setCallback(null)", "pusher.stopAudioCapture()",
                                                         "pusher.stopPreview()", "pusher.stopPush()"}));
    }

    // One row per event. The events() test starts a preview first, so painting is off beforehand
    // and a true updatesAfter means the event itself turned it on. An empty text means that no
    // descriptive log line is expected.
    void events_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("status");
        QTest::addColumn<QStringList>("cameraFlag");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("updatesAfter");
        QTest::addColumn<QString>("text");
        QTest::newRow("1001") << 1001 << QStringList{"0:已经连接推流服务器"} << QStringList{} << QStringList{}
                              << false << "已经连接推流服务器";
        QTest::newRow("1002") << 1002 << QStringList{"0:连接成功"} << QStringList{} << QStringList{} << false
                              << "已经与服务器握手完毕,开始推流";
        QTest::newRow("1003") << 1003 << QStringList{} << QStringList{} << QStringList{} << false << "打开摄像头成功";
        QTest::newRow("1009 camera gone") << 1009 << QStringList{} << QStringList{"false"}
                                          << QStringList{"摄像头设备已被移出"} << true << "摄像头设备已被移出";
        QTest::newRow("1010 camera back") << 1010 << QStringList{} << QStringList{"true"}
                                          << QStringList{"摄像头设备重新可用"} << false << "摄像头设备重新可用";
        QTest::newRow("-1301") << -1301 << QStringList{} << QStringList{} << QStringList{"打开摄像头失败"} << false
                               << "打开摄像头失败";
        QTest::newRow("-1302") << -1302 << QStringList{} << QStringList{} << QStringList{"打开麦克风失败"} << false
                               << "打开麦克风失败";
        // The box tells the student what to do, while the log keeps a different text; the two are
        // compared separately.
        QTest::newRow("-1308 busy") << -1308 << QStringList{} << QStringList{"false"}
                                    << QStringList{"摄像头正在被占用！请先关闭被占用的设备，然后重新进入直播间。"}
                                    << true << "摄像头正在被占用中，可尝试打开其他摄像头（PC版SDK专用）";
        QTest::newRow("3005") << 3005 << QStringList{} << QStringList{} << QStringList{} << false
                              << "超过30s没有数据发送，主动断开连接";
        QTest::newRow("1007 not handed on") << 1007 << QStringList{} << QStringList{} << QStringList{} << false << "";
    }
    void events()
    {
        QFETCH(int, id);
        QFETCH(QStringList, status);
        QFETCH(QStringList, cameraFlag);
        QFETCH(QStringList, boxes);
        QFETCH(bool, updatesAfter);
        QFETCH(QString, text);
        UIRenderAreaPush area;
        area.startPreview();
        QSignalSpy statusSpy(&area, &UIRenderAreaPush::sigPushStatus);
        QSignalSpy flagSpy(&area, &UIRenderAreaPush::sigCameraFlag);
        // Boxes raised before the event, for instance over a missing microphone, must not count.
        m_fx->boxes.clear();
        play(id);
        QCOMPARE(statuses(statusSpy), status);
        QStringList flags;
        for (const auto& args : flagSpy)
            flags << (args.at(0).toBool() ? "true" : "false");
        QCOMPARE(flags, cameraFlag);
        QCOMPARE(m_fx->boxes, boxes);
        QCOMPARE(area.updatesEnabled(), updatesAfter);
        // Arrival is logged once for each row, also for 1007, which is then not handed on.
        QCOMPARE(m_fx->logLines(QStringLiteral("receive sdk event: target: pusher, event:%1").arg(id)).size(), 1);
        QCOMPARE(m_fx->logLines(QStringLiteral("LiveAv(PushEvt(%1)_StudentHead)：%2").arg(id).arg(text)).size(),
                 text.isEmpty() ? 0 : 1);
    }

    // The rows sit on the borders: 0 is no service, 1 and 2 give no signal, 3 to 149 give flag 2,
    // 150 to 299 flag 3, and 300 flag 5.
    void netSpeed_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("level");  // "label:flag", empty: no signal
        QTest::newRow("0") << "0" << "无服务:0";
        QTest::newRow("1") << "1" << "";
        QTest::newRow("2") << "2" << "";
        QTest::newRow("3") << "3" << "较差:2";
        QTest::newRow("149") << "149" << "较差:2";
        QTest::newRow("150") << "150" << "一般:3";
        QTest::newRow("299") << "299" << "一般:3";
        QTest::newRow("300") << "300" << "良好:5";
        // 65536 is one more than 16 bits hold, so it counts as 0 and reports no service instead of
        // the best level.
        QTest::newRow("65536 wraps to 0") << "65536" << "无服务:0";
        QTest::newRow("unreadable") << "abc" << "无服务:0";
    }
    void netSpeed()
    {
        QFETCH(QString, value);
        QFETCH(QString, level);
        UIRenderAreaPush area;
        QSignalSpy spy(&area, &UIRenderAreaPush::sigLabelAndBtn);
        // Twice: the sum starts from 0 before every event.
        for (int round = 0; round < 2; ++round) {
            spy.clear();
            // A sum kept between events would show in the second round: 149 would become 298 and
            // report flag 3 instead of 2.
            play(200001, {{"NET_SPEED", value.toStdString()}});
            QStringList got;
            for (const auto& args : spy)
                got << QStringLiteral("%1:%2").arg(args.at(0).toString()).arg(args.at(1).toInt());
            QCOMPARE(got, level.isEmpty() ? QStringList{} : QStringList{level});
        }
        // The net-speed event is not logged on the layer's thread.
        QVERIFY(m_fx->logLines("receive sdk event: target: pusher, event:200001").isEmpty());
    }

    void netSpeedOnlyFromItsKey()
    {
        UIRenderAreaPush area;
        QSignalSpy spy(&area, &UIRenderAreaPush::sigLabelAndBtn);
        // Adding up all three values would give 1214 and flag 5; 200 alone gives flag 3. The other
        // keys still get a log line each, hence three lines below.
        play(200001, {{"CPU_USAGE", "999"}, {"NET_SPEED", "200"}, {"VIDEO_FPS", "15"}});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toInt(), 3);
        QCOMPARE(m_fx->logLines("LiveAv(PushEvt(200001)_StudentHead)：").size(), 3);
        // Another widget's net speed is not this one's.
        area.onEventCallback(200001, 0, nullptr, nullptr, reinterpret_cast<void*>(7));
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
    }

    void lostPush()
    {
        UIRenderAreaPush area;
        area.startPush(QStringLiteral("rtmp://127.0.0.1/live/me"));
        m_fx->backend.takeCalls();
        QSignalSpy status(&area, &UIRenderAreaPush::sigPushStatus);
        QStringList whenBoxOpen;
        // Runs while the box is open and notes what had been signalled by then: the failure is out
        // before the box, the stop follows after it.
        m_fx->onBox = [&](DialogMessage*) { whenBoxOpen = statuses(status); };
        play(-1307);
        QCOMPARE(whenBoxOpen, QStringList{"3:摄像头推流连接失败!"});
        QCOMPARE(m_fx->boxes, QStringList{"摄像头推流连接失败!"});
        QCOMPARE(statuses(status), (QStringList{"3:摄像头推流连接失败!", "1:"}));
        QCOMPARE(m_fx->backend.takeCalls(),
                 (QStringList{"pusher.stopAudioCapture()", "pusher.stopPreview()", "pusher.stopPush()"}));
    }

    void closedWhileBoxIsOpen_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("lost push") << -1307;
        QTest::newRow("camera gone") << 1009;
        QTest::newRow("camera busy") << -1308;
    }
    // The room may close while a box is waiting, so the widget's handler must touch no member once
    // the box returns to a deleted widget.
    void closedWhileBoxIsOpen()
    {
        QFETCH(int, id);
        // A plain pointer, because the box handler deletes the widget; an owner on the stack would
        // delete it a second time.
        auto* area = new UIRenderAreaPush;
        area->startPreview();
        QPointer<UIRenderAreaPush> alive(area);
        m_fx->onBox = [&](DialogMessage*) { delete area; };
        play(id);
        // The QPointer turns null when the widget is destroyed, which proves that the box really
        // opened and its handler ran.
        QTRY_VERIFY(!alive);
        QVERIFY(m_fx->backend.pushers().isEmpty());
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its generated moc code has to be included
// at the end, after the class.
QTEST_MAIN(tst_LivePusher)
#include "tst_live_pusher.moc"
