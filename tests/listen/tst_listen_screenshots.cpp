// Draws the listen-in room playing the demo tutor's stream from the private
// RTMP server and writes <build>/screenshots/listen_room.png for a person to
// look at. The video is drawn by the live layer into a native window, so the
// picture is taken from the X server.
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "ListenFixture.h"
#include "MainWindow/ListenStudio/UIListenAreaPlay.h"
#include "MainWindow/ListenStudio/UIListenStudio.h"
#include "Screenshots.h"
#include "Utils/Utils.h"
#include "widgets/WidgetStyle.h"

class tst_ListenScreenshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void playingRoom();

private:
    std::unique_ptr<LiveDemo> m_demo;
};

void tst_ListenScreenshots::initTestCase()
{
    const QString base = qEnvironmentVariable("KOBALU_RTMP_URL");
    if (base.isEmpty())
        QSKIP("needs the private RTMP server of scripts/test");
    widgets::installFontSubstitutions();
    qApp->setStyleSheet(Utils::loadStyleSheets(":/qss/Resources/Skins/stylesheet.ini") + widgets::commonStyleSheet());
    m_demo = std::make_unique<LiveDemo>(base);
    QVERIFY(m_demo->ready());
}

void tst_ListenScreenshots::cleanupTestCase()
{
    m_demo.reset();
}

void tst_ListenScreenshots::playingRoom()
{
    UIListenStudio room;
    room.move(20, 20);
    QSignalSpy starts(room.player(), &UILivePlayArea::sigStartPlay);
    room.enterRoom(QStringLiteral("homework_room_8801"), QStringLiteral("8801"));
    room.show();
    QVERIFY(QTest::qWaitForWindowExposed(&room));
    QTRY_COMPARE_WITH_TIMEOUT(starts.count(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(screenshots::distinctColours(screenshots::grabFromScreen(room.player())) > 20, 5000);
    QTest::qWait(300); // before the picture: the tool bar's repaint reports nothing to wait on
    QVERIFY(screenshots::saveOnBackdrop(screenshots::grabFromScreen(&room), "listen_room"));
    QCOMPARE(m_demo->fx.boxes, QStringList());
    room.close();
}

QTEST_MAIN(tst_ListenScreenshots)
#include "tst_listen_screenshots.moc"
