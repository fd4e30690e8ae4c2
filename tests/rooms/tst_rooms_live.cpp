// Both rooms on the real live layer against the private RTMP server, the
// stand-in service and its demo tutor: the tutor's camera and the document
// camera play the demo streams, the student's stream is published once the
// tutor agrees and gone once the visit ends, whether the tutor ends it, the
// student leaves, the room goes with its owner, or the client quits from the room.
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

#include "MainWindow/HomeWorkTimeStudio/HomeWorkTimeStudio.h"
#include "MainWindow/LiveView/UIIllustrate.h"
#include "MainWindow/LiveView/UIRenderAreaPlay.h"
#include "MainWindow/RoomParts/UICamera.h"
#include "MainWindow/TutorStudio/UITutorStudio.h"
#include "LiveRooms.h"

namespace {

using liverooms::kStreamMs;

int coloursOnScreen(QWidget* widget)
{
    const QImage image = widget->screen()->grabWindow(widget->winId()).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace

class tst_RoomsLive : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<standin::DemoStreams> m_streams;
    std::unique_ptr<RoomFixture> m_fx;

    // Both videos of a room show the demo streams.
    void waitForTutorsVideos(LiveStudio* room)
    {
        UICamera* camera = room->camera();
        QTRY_COMPARE_WITH_TIMEOUT(camera->playerStack()->currentWidget(), static_cast<QWidget*>(camera->playerPage()),
                                  kStreamMs);
        // The document camera's page is also the first one: only its playing tells.
        QTRY_VERIFY_WITH_TIMEOUT(room->illustrate()->isPlaying()
                                     && room->centreStack()->currentWidget() == room->illustrate(),
                                 kStreamMs);
        QTRY_VERIFY_WITH_TIMEOUT(coloursOnScreen(camera->playerPage()) > 20, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(coloursOnScreen(room->illustrate()->renderArea()) > 20, 5000);
    }

private slots:
    void initTestCase()
    {
        const QString missing = liverooms::start(m_streams, m_fx);
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(liverooms::demoStreamsUp());
    }
    void cleanupTestCase()
    {
        m_fx.reset();
        m_streams.reset();
    }

    void tutorRoomPublishesWhileAgreed()
    {
        UITutorStudio room;
        QSignalSpy hide(&room, &UITutorStudio::sigHideMainWnd);
        room.enterRoom(QStringLiteral("lesson_live"), QStringLiteral("L9"), QStringLiteral("R9"), QStringLiteral("王老师"));
        room.show();
        QVERIFY(QTest::qWaitForWindowExposed(&room));
        QTRY_VERIFY(!m_fx->roomActions(QStringLiteral("joinMicQueue")).isEmpty());
        QTest::qWait(200);

        m_fx->tutor(QStringLiteral("agree"));
        waitForTutorsVideos(&room);
        QTRY_VERIFY_WITH_TIMEOUT(standin::rtmpPublishing(QStringLiteral("lesson_live_10001")), kStreamMs);

        m_fx->tutor(QStringLiteral("end"));
        QTRY_VERIFY(!room.isVisible());
        QCOMPARE(m_fx->boxes, QStringList{QStringLiteral("老师已结束辅导")});
        QCOMPARE(hide.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!standin::rtmpPublishing(QStringLiteral("lesson_live_10001")), kStreamMs);
    }

    void homeworkRoomPlaysWhileWaitingAndUnpublishesOnLeave()
    {
        QWidget owner;
        HomeWorkTimeStudio room(&owner);
        room.setUserInfo(CoachFormat(), QStringLiteral("作业辅导"));
        room.enterRoom(QStringLiteral("help_live"), QStringLiteral("H9"), QStringLiteral("4001"), QStringLiteral("9001"),
                       QStringLiteral("王老师"), QStringLiteral("1"));
        room.show();
        QVERIFY(QTest::qWaitForWindowExposed(&room));
        waitForTutorsVideos(&room);

        m_fx->tutor(QStringLiteral("agree"));
        QTRY_VERIFY_WITH_TIMEOUT(standin::rtmpPublishing(QStringLiteral("help_live_10001")), kStreamMs);

        m_fx->boxes.clear();
        room.close();
        QTRY_VERIFY(!room.isVisible());
        QCOMPARE(m_fx->boxes, QStringList{QStringLiteral("是否要退出直播间？")});
        QTRY_VERIFY_WITH_TIMEOUT(!standin::rtmpPublishing(QStringLiteral("help_live_10001")), kStreamMs);
    }

    // A room that goes in the middle of a visit (with its owner) stops its streams first.
    void destroyedRoomUnpublishes()
    {
        auto owner = std::make_unique<QWidget>();
        auto* room = new HomeWorkTimeStudio(owner.get());
        room->enterRoom(QStringLiteral("gone_live"), QStringLiteral("H11"), QStringLiteral("4001"),
                        QStringLiteral("9001"), QStringLiteral("王老师"), QStringLiteral("1"));
        room->show();
        QTRY_VERIFY(!m_fx->roomActions(QStringLiteral("joinMicQueue")).filter(QStringLiteral("gone_live")).isEmpty());
        QTest::qWait(200);
        m_fx->tutor(QStringLiteral("agree"));
        QTRY_VERIFY_WITH_TIMEOUT(standin::rtmpPublishing(QStringLiteral("gone_live_10001")), kStreamMs);
        delete room;
        QTRY_VERIFY_WITH_TIMEOUT(!standin::rtmpPublishing(QStringLiteral("gone_live_10001")), kStreamMs);
        // The service still has the student queued: leave it for the next visit.
        m_fx->tutor(QStringLiteral("end"));
    }

    // Last: the application's event loop has ended once.
    void quittingFromTheRoomUnpublishes()
    {
        QWidget owner;
        HomeWorkTimeStudio room(&owner);
        room.enterRoom(QStringLiteral("quit_live"), QStringLiteral("H10"), QStringLiteral("4001"),
                       QStringLiteral("9001"), QStringLiteral("王老师"), QStringLiteral("1"));
        room.show();
        QTRY_VERIFY(!m_fx->roomActions(QStringLiteral("joinMicQueue")).filter(QStringLiteral("quit_live")).isEmpty());
        QTest::qWait(200);
        m_fx->tutor(QStringLiteral("agree"));
        QTRY_VERIFY_WITH_TIMEOUT(standin::rtmpPublishing(QStringLiteral("quit_live_10001")), kStreamMs);

        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
        QTRY_VERIFY_WITH_TIMEOUT(!standin::rtmpPublishing(QStringLiteral("quit_live_10001")), kStreamMs);
        QVERIFY(room.isInRoom()); // the room itself was not left: only its streams stopped
    }
};

QTEST_MAIN(tst_RoomsLive)
#include "tst_rooms_live.moc"
