// The listen-in room on the real layer against the demo service, whose room
// 8801 records the demo tutor's camera pushed to the private RTMP server: the
// picture drawn, the speaker switch while it plays, the close that ends the
// stream, the listener place and the group, the wait page opening the room
// itself, and a recording nobody publishes.
#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "DemoFamilies.h"
#include "LiveBackend.h"
#include "ListenFixture.h"
#include "MainWindow/HomeWorkTime/ListenStudioLink.h"
#include "MainWindow/HomeWorkTime/UIWaitPage.h"
#include "MainWindow/ListenStudio/UIListenAreaPlay.h"
#include "MainWindow/ListenStudio/UIListenStudio.h"
#include "MainWindow/ListenStudio/UIListenToolBar.h"
#include "Screenshots.h"

namespace {

constexpr int kStreamTimeoutMs = 20000;
const QString kChannel = QStringLiteral("homework_room_8801");
const QString kTeacher = QStringLiteral("demo_teacher");

// The room's video as the X server shows it: a moving test pattern, not the background.
bool showsPicture(UIListenStudio& room)
{
    return screenshots::distinctColours(screenshots::grabFromScreen(room.player())) > 20;
}

} // namespace

class tst_ListenStream : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_fx->reset(); }
    void cleanupTestCase();

    void playsTheRecording();
    void waitPageOpensTheRoom();
    // Last: it takes the room information over from the demo service.
    void recordingNobodyPublishes();

private:
    std::unique_ptr<LiveDemo> m_demo;
    ListenFixture* m_fx = nullptr;
};

void tst_ListenStream::initTestCase()
{
    const QString base = qEnvironmentVariable("KOBALU_RTMP_URL");
    if (base.isEmpty())
        QSKIP("needs the private RTMP server of scripts/test");
    m_demo = std::make_unique<LiveDemo>(base);
    QVERIFY(m_demo->ready());
    m_fx = &m_demo->fx;
}

void tst_ListenStream::cleanupTestCase()
{
    m_demo.reset();
}

void tst_ListenStream::playsTheRecording()
{
    const int playersBefore = standin::rtmpPlayers(kTeacher);
    UIListenStudio room;
    m_fx->room = &room;
    QSignalSpy closes(&room, &UIListenStudio::sigCloseListenStudio);
    QSignalSpy starts(room.player(), &UILivePlayArea::sigStartPlay);
    room.enterRoom(kChannel, QStringLiteral("8801"));
    room.show();
    QVERIFY(QTest::qWaitForWindowExposed(&room));
    QTRY_COMPARE_WITH_TIMEOUT(starts.count(), 1, kStreamTimeoutMs);
    QCOMPARE(room.stack()->currentWidget(), static_cast<QWidget*>(room.player()));
    QTRY_VERIFY_WITH_TIMEOUT(showsPicture(room), 5000);
    QTRY_COMPARE(standin::rtmpPlayers(kTeacher), playersBefore + 1);
    QVERIFY(m_fx->echo.groups().contains(kChannel));

    // Muted and back: the stream plays on.
    QPushButton* speaker = room.toolBar()->speakerButton();
    QTest::mouseClick(speaker, Qt::LeftButton);
    QVERIFY(room.toolBar()->isMuted());
    QTest::mouseClick(speaker, Qt::LeftButton);
    QVERIFY(!room.toolBar()->isMuted());
    // Half a second for a stop to show, had the toggles stopped the stream;
    // the picture may then need a moment to be drawn again on a busy machine.
    QTest::qWait(500);
    QVERIFY(room.player()->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(showsPicture(room), 5000);
    QCOMPARE(m_fx->boxes, QStringList());

    // The close ends the stream, the listener place and the group.
    room.close();
    QCOMPARE(closes.count(), 1);
    QTRY_COMPARE(standin::rtmpPlayers(kTeacher), playersBefore);
    QTRY_VERIFY(!m_fx->echo.groups().contains(kChannel));
    QCOMPARE(m_fx->queueRequests("logoutWatchQueue").size(), 1);
}

// The page makes the real room once, without a parent, runs it modally, and
// fetches the question again when it closes.
void tst_ListenStream::waitPageOpensTheRoom()
{
    homework::setListenStudioMaker({});
    UIWaitPage page;
    SubmitQuestionInf question;
    question.ask_id = standin::DemoFamilyOptions().pendingAskId;
    question.grade = QStringLiteral("9");
    question.course = QStringLiteral("2");
    question.title = QStringLiteral("二次函数的最值怎么求？");
    question.live_room = QStringLiteral("true");
    question.start_time = QDateTime::currentSecsSinceEpoch();
    page.setQuestion(question);
    QSignalSpy fetches(&page, &UIWaitPage::sigGetUserLastQuestion);

    bool modal = false;
    bool sawPicture = false;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* room = qobject_cast<UIListenStudio*>(page.listenStudio());
        if (!room || !room->isVisible())
            return;
        modal = modal || QApplication::activeModalWidget() == room;
        if (room->player()->isPlaying() && showsPicture(*room)) {
            sawPicture = true;
            room->close();
        }
    });
    watcher.start(200);
    page.listenRoom();
    QTRY_COMPARE_WITH_TIMEOUT(fetches.count(), 1, 2 * kStreamTimeoutMs);
    watcher.stop();
    auto* room = qobject_cast<UIListenStudio*>(page.listenStudio());
    QVERIFY2(room, "the page did not make the listen-in room");
    QVERIFY(!room->parent());
    QVERIFY(modal);
    QVERIFY(sawPicture);
    QVERIFY(!room->isVisible());
    QCOMPARE(m_fx->boxes, QStringList());
}

// The server takes the player of a stream nobody publishes and sends nothing:
// the layer gives up, the room says so and stays open on its player page.
void tst_ListenStream::recordingNobodyPublishes()
{
    liveav::setReconnectPolicy({1, 200, 2});
    const QString missing = qEnvironmentVariable("KOBALU_RTMP_URL") + QStringLiteral("/nobody_publishes");
    m_fx->server.on("GET", "/kbtv/get_room_info.php", [missing](const standin::HttpRequest&) {
        return standin::HttpResponse::json(QJsonDocument(QJsonObject{{"aliyun_rtmp_record_url", missing}}).toJson());
    });
    UIListenStudio room;
    m_fx->room = &room;
    room.enterRoom(kChannel, QStringLiteral("8801"));
    room.show();
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->boxes, QStringList{"旁听播放失败，请尝试重新进入直播间！"}, 2 * kStreamTimeoutMs);
    QVERIFY(room.isVisible() && room.isInRoom());
    QTRY_COMPARE(room.stack()->currentWidget(), static_cast<QWidget*>(room.player()));
    QVERIFY(!room.player()->isPlaying());
    liveav::setReconnectPolicy({});
}

QTEST_MAIN(tst_ListenStream)
#include "tst_listen_stream.moc"
