// The tutor's camera and the document camera on the scripted layer: the calls
// they make and in which order, the speaker choice, the events they hand on
// and log, the connection-failure box, the 4:3 letterbox, and closing a room
// while a box is open.
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "LiveViewFixture.h"
#include "MainWindow/LiveView/UIIllustrate.h"
#include "MainWindow/LiveView/UIRenderAreaPlay.h"

// Checks the two live camera widgets by the calls they make on a scripted player and by what they
// signal, log and show in boxes. A test builds a widget on the fixture's backend, drives it by its
// own methods or by an event delivered on the player's thread, and compares the recorded calls in
// order. Taking the calls also empties the record, so a test takes them once before the step it
// wants to see alone. Sizes and margins travel as test columns, which is why QMargins is declared
// as a metatype here.
Q_DECLARE_METATYPE(QMargins)

class tst_LivePlayers : public QObject {
    Q_OBJECT

private:
    // Made anew for each data row, since init() and cleanup() run around every one. Widgets held
    // by a test function are gone when it returns, so they never outlive the backend their players
    // came from.
    std::unique_ptr<LiveViewFixture> m_fx;

    // Plays the event on the widget's player thread and waits until the GUI thread handled it.
    void play(int id, std::vector<std::pair<std::string, std::string>> params = {})
    {
        // The newest player, so this reaches the widget made last.
        liveav::ScriptedPlayer* player = m_fx->backend.players().constLast();
        player->play(id, std::move(params));
        // The order matters: without the drain, processEvents() could run before the player's
        // thread has delivered the event, and would find nothing to handle.
        player->drain();
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<LiveViewFixture>();
        // One speaker by default: with none, building a tutor camera opens the T0003 box, which
        // would upset the tests that compare the boxes.
        m_fx->backend.speakers = QStringList{"sink_a"};
    }
    void cleanup() { m_fx.reset(); }

    void speakerChoice_data()
    {
        QTest::addColumn<QStringList>("speakers");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<uint>("volume");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<uint>("setVolume");
        QTest::addColumn<bool>("box");
        const QStringList two{"sink_a", "sink_b", "sink_a"};
        // "sink_a" is at 0 and 2, and 2 is chosen. The scan does not stop at a match, so the
        // expected calls ask for every name.
        QTest::newRow("last match wins") << two << "sink_a" << 1000u << 2 << 1000u << false;
        QTest::newRow("no match: first") << two << "sink_x" << 65535u << 0 << 65535u << false;
        QTest::newRow("empty name matches only an empty name") << QStringList{"sink_a", ""} << "" << 7u << 1 << 7u
                                                               << false;
        QTest::newRow("empty name, no empty device") << two << "" << 7u << 0 << 7u << false;
        // 65535 is still passed through (see the second row), but one more is replaced by 32767
        // instead of being cut to the limit.
        QTest::newRow("volume above range") << two << "sink_b" << 65536u << 1 << 32767u << false;
        // Without a speaker no name is asked for, yet index 0 is still selected and the volume
        // still set, after the count came back as 0.
        QTest::newRow("no speaker: T0003, index 0") << QStringList{} << "sink_a" << 5u << 0 << 5u << true;
    }
    void speakerChoice()
    {
        QFETCH(QStringList, speakers);
        QFETCH(QString, configured);
        QFETCH(uint, volume);
        // Speakers, level and configured name must be in place before the widget exists, because
        // its constructor makes the choice.
        m_fx->backend.speakers = speakers;
        m_fx->backend.speakerLevel = volume;
        selectedSpeakerName = configured;
        UIRenderAreaPlay area;
        QStringList expected{"player.setCallback(callback)", "player.speakerDeviceCount()"};
        for (int i = 0; i < speakers.size(); ++i)
            expected << QStringLiteral("player.speakerDeviceName(%1)").arg(i);
        QFETCH(int, chosen);
        QFETCH(uint, setVolume);
        expected << QStringLiteral("player.selectSpeakerDevice(%1)").arg(chosen) << "player.speakerVolume()"
                 << QStringLiteral("player.setSpeakerVolume(%1)").arg(setVolume);
        QCOMPARE(m_fx->backend.takeCalls(), expected);
        QFETCH(bool, box);
        QCOMPARE(m_fx->boxes, box ? QStringList{"没有检测到扬声器，请退出直播间重新检查设备(T0003)"} : QStringList{});
        // The user data tells the widgets apart in their events: 2 is the tutor camera, 3 (below)
        // the document camera.
        QCOMPARE(m_fx->backend.players().constLast()->userData(), reinterpret_cast<void*>(2));

        // The camera panel's refresh chooses again; the document camera never chooses.
        area.selectSpeaker();
        // The first call is enough to show that the choice started again. Taking the calls also
        // clears the rest of it, so the next comparison sees the document camera's calls alone.
        QCOMPARE(m_fx->backend.takeCalls().mid(0, 1), QStringList{"player.speakerDeviceCount()"});
        UIIllustrate illustrate;
        QCOMPARE(m_fx->backend.takeCalls(), QStringList{"player.setCallback(callback)"});
        QCOMPARE(m_fx->backend.players().constLast()->userData(), reinterpret_cast<void*>(3));
    }

    void startStopAndDestroy_data()
    {
        QTest::addColumn<bool>("document");
        QTest::newRow("tutor camera") << false;
        QTest::newRow("document camera") << true;
    }
    void startStopAndDestroy()
    {
        QFETCH(bool, document);
        std::unique_ptr<UILivePlayArea> area;
        if (document)
            area = std::make_unique<UIIllustrate>();
        else
            area = std::make_unique<UIRenderAreaPlay>();
        area->resize(800, 600);
        area->show();
        // The tutor camera is drawn into the widget itself, the document camera into a child that
        // leaves room for the letterbox margins.
        QWidget* target = document ? static_cast<UIIllustrate*>(area.get())->renderArea() : area.get();
        m_fx->backend.takeCalls();
        QSignalSpy load(area.get(), &UILivePlayArea::sigStartLoad);
        QSignalSpy stopped(area.get(), &UILivePlayArea::sigStopPlay);

        area->startPlay(QStringLiteral("rtmp://127.0.0.1/live/a"));
        QCOMPARE(load.count(), 1);
        QVERIFY(area->isPlaying());
        // Updates are off while playing, so that Qt does not paint over the picture in the same
        // window; stopPlay() turns them on again.
        QVERIFY(!target->updatesEnabled());
        // internalWinId() only reports a native window that exists already; winId() would create
        // one and so prove nothing.
        QVERIFY(target->internalWinId());  // made before the layer got it
        const QString frame = QStringLiteral("player.setRenderFrame(window,0,0,%1,%2)")
                                  .arg(target->width())
                                  .arg(target->height());
        QCOMPARE(m_fx->backend.takeCalls(), (QStringList{"player.setRenderYMirror(false)", "player.setRenderMode(1)",
                                                         frame, "player.startPlay(rtmp://127.0.0.1/live/a,1)"}));
        // A later address starts again without stopping first.
        area->startPlay(QStringLiteral("rtmp://127.0.0.1/live/b"));
        QVERIFY(!m_fx->backend.takeCalls().contains("player.stopPlay()"));

        area->stopPlay(false);
        QCOMPARE(stopped.count(), 0);
        QCOMPARE(m_fx->backend.takeCalls(), (QStringList{"player.stopPlay()", "player.closeRenderFrame()"}));
        QVERIFY(target->updatesEnabled());
        QVERIFY(!area->isPlaying());
        // The argument alone decides about the signal: it is sent here although the widget has
        // already stopped.
        area->stopPlay(true);
        QCOMPARE(stopped.count(), 1);

        m_fx->backend.takeCalls();
        area.reset();
        // The callback goes first, so no event can reach a widget that is half destroyed. The
        // player goes with its widget, as the empty list below shows.
        QCOMPARE(m_fx->backend.takeCalls(),
                 (QStringList{"player.setCallback(null)", "player.stopPlay()", "player.closeRenderFrame()"}));
        QVERIFY(m_fx->backend.players().isEmpty());
    }

    void events_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("userData");
        QTest::addColumn<QString>("text");  // GUI log text; empty: not handed on
        QTest::addColumn<bool>("sdkLine");
        QTest::newRow("2001") << 2001 << 2 << "已经连接服务器" << true;
        QTest::newRow("2004 starts the picture") << 2004 << 2 << "视频播放开始" << true;
        QTest::newRow("2103") << 2103 << 2 << "络断连, 已启动自动重连 (自动重连连续失败超过三次会放弃)" << true;
        QTest::newRow("3004") << 3004 << 2 << "RTMP服务器主动断开" << true;
        QTest::newRow("-2302") << -2302 << 2 << "获取加速拉流地址失败" << true;
        QTest::newRow("2003 only logged") << 2003 << 2 << "" << true;
        QTest::newRow("2005 only logged") << 2005 << 2 << "" << true;
        QTest::newRow("200002 not even logged") << 200002 << 2 << "" << false;
        QTest::newRow("other widget's data: handed on, not logged") << 2002 << 3 << "已经连接服务器，开始拉流"
                                                                    << false;
    }
    void events()
    {
        QFETCH(int, id);
        QFETCH(int, userData);
        QFETCH(QString, text);
        QFETCH(bool, sdkLine);
        UIRenderAreaPlay area;
        QSignalSpy started(&area, &UILivePlayArea::sigStartPlay);
        QSignalSpy handed(&area, &UILivePlayArea::update_event);
        // The widget's callback receives what its player's thread delivers; the
        // user data names the widget the event was meant for.
        area.onEventCallback(id, 0, nullptr, nullptr, reinterpret_cast<void*>(intptr_t(userData)));
        QCoreApplication::processEvents();
        QCOMPARE(handed.count(), text.isEmpty() ? 0 : 1);
        if (!text.isEmpty())
            QCOMPARE(handed.at(0).at(1).toString(), QString::number(userData));
        QCOMPARE(started.count(), id == 2004 ? 1 : 0);
        const QString sdk = QStringLiteral("receive sdk event: target: player, event:%1").arg(id);
        QCOMPARE(m_fx->logLines(sdk).size(), sdkLine ? 1 : 0);
        const QString gui = QStringLiteral("LiveAv(PlayEvt(%1)_TeacherHead)：%2").arg(id).arg(text);
        QCOMPARE(m_fx->logLines(gui).size(), text.isEmpty() ? 0 : 1);
    }

    void eventsArriveFromTheLayerThread()
    {
        UIRenderAreaPlay area;
        QSignalSpy started(&area, &UILivePlayArea::sigStartPlay);
        play(2004, {{"EVT_MSG", "ok"}, {"EVT_TIME", "12"}});
        QTRY_COMPARE(started.count(), 1);
        QCOMPARE(m_fx->logLines("receive sdk event: target: player, event:2004 EVT_MSG=ok EVT_TIME=12").size(), 1);
    }

    void connectionFailure_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<QString>("text");
        QTest::newRow("tutor camera") << false << "老师摄像头播放连接失败，请尝试点击刷新!";
        QTest::newRow("document camera") << true << "高拍仪播放连接失败，请尝试点击刷新!";
    }
    void connectionFailure()
    {
        QFETCH(bool, document);
        QFETCH(QString, text);
        std::unique_ptr<UILivePlayArea> area;
        if (document)
            area = std::make_unique<UIIllustrate>();
        else
            area = std::make_unique<UIRenderAreaPlay>();
        area->startPlay(QStringLiteral("rtmp://127.0.0.1/live/a"));
        m_fx->backend.takeCalls();
        QSignalSpy stopped(area.get(), &UILivePlayArea::sigStopPlay);
        bool stoppedBeforeBoxClosed = false;
        // Runs while the box is open, and notes whether the stop signal has come too early: the
        // widget is to stop only once the box is closed.
        m_fx->onBox = [&](DialogMessage*) { stoppedBeforeBoxClosed = stopped.count() > 0; };
        play(-2301);
        QTRY_COMPARE(stopped.count(), 1);
        QVERIFY(!stoppedBeforeBoxClosed);
        QCOMPARE(m_fx->boxes, QStringList{text});
        QCOMPARE(m_fx->backend.takeCalls(), (QStringList{"player.stopPlay()", "player.closeRenderFrame()"}));
        QVERIFY(!area->isPlaying());
        // Another status does nothing.
        area->on_update_connection(2, 0);
        QCOMPARE(m_fx->boxes.size(), 1);
    }

    // The room closes (and deletes the player) while the failure box is open.
    void closedWhileBoxIsOpen()
    {
        // A plain pointer, because the box hook deletes the widget; an owning one would delete it
        // a second time.
        auto* area = new UIRenderAreaPlay;
        area->startPlay(QStringLiteral("rtmp://127.0.0.1/live/a"));
        QPointer<UIRenderAreaPlay> alive(area);
        QSignalSpy stopped(area, &UILivePlayArea::sigStopPlay);
        m_fx->onBox = [&](DialogMessage*) { delete area; };
        // play() last uses its player pointer before it processes GUI events, so the player may
        // disappear with the widget during that step.
        play(-2301);
        QTRY_VERIFY(!alive);
        QTRY_VERIFY(m_fx->backend.players().isEmpty());
        QCOMPARE(m_fx->boxes.size(), 1);
    }

    void letterbox_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QMargins>("margins");
        // At height 600 a 4:3 picture is 800 wide; the 200 left over give 100 on each side.
        QTest::newRow("wider than 4:3") << QSize(1000, 600) << QMargins(100, 0, 100, 0);
        // At width 600 the picture is 450 high; the 150 left over give 75 above and below.
        QTest::newRow("taller than 4:3") << QSize(600, 600) << QMargins(0, 75, 0, 75);
        QTest::newRow("exactly 4:3") << QSize(760, 570) << QMargins(0, 0, 0, 0);
        // A height of 150 needs a width of 200. The one pixel left over halves to 0, so the
        // picture stays a pixel wider than 4:3.
        QTest::newRow("odd halves") << QSize(201, 150) << QMargins(0, 0, 0, 0);
    }
    void letterbox()
    {
        QFETCH(QSize, size);
        QFETCH(QMargins, margins);
        QCOMPARE(UIIllustrate::letterbox(size), margins);
        UIIllustrate area;
        QCOMPARE(area.size(), QSize(760, 570));
        // Qt holds back the resize event of a hidden widget until it is shown, so the margins
        // could not follow the resize below.
        area.show();
        m_fx->backend.takeCalls();
        area.resize(size);
        QCoreApplication::processEvents();
        QCOMPARE(area.layout()->contentsMargins(), margins);
        // Idle: only the margins change.
        QVERIFY(m_fx->backend.takeCalls().isEmpty());
        area.startPlay(QStringLiteral("rtmp://127.0.0.1/live/a"));
        m_fx->backend.takeCalls();
        area.resize(size + QSize(40, 0));
        QCoreApplication::processEvents();
        const QMargins wide = UIIllustrate::letterbox(size + QSize(40, 0));
        // The frame is the widget less its new margins: 1000x600 becomes 1040x600 with 120 on each
        // side, so 800x600. For 201x150 it is 241x150 with 20 on each side, so 201x150. Only the
        // last call counts, as it is the one that stays in force.
        QCOMPARE(m_fx->backend.takeCalls().constLast(),
                 QStringLiteral("player.setRenderFrame(window,0,0,%1,%2)")
                     .arg(size.width() + 40 - wide.left() - wide.right())
                     .arg(size.height() - wide.top() - wide.bottom()));
    }
};

// Makes the QApplication that widgets need before the tests run.
QTEST_MAIN(tst_LivePlayers)
#include "tst_live_players.moc"
