// Both rooms with live video, as the screen shows them, for a person to look
// at: <build>/screenshots/rooms_tutor.png and rooms_homework.png. The tutor's
// camera and the document camera play the demo streams of the private RTMP
// server; the own camera is the test-pattern camera, pushed once the demo
// tutor agrees; the chat holds a line each way and a picture.
#include <QApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

#include "ChatPage.h"
#include "MainWindow/HomeWorkTimeStudio/HomeWorkTimeStudio.h"
#include "MainWindow/LiveView/UIIllustrate.h"
#include "MainWindow/LiveView/UIRenderAreaPlay.h"
#include "MainWindow/RoomParts/UICamera.h"
#include "MainWindow/RoomParts/UIChat.h"
#include "MainWindow/TutorStudio/UITutorStudio.h"
#include "LiveRooms.h"
#include "Screenshots.h"
#include "widgets/WidgetStyle.h"

using liverooms::kStreamMs;

class tst_RoomsScreenshots : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<standin::DemoStreams> m_streams;
    std::unique_ptr<RoomFixture> m_fx;

    // The window as the screen shows it: the layer draws the videos into native windows.
    void shoot(LiveStudio* room, const QString& stream, const char* name)
    {
        QVERIFY(QTest::qWaitForWindowExposed(room));
        QTRY_VERIFY(!m_fx->roomActions(QStringLiteral("joinMicQueue")).filter(stream).isEmpty());
        QTest::qWait(200);
        m_fx->tutor(QStringLiteral("agree"));
        QTRY_COMPARE_WITH_TIMEOUT(room->camera()->playerStack()->currentWidget(),
                                  static_cast<QWidget*>(room->camera()->playerPage()), kStreamMs);
        QTRY_COMPARE_WITH_TIMEOUT(room->centreStack()->currentWidget(), static_cast<QWidget*>(room->illustrate()),
                                  kStreamMs);
        QTRY_VERIFY_WITH_TIMEOUT(standin::rtmpPublishing(stream + QStringLiteral("_10001")), kStreamMs);
        emit room->chat()->sigAskAction(QStringLiteral("老师好，这道题我不会。"));
        m_fx->tutor(QStringLiteral("chat"), QStringLiteral("text=%E5%85%88%E7%94%BB%E5%87%BA%E5%87%BD%E6%95%B0%E5%9B%BE%E5%83%8F"));
        m_fx->tutor(QStringLiteral("picture"));
        QTRY_VERIFY_WITH_TIMEOUT(chatpage::lines(room->chat()->view()).size() >= 3, 15000);
        QTest::qWait(1500); // a few frames of each stream
        const QImage shot = room->screen()->grabWindow(room->winId()).toImage();
        QVERIFY(shot.save(QDir(screenshots::outDir()).filePath(QLatin1String(name) + QStringLiteral(".png"))));
        m_fx->onBox = [](DialogMessage*) { return 1; };
        room->close();
        QTRY_VERIFY(!room->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!standin::rtmpPublishing(stream + QStringLiteral("_10001")), kStreamMs);
    }

private slots:
    void initTestCase()
    {
        const QString missing = liverooms::start(m_streams, m_fx);
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        widgets::installFontSubstitutions();
        qApp->setStyleSheet(Utils::loadStyleSheets(":/qss/Resources/Skins/stylesheet.ini") + widgets::commonStyleSheet());
        QVERIFY(liverooms::demoStreamsUp());
    }
    void cleanupTestCase()
    {
        m_fx.reset();
        m_streams.reset();
    }

    void tutorRoom()
    {
        UITutorStudio room;
        QVERIFY(chatpage::waitReady(room.chat()->view()));
        room.enterRoom(QStringLiteral("lesson_shot"), QStringLiteral("L7"), QStringLiteral("R7"), QStringLiteral("王老师"));
        room.move(0, 0);
        room.show();
        shoot(&room, QStringLiteral("lesson_shot"), "rooms_tutor");
    }

    void homeworkRoom()
    {
        QWidget owner;
        HomeWorkTimeStudio room(&owner);
        QVERIFY(chatpage::waitReady(room.chat()->view()));
        room.setUserInfo(CoachFormat(), QStringLiteral("作业辅导"));
        room.enterRoom(QStringLiteral("help_shot"), QStringLiteral("H7"), QStringLiteral("4001"), QStringLiteral("9001"),
                       QStringLiteral("王老师"), QStringLiteral("1"));
        room.move(0, 0);
        room.show();
        shoot(&room, QStringLiteral("help_shot"), "rooms_homework");
    }
};

QTEST_MAIN(tst_RoomsScreenshots)
#include "tst_rooms_screenshots.moc"
