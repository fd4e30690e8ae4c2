// The listen-in room on the scripted layer, against a stand-in of its three
// requests and the stand-in echo server: a visit from entering to leaving,
// the refusals, the tutor's end, the speaker switch and its popup, the
// speaker the device check chose, and answers, frames and closes that come
// after the student has left or while the room is leaving inside a box.
#include <QApplication>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

#include "ListenFixture.h"
#include "MainWindow/ListenStudio/UIListenAreaPlay.h"
#include "MainWindow/ListenStudio/UIListenStudio.h"
#include "MainWindow/ListenStudio/UIListenToolBar.h"
#include "NetWorkLayer/NetWork.h"
#include "ScriptedBackend.h"
#include "Utils/Session.h"
#include "widgets/UISliderVolume.h"

using standin::HttpRequest;
using standin::HttpResponse;

namespace {

const QString kChannel = QStringLiteral("homework_room_8801");
const QString kRoomId = QStringLiteral("8801");
const QString kRecord = QStringLiteral("rtmp://127.0.0.1/live/room_8801_record");
const QString kStartPlay = QStringLiteral("player.startPlay(%1,1)").arg(kRecord);

// How the stand-in answers the room's requests in one test.
struct Answers {
    QByteArray join = R"({"message":"success"})";
    QByteArray roomInfo = QByteArray(R"({"id":"8801","aliyun_rtmp_record_url":")") + kRecord.toUtf8() + "\"}";
    QByteArray logout = R"({"message":"success"})";
    int joinDelayMs = 0;
    int roomInfoDelayMs = 0;
    int logoutDelayMs = 0;
    bool logoutStalls = false;
    // When set, answers the n-th room information request of the test (from 1) instead.
    std::function<HttpResponse(int n)> roomInfoAt;
};

HttpResponse answer(const QByteArray& body, int delayMs, bool stall = false)
{
    HttpResponse r = HttpResponse::json(body);
    r.delayMs = delayMs;
    r.stall = stall;
    return r;
}

} // namespace

class tst_ListenStudio : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void visit();
    void looks();
    void logoutReplyLeavesTheGroup_data();
    void logoutReplyLeavesTheGroup();
    void refusals_data();
    void refusals();
    void tutorEndsTheTutoring();
    void lateAnswers_data();
    void lateAnswers();
    void lastVisitsAnswerInTheNext();
    void leavingInsideABox();
    void closeAskedOften();
    void nextVisit();
    void playbackFailure();
    void speakerChoice_data();
    void speakerChoice();
    void speakerSwitch();
    void volumePopup();

private:
    // Entered and shown as the wait page shows it, but not modal: the test drives it from outside.
    std::unique_ptr<UIListenStudio> enterRoom();
    void play(int id) { m_backend.players().constLast()->play(id); }
    QStringList calls() const { return m_backend.calls(); }

    std::unique_ptr<ListenFixture> m_fx;
    liveav::ScriptedBackend m_backend;
    Answers m_answers;
    int m_roomInfoRequests = 0;
};

void tst_ListenStudio::initTestCase()
{
    liveav::LiveBackend::setInstance(&m_backend);
    m_fx = std::make_unique<ListenFixture>();
    m_fx->server.on("POST", "/kbtv/homework_action.php", [this](const HttpRequest& request) {
        if (request.formValue(QStringLiteral("method")) == QLatin1String("joinWatchQueue"))
            return answer(m_answers.join, m_answers.joinDelayMs);
        return answer(m_answers.logout, m_answers.logoutDelayMs, m_answers.logoutStalls);
    });
    m_fx->server.on("GET", "/kbtv/get_room_info.php", [this](const HttpRequest&) {
        if (m_answers.roomInfoAt)
            return m_answers.roomInfoAt(++m_roomInfoRequests);
        return answer(m_answers.roomInfo, m_answers.roomInfoDelayMs);
    });
}

void tst_ListenStudio::init()
{
    m_fx->reset();
    m_answers = Answers();
    m_roomInfoRequests = 0;
    m_backend.speakers = QStringList{QStringLiteral("Built-in Audio")};
    m_backend.takeCalls();
    NetWork::setTimeoutMs(3000);
    selectedSpeakerName.clear();
    QFile::remove(m_fx->env->dir() + QStringLiteral("/config/deviceCfg.ini"));
}

void tst_ListenStudio::cleanupTestCase()
{
    m_fx.reset();
    liveav::LiveBackend::setInstance(nullptr);
}

std::unique_ptr<UIListenStudio> tst_ListenStudio::enterRoom()
{
    auto room = std::make_unique<UIListenStudio>();
    m_fx->room = room.get();
    room->enterRoom(kChannel, kRoomId);
    room->show();
    return room;
}

// Entering joins the group and the listener queue, then plays the record
// stream of the room information; closing stops it first, then leaves.
void tst_ListenStudio::visit()
{
    auto room = enterRoom();
    QSignalSpy closes(room.get(), &UIListenStudio::sigCloseListenStudio);
    QTRY_VERIFY(calls().contains(kStartPlay));
    QCOMPARE(m_fx->groupFrames("join_group"), QStringList{kChannel});
    QCOMPARE(m_fx->queueRequests("joinWatchQueue"),
             QStringList{"method=joinWatchQueue&channel=homework_room_8801&client_type=client&mic_type=1"});
    const QList<HttpRequest> info = m_fx->server.requestsTo("/kbtv/get_room_info.php");
    QCOMPARE(info.size(), 1);
    QCOMPARE(info.first().queryValue("id"), kRoomId);
    QCOMPARE(info.first().queryValue("token"), Requests::dateToken());

    // Loading until the first picture, then the video.
    QCOMPARE(room->stack()->currentWidget(), room->loadingPage());
    QCOMPARE(room->stack()->styleSheet(), QStringLiteral("QStackedWidget{background-color: #000000;}"));
    play(2004);
    QTRY_COMPARE(room->stack()->currentWidget(), static_cast<QWidget*>(room->player()));
    QCOMPARE(room->stack()->styleSheet(), QStringLiteral("QStackedWidget{border-image: url(:/mainwindow/camera_bk_big);}"));

    QStringList callsAtClose;
    connect(room.get(), &UIListenStudio::sigCloseListenStudio, this, [&] { callsAtClose = calls(); });
    m_backend.takeCalls();
    room->close();
    QCOMPARE(closes.count(), 1);
    QVERIFY(!room->isVisible());
    QVERIFY2(callsAtClose.contains("player.stopPlay()"), "the stream still ran when the room reported its close");
    QTRY_COMPARE(m_fx->queueRequests("logoutWatchQueue"),
                 QStringList{"method=logoutWatchQueue&channel=homework_room_8801"});
    QTRY_COMPARE(m_fx->groupFrames("leave_group"), QStringList{kChannel});
    for (const char* line : {"join_watch_queue : begin", "get_room_info : begin", "logout_watch_queue : begin"})
        QVERIFY2(standin::ClientTestEnv::logText().contains(QLatin1String(line)), line);
}

void tst_ListenStudio::looks()
{
    UIListenStudio room;
    QCOMPARE(room.windowTitle(), QStringLiteral("作业辅导旁听直播间"));
    QCOMPARE(room.size(), QSize(960, 588));
    QCOMPARE(room.minimumSize(), room.maximumSize());
    QVERIFY(room.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(!(room.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(room.stack()->currentWidget(), room.loadingPage());
    QPushButton* speaker = room.toolBar()->speakerButton();
    QCOMPARE(speaker->objectName(), QStringLiteral("speakerButton"));
    QCOMPARE(speaker->size(), QSize(35, 35));
    QCOMPARE(speaker->toolTip(), QStringLiteral("扬声器"));
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(speaker->graphicsEffect());
    QVERIFY(shadow && shadow->offset() == QPointF(0, 0) && shadow->blurRadius() == 8);
    QCOMPARE(room.player()->palette().color(QPalette::Window), QColor("#4C4C4C"));
    QVERIFY(!room.player()->autoFillBackground());
}

// The group is left when the service has the listener out, whatever it answers.
void tst_ListenStudio::logoutReplyLeavesTheGroup_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("stalls");
    QTest::newRow("let out") << QByteArray(R"({"message":"success"})") << false;
    QTest::newRow("refused") << QByteArray(R"({"message":"logoutWatchQueueFail"})") << false;
    QTest::newRow("timed out") << QByteArray() << true;
}

void tst_ListenStudio::logoutReplyLeavesTheGroup()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, stalls);
    NetWork::setTimeoutMs(1000);
    m_answers.logout = reply;
    m_answers.logoutDelayMs = 800;
    m_answers.logoutStalls = stalls;
    auto room = enterRoom();
    QTRY_VERIFY(calls().contains(kStartPlay));
    room->close();
    QTRY_COMPARE(m_fx->queueRequests("logoutWatchQueue").size(), 1);
    QTest::qWait(300);
    QCOMPARE(m_fx->groupFrames("leave_group"), QStringList());
    QTRY_COMPARE(m_fx->groupFrames("leave_group"), QStringList{kChannel});
}

void tst_ListenStudio::refusals_data()
{
    QTest::addColumn<QByteArray>("join");
    QTest::addColumn<QByteArray>("roomInfo");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("listener refused: open without a stream")
        << QByteArray(R"({"message":"joinFail"})") << QByteArray() << "加入旁观者队列失败！" << true;
    QTest::newRow("no room information: the room closes after the box")
        << QByteArray() << QByteArray("null") << "获取直播房间信息为空！" << false;
}

void tst_ListenStudio::refusals()
{
    QFETCH(QByteArray, join);
    QFETCH(QByteArray, roomInfo);
    QFETCH(QString, box);
    QFETCH(bool, staysOpen);
    if (!join.isEmpty())
        m_answers.join = join;
    if (!roomInfo.isEmpty())
        m_answers.roomInfo = roomInfo;
    auto room = enterRoom();
    QSignalSpy closes(room.get(), &UIListenStudio::sigCloseListenStudio);
    QTRY_COMPARE(m_fx->boxes, QStringList{box});
    QCOMPARE(m_fx->roomShownAtBox, QList<bool>{true});
    QVERIFY(!calls().join(' ').contains("startPlay"));
    QCOMPARE(room->isVisible(), staysOpen);
    QCOMPARE(room->isInRoom(), staysOpen);
    QCOMPARE(closes.count(), staysOpen ? 0 : 1);
    QCOMPARE(m_fx->server.requestsTo("/kbtv/get_room_info.php").size(), staysOpen ? 0 : 1);
    QTRY_COMPARE(m_fx->queueRequests("logoutWatchQueue").size(), staysOpen ? 0 : 1);
}

// "closeMic" from anyone ends the visit once: the room is gone before the box.
void tst_ListenStudio::tutorEndsTheTutoring()
{
    auto room = enterRoom();
    QSignalSpy closes(room.get(), &UIListenStudio::sigCloseListenStudio);
    QTRY_VERIFY(calls().contains(kStartPlay));
    m_fx->echo.sendCommand(QStringLiteral("closeMic"), QStringLiteral("10099"), QStringLiteral("10099_小明"));
    QTRY_COMPARE(m_fx->boxes, QStringList{"辅导已结束"});
    QCOMPARE(m_fx->roomShownAtBox, QList<bool>{false});
    QCOMPARE(closes.count(), 1);
    QVERIFY(calls().contains("player.stopPlay()"));
    m_fx->echo.sendCommand(QStringLiteral("closeMic"));
    m_fx->echo.sendCommand(QStringLiteral("reFresh"));
    QTest::qWait(300);
    QCOMPARE(m_fx->boxes.size(), 1);
    QCOMPARE(closes.count(), 1);
}

// An answer or a frame that comes after the student left changes nothing and opens nothing.
void tst_ListenStudio::lateAnswers_data()
{
    QTest::addColumn<QByteArray>("join");
    QTest::addColumn<int>("joinDelayMs");
    QTest::addColumn<QByteArray>("roomInfo");
    QTest::addColumn<int>("roomInfoDelayMs");
    QTest::addColumn<bool>("tutorEnds");
    const QByteArray ok = R"({"message":"success"})";
    const QByteArray record = Answers().roomInfo;
    QTest::newRow("listener let in") << ok << 600 << record << 0 << false;
    QTest::newRow("listener refused") << QByteArray(R"({"message":"joinFail"})") << 600 << record << 0 << false;
    QTest::newRow("room information") << ok << 0 << record << 600 << false;
    QTest::newRow("no room information") << ok << 0 << QByteArray("null") << 600 << false;
    QTest::newRow("the tutor's end") << ok << 0 << record << 0 << true;
}

void tst_ListenStudio::lateAnswers()
{
    QFETCH(QByteArray, join);
    QFETCH(int, joinDelayMs);
    QFETCH(QByteArray, roomInfo);
    QFETCH(int, roomInfoDelayMs);
    QFETCH(bool, tutorEnds);
    m_answers.join = join;
    m_answers.joinDelayMs = joinDelayMs;
    m_answers.roomInfo = roomInfo;
    m_answers.roomInfoDelayMs = roomInfoDelayMs;
    auto room = enterRoom();
    QSignalSpy closes(room.get(), &UIListenStudio::sigCloseListenStudio);
    // Left while the slow answer is on its way (or once the stream runs).
    const QByteArray path = roomInfoDelayMs ? "/kbtv/get_room_info.php" : "/kbtv/homework_action.php";
    QVERIFY(m_fx->server.waitForRequests(path, 1));
    if (tutorEnds)
        QTRY_VERIFY(calls().contains(kStartPlay));
    room->close();
    const int playing = calls().count(kStartPlay);
    if (tutorEnds)
        m_fx->echo.sendCommand(QStringLiteral("closeMic"));
    QTest::qWait(1000);
    QCOMPARE(m_fx->boxes, QStringList());
    QCOMPARE(calls().count(kStartPlay), playing);
    QCOMPARE(m_fx->server.requestsTo("/kbtv/get_room_info.php").size(), joinDelayMs ? 0 : 1);
    QCOMPARE(closes.count(), 1);
    QVERIFY(!room->isVisible());
}

// The room information of a visit left early arrives during the next visit:
// only the next visit's own stream plays.
void tst_ListenStudio::lastVisitsAnswerInTheNext()
{
    const QString other = QStringLiteral("rtmp://127.0.0.1/live/room_8802_record");
    m_answers.roomInfoAt = [other](int n) {
        const QString url = n == 1 ? kRecord : other;
        return answer(QJsonDocument(QJsonObject{{"aliyun_rtmp_record_url", url}}).toJson(), n == 1 ? 800 : 0);
    };
    m_answers.logoutDelayMs = 1500; // the old visit's bridge is still there
    auto room = enterRoom();
    QVERIFY(m_fx->server.waitForRequests("/kbtv/get_room_info.php", 1));
    room->close();
    room->enterRoom(QStringLiteral("homework_room_8802"), QStringLiteral("8802"));
    room->show();
    QTRY_VERIFY(calls().contains(QStringLiteral("player.startPlay(%1,1)").arg(other)));
    QTest::qWait(1200);
    QCOMPARE(calls().filter("startPlay").size(), 1);
    QVERIFY(room->isVisible() && room->isInRoom());
}

// The room-information refusal's box is open when the wait page closes the
// room and the tutor's end arrives: one close, and no second box.
void tst_ListenStudio::leavingInsideABox()
{
    m_answers.roomInfo = "null";
    auto room = enterRoom();
    QSignalSpy closes(room.get(), &UIListenStudio::sigCloseListenStudio);
    m_fx->onBox = [&](DialogMessage*) {
        if (m_fx->boxes.size() > 1)
            return;
        room->close();
        m_fx->echo.sendCommand(QStringLiteral("closeMic"));
        QTest::qWait(300);
    };
    QTRY_COMPARE(m_fx->boxes, QStringList{"获取直播房间信息为空！"});
    QTest::qWait(300);
    QCOMPARE(m_fx->boxes.size(), 1);
    QCOMPARE(closes.count(), 1);
    QCOMPARE(m_fx->queueRequests("logoutWatchQueue").size(), 1);
}

void tst_ListenStudio::closeAskedOften()
{
    auto room = enterRoom();
    QSignalSpy closes(room.get(), &UIListenStudio::sigCloseListenStudio);
    QTRY_VERIFY(calls().contains(kStartPlay));
    room->close();
    room->close();
    room->reject();
    QCOMPARE(closes.count(), 1);

    // Escape leaves as the close button does.
    room->enterRoom(kChannel, kRoomId);
    room->show();
    QVERIFY(QTest::qWaitForWindowExposed(room.get()));
    QTest::keyClick(room.get(), Qt::Key_Escape);
    QCOMPARE(closes.count(), 2);
    QVERIFY(!room->isVisible());
    room->close();
    QCOMPARE(closes.count(), 2);
    QTRY_COMPARE(m_fx->queueRequests("logoutWatchQueue").size(), 2);

    // A room never entered has nothing to leave.
    UIListenStudio idle;
    QSignalSpy idleCloses(&idle, &UIListenStudio::sigCloseListenStudio);
    idle.close();
    QCOMPARE(idleCloses.count(), 0);
    QTest::qWait(200);
    QCOMPARE(m_fx->queueRequests("logoutWatchQueue").size(), 2);
}

// The next visit starts on the player page with its picture, and the room
// follows the echo server once, however often it was entered.
void tst_ListenStudio::nextVisit()
{
    m_answers.roomInfoDelayMs = 300;
    auto room = enterRoom();
    QSignalSpy closes(room.get(), &UIListenStudio::sigCloseListenStudio);
    QTRY_VERIFY(calls().contains(kStartPlay));
    room->close();
    room->enterRoom(kChannel, kRoomId);
    room->show();
    QCOMPARE(room->stack()->currentWidget(), static_cast<QWidget*>(room->player()));
    QVERIFY(room->stack()->styleSheet().contains("camera_bk_big"));
    QTRY_COMPARE(calls().count(kStartPlay), 2);
    QCOMPARE(room->stack()->currentWidget(), room->loadingPage());
    m_fx->echo.sendCommand(QStringLiteral("closeMic"));
    QTRY_COMPARE(m_fx->boxes, QStringList{"辅导已结束"});
    QTest::qWait(200);
    QCOMPARE(m_fx->boxes.size(), 1);
    QCOMPARE(closes.count(), 2);
}

// A lost stream keeps the room open on the player page; a failure of a stream
// that the room already stopped is not reported.
void tst_ListenStudio::playbackFailure()
{
    auto room = enterRoom();
    QTRY_VERIFY(calls().contains(kStartPlay));
    play(2004);
    play(-2301);
    QTRY_COMPARE(m_fx->boxes, QStringList{"旁听播放失败，请尝试重新进入直播间！"});
    QTRY_VERIFY(!room->player()->isPlaying());
    QVERIFY(room->isVisible() && room->isInRoom());
    QCOMPARE(room->stack()->currentWidget(), static_cast<QWidget*>(room->player()));

    room->enterRoom(kChannel, kRoomId);
    QTRY_COMPARE(calls().count(kStartPlay), 2);
    room->close();
    play(-2301);
    QTest::qWait(300);
    QCOMPARE(m_fx->boxes.size(), 1);
}

// The player takes the speaker the device check stored, read when the room is made.
void tst_ListenStudio::speakerChoice_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QStringList>("speakers");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("the later of two with the name") << "USB 耳机" << QStringList{"内置", "USB 耳机", "USB 耳机"} << 2
                                                    << QStringList();
    QTest::newRow("no such speaker: the first") << "蓝牙" << QStringList{"内置", "USB 耳机"} << 0 << QStringList();
    QTest::newRow("no speaker at all") << "内置" << QStringList() << 0
                                       << QStringList{"没有检测到扬声器，请退出直播间重新检查设备(T0003)"};
}

void tst_ListenStudio::speakerChoice()
{
    QFETCH(QString, configured);
    QFETCH(QStringList, speakers);
    QFETCH(int, index);
    QDir().mkpath(m_fx->env->dir() + QStringLiteral("/config"));
    QSettings(m_fx->env->dir() + QStringLiteral("/config/deviceCfg.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Speaker/name"), configured);
    m_backend.speakers = speakers;
    UIListenStudio room;
    QVERIFY(calls().contains(QStringLiteral("player.selectSpeakerDevice(%1)").arg(index)));
    QCOMPARE(selectedSpeakerName, configured);
    QTEST(m_fx->boxes, "boxes");
}

// The switch mutes and unmutes the player; the popup's slider at 0 mutes it
// too, and a click then gives back the popup's last value, which is 0.
void tst_ListenStudio::speakerSwitch()
{
    UIListenStudio room;
    UIListenToolBar* bar = room.toolBar();
    QPushButton* button = bar->speakerButton();
    QSlider* slider = bar->volumePopup()->slider();
    m_backend.takeCalls();
    slider->setValue(20000);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(bar->isMuted());
    QCOMPARE(button->toolTip(), QStringLiteral("扬声器（禁用）"));
    QVERIFY(button->styleSheet().contains("speaker_mute") && !button->styleSheet().contains("speaker_normal"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!bar->isMuted());
    QCOMPARE(button->toolTip(), QStringLiteral("扬声器"));
    QVERIFY(button->styleSheet().contains("speaker_normal"));
    slider->setValue(0);
    QVERIFY(bar->isMuted());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!bar->isMuted());
    QCOMPARE(m_backend.takeCalls(),
             (QStringList{"player.setSpeakerVolume(20000)", "player.setSpeakerVolume(0)",
                          "player.setSpeakerVolume(20000)", "player.setSpeakerVolume(0)",
                          "player.setSpeakerVolume(0)"}));
    slider->setValue(500);
    QVERIFY(!bar->isMuted());
    QCOMPARE(m_backend.takeCalls(), QStringList{"player.setSpeakerVolume(500)"});
}

// Hovering the switch opens the popup above it; leaving closes it after
// 100 ms unless the mouse went over to it. A muted popup does not open.
void tst_ListenStudio::volumePopup()
{
    UIListenStudio room;
    room.show();
    QVERIFY(QTest::qWaitForWindowExposed(&room));
    UIListenToolBar* bar = room.toolBar();
    UISliderVolume* popup = bar->volumePopup();
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar->speakerButton(), &enter);
    QVERIFY(popup->isVisible());
    const QPoint origin = bar->speakerButton()->mapToGlobal(QPoint(0, 0));
    QCOMPARE(popup->pos(), QPoint(origin.x() + 2, origin.y() - popup->height() - 6));
    QApplication::sendEvent(bar->speakerButton(), &leave);
    QVERIFY(popup->isVisible());
    QTRY_VERIFY(!popup->isVisible());

    popup->slider()->setValue(0);
    QApplication::sendEvent(bar->speakerButton(), &enter);
    QVERIFY(!popup->isVisible());
}

QTEST_MAIN(tst_ListenStudio)
#include "tst_listen_studio.moc"
