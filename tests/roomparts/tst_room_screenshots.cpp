// Draws the rooms' parts in real windows with the application style sheet
// and writes PNGs for a person to look at: <build>/screenshots/room_*.png.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "ChatPage.h"
#include "ClientTestEnv.h"
#include "MainWindow/RoomParts/NetStatusUi.h"
#include "MainWindow/LiveView/UIRenderAreaPlay.h"
#include "MainWindow/LiveView/UIRenderAreaPush.h"
#include "MainWindow/RoomParts/UICamera.h"
#include "ScriptedLiveLayer.h"
#include "MainWindow/RoomParts/UIChat.h"
#include "MainWindow/RoomParts/UIToolBar.h"
#include "Screenshots.h"
#include "Utils/Utils.h"
#include "widgets/UISliderVolume.h"
#include "web/QMsgTextEdit.h"
#include "widgets/WidgetStyle.h"

class tst_RoomScreenshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void toolbar();
    void cameraPanel();
    void chatPanel();

private:
    standin::ClientTestEnv m_env{QStringLiteral("http://127.0.0.1:9")};
};

void tst_RoomScreenshots::initTestCase()
{
    standin::useScriptedLiveLayer(); // the videos stay off real devices and servers
    widgets::installFontSubstitutions();
    qApp->setStyleSheet(Utils::loadStyleSheets(":/qss/Resources/Skins/stylesheet.ini") + widgets::commonStyleSheet());
}

// The bar with a quality, the microphone switched off and a status line;
// then its status popup and the speaker's volume popup on their own.
void tst_RoomScreenshots::toolbar()
{
    UIToolBar bar;
    bar.resize(1280, 48);
    bar.move(0, 700);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.setNetSpeed(QStringLiteral("良好"), 5);
    QTest::mouseClick(bar.micButton(), Qt::LeftButton);
    bar.setStatusText(MsgProgress, QStringLiteral("已经与服务器握手完毕,开始推流"));
    QTest::qWait(100); // before the picture: the popup's painting reports nothing to wait on
    QVERIFY(screenshots::saveShot(&bar, "room_toolbar"));

    // The speaker alone switched off, and no camera: the red line and its hint.
    QTest::mouseClick(bar.micButton(), Qt::LeftButton);
    QTest::mouseClick(bar.speakerButton(), Qt::LeftButton);
    bar.setCameraFlag(false);
    QVERIFY(bar.statusPopup()->isVisible());
    QVERIFY(screenshots::saveShot(bar.statusPopup(), "room_toolbar_status"));
    bar.showStatusPopup(false);

    QTest::mouseClick(bar.speakerButton(), Qt::LeftButton);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(bar.speakerButton(), &enter);
    QVERIFY(bar.speakerSlider()->isVisible());
    QVERIFY(screenshots::saveShot(bar.speakerSlider(), "room_toolbar_volume"));
}

// Both queues: a connected member with a question, the user waiting, a
// student on a phone; six listeners. Captions over both videos.
void tst_RoomScreenshots::cameraPanel()
{
    UICamera camera;
    camera.resize(260, 720);
    camera.move(40, 20);
    camera.show();
    QVERIFY(QTest::qWaitForWindowExposed(&camera));
    camera.setMicQueue({MicQueueRow{"10002", QStringLiteral("小红"), "1735351300", "4001", "android", "1"},
                        MicQueueRow{"10001", QStringLiteral("演示同学"), "", "0", "client", "0"},
                        MicQueueRow{"10003", QStringLiteral("小刚"), "0", "4002", "ios", "0"}});
    std::vector<WatchElement> listeners;
    const char* terminals[] = {"pc", "client", "ios", "android"};
    for (int i = 0; i < 6; ++i)
        listeners.push_back(WatchElement{QString::number(10010 + i), QStringLiteral("旁听同学%1").arg(i + 1),
                                         terminals[i % 4], i % 3 == 0 ? "1" : "0"});
    camera.setWatchQueue(listeners);
    camera.setTeacherName(QStringLiteral("王"));
    camera.setStudentName(QStringLiteral("演示"));
    camera.stopLoading();
    camera.setCameraOn(false);
    camera.on_push_status(MsgProgress, QStringLiteral("连接成功"));
    camera.placeOverlays();
    QTest::qWait(200); // before the picture: the captions' windows report nothing to wait on
    QVERIFY(screenshots::saveShot(&camera, "room_camera_micqueue"));
    QVERIFY(screenshots::saveShot(camera.teacherCaption(), "room_camera_caption"));

    QTest::mouseClick(&camera, Qt::LeftButton, {}, QPoint(200, UICamera::videoHeight + 15));
    QCOMPARE(camera.currentTab(), 1);
    camera.on_stop_play();
    QTest::qWait(100); // before the picture: the restyled pages report nothing to wait on
    QVERIFY(screenshots::saveShot(&camera, "room_camera_watchqueue"));
}

// A tutor's line, a system line, the user's own line, another student's
// picture and a member's two-line message.
void tst_RoomScreenshots::chatPanel()
{
    UIChat chat;
    chat.resize(240, 618);
    chat.move(400, 20);
    chat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chat));
    MessageFormat tutor;
    tutor.clientType = "pc";
    tutor.fromName = QStringLiteral("王老师");
    tutor.value = QStringLiteral("同学们好，今天我们讲二次函数。");
    tutor.description = "text";
    tutor.fromTeacher = true;
    tutor.isVip = true;
    chat.appendMessage(tutor);
    chat.appendSystem(MsgProgress, QStringLiteral("登录成功"));
    MessageFormat own;
    own.clientType = "client";
    own.fromName = QStringLiteral("演示同学");
    own.value = QStringLiteral("老师好！");
    own.description = "text";
    own.fromSelf = true;
    chat.appendMessage(own);
    MessageFormat other;
    other.clientType = "ios";
    other.fromName = QStringLiteral("小红");
    other.value = CtrlWebView::pictureElement(
        "qrc:/mianwindow_tutor/camera_audio_bk");
    other.description = "image";
    chat.appendMessage(other);
    MessageFormat member = other;
    member.clientType = "android";
    member.fromName = QStringLiteral("小刚<b>");
    member.value = QStringLiteral("这道题我不会\n第二问怎么做？");
    member.description = "text";
    member.isVip = true;
    chat.appendMessage(member);
    chat.appendSystem(MsgNotice, QStringLiteral("通讯服务器连接失败  重新连接中..."));
    QVERIFY(chatpage::waitLines(chat.view(), 6));
    chat.input()->insertPlainText(QStringLiteral("我想问一下"));
    // The page has drawn its pictures.
    QTRY_VERIFY(chatpage::eval(chat.view(), "Array.from(document.images).every(function (i) { return i.complete; })")
                    .toBool());
    // Before the picture: the engine reports no paint of the loaded pictures.
    QTest::qWait(300);
    QVERIFY(screenshots::saveShot(&chat, "room_chat"));
}

QTEST_MAIN(tst_RoomScreenshots)
#include "tst_room_screenshots.moc"
