// The tutor room against the stand-in service and its demo tutor on the
// stand-in echo server, on the scripted live layer: a visit from the group
// join to the tutor's end, the queues as the service changes them, chat both
// ways, a lost session, the tutor's commands, and the leave protocol: one
// sigHideMainWnd per leaving, nothing handled while leaving or after it, a
// refused cancel that keeps the room live, each leave's own answer.
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "ChatPage.h"
#include "ClientTestEnv.h"
#include "HostilePictures.h"
#include "LatencyProbe.h"
#include "MainWindow/RoomParts/UICamera.h"
#include "MainWindow/RoomParts/UIChat.h"
#include "MainWindow/RoomParts/UIMicQueue.h"
#include "MainWindow/RoomParts/UIWatchQueue.h"
#include "MainWindow/TutorStudio/UITutorStudio.h"
#include "NetWorkLayer/NetWork.h"
#include "RoomFixture.h"
#include "widgets/PictureViewer.h"
#include "widgets/UIImageViewer.h"

class tst_TutorRoom : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RoomFixture> m_fx;
    UITutorStudio* m_room = nullptr;
    std::unique_ptr<QSignalSpy> m_hide;
    int m_visit = 0;
    const int m_timeoutMs = NetWork::timeoutMs();

    // Enters a fresh channel and waits until the room has found its place in the queue.
    void enter(const QString& roomId = QStringLiteral("R1"))
    {
        const QString channel = QStringLiteral("tutor_room_%1").arg(++m_visit);
        const int checks = m_fx->requestCount("/space/api/login_check.php");
        const int places = m_fx->roomActions(QStringLiteral("getMicQueue")).size();
        m_room->enterRoom(channel, QStringLiteral("L%1").arg(m_visit), roomId, QStringLiteral("王老师"));
        m_room->show();
        QTRY_VERIFY(m_fx->requestCount("/space/api/login_check.php") > checks);
        QTRY_VERIFY(m_fx->roomActions(QStringLiteral("getMicQueue")).size() > places);
        // The queue's reply is shown: the student's own row stands in it.
        QTRY_VERIFY(ownRowShown());
    }
    bool ownRowShown() const
    {
        const QList<UIMicQueueItem*> rows = m_room->camera()->micQueue()->items();
        return std::any_of(rows.begin(), rows.end(), [](const UIMicQueueItem* row) { return row->isOwn(); });
    }
    void agreeAndWaitForPush()
    {
        m_fx->tutor(QStringLiteral("agree"));
        QTRY_VERIFY(!m_fx->backend.calls().filter(QStringLiteral("pusher.startPush(")).isEmpty());
    }
    QList<chatpage::Line> chatLines() { return chatpage::lines(m_room->chat()->view()); }
    // What each line says: a system line has its text in its header.
    QStringList chatTexts()
    {
        QStringList texts;
        for (const chatpage::Line& line : chatLines())
            texts << (line.text.isEmpty() ? line.name : line.text);
        return texts;
    }
    int micRows() const { return m_room->camera()->micQueue()->items().size(); }
    // The last push started has not been stopped.
    static bool pushing(const QStringList& calls)
    {
        return calls.lastIndexOf(QRegularExpression(QStringLiteral("pusher\\.startPush\\(.*")))
               > calls.lastIndexOf(QStringLiteral("pusher.stopPush()"));
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RoomFixture>();
        m_fx->logIn();
        m_room = new UITutorStudio;
        m_hide = std::make_unique<QSignalSpy>(m_room, &UITutorStudio::sigHideMainWnd);
        QVERIFY(chatpage::waitReady(m_room->chat()->view()));
    }
    void cleanupTestCase()
    {
        m_fx->onBox = {};
        if (m_room->isVisible())
            m_room->close();
        delete m_room;
        m_fx.reset();
    }
    void init()
    {
        m_fx->onBox = {};
        m_fx->boxes.clear();
        m_fx->backend.takeCalls();
        m_fx->answerRoomActions();
        NetWork::setTimeoutMs(m_timeoutMs);
        m_hide->clear();
    }

    void visitFromJoinToTheTutorsEnd()
    {
        enter();
        QCOMPARE(m_fx->echo.groups().last(), QStringLiteral("tutor_room_%1").arg(m_visit));
        const QString join = m_fx->roomActions(QStringLiteral("joinMicQueue")).last();
        QVERIFY(join.contains(QStringLiteral("lesson_id=L%1").arg(m_visit)));
        QVERIFY(join.endsWith(QStringLiteral("&lesson_id=L%1").arg(m_visit)) && join.contains("&mic_type=1"));
        // Queued: the tutor's streams wait for the tutor.
        QVERIFY(m_fx->backend.calls().filter(QStringLiteral("startPlay")).isEmpty());

        // Another student queues: the service tells the group, the room asks again.
        const int rowsBefore = micRows();
        m_fx->tutor(QStringLiteral("queue"));
        QTRY_COMPARE(micRows(), rowsBefore + 1);
        QTRY_VERIFY(m_room->camera()->watchQueue()->items().size() >= 2);

        agreeAndWaitForPush();
        const QStringList calls = m_fx->backend.calls();
        const QString base = m_fx->http.baseUrl().section(':', 1, 1).mid(2);
        QVERIFY(calls.contains(QStringLiteral("player.startPlay(rtmp://%1/live/room_R1_teacher,1)").arg(base)));
        QVERIFY(calls.contains(QStringLiteral("player.startPlay(rtmp://%1/live/room_R1_document,1)").arg(base)));
        const QString push = calls.filter(QStringLiteral("pusher.startPush(")).last();
        QVERIFY2(push.contains(QStringLiteral("/live/tutor_room_%1_10001?txSecret=").arg(m_visit)), qPrintable(push));
        QCOMPARE(m_room->camera()->teacherCaption()->text(), QStringLiteral("王老师老师"));
        // The own row shows that the student is on the microphone.
        auto onMicrophone = [this] {
            const QList<UIMicQueueItem*> rows = m_room->camera()->micQueue()->items();
            return std::any_of(rows.cbegin(), rows.cend(), [](UIMicQueueItem* item) {
                return item->row().userId == currentUserId && item->row().agreeTime.toLongLong() > 0;
            });
        };
        QTRY_VERIFY(onMicrophone());
        // The key the service handed out for this push reaches no log line.
        QVERIFY(!standin::ClientTestEnv::logText().contains(QStringLiteral("txSecret")));

        // The tutor ends the help: the student is told, streams stop, the room closes once.
        m_fx->tutor(QStringLiteral("end"));
        QTRY_VERIFY(!m_room->isVisible());
        QCOMPARE(m_fx->boxes, QStringList{QStringLiteral("老师已结束辅导")});
        QCOMPARE(m_hide->count(), 1);
        QCOMPARE(m_hide->at(0).at(0).toBool(), false);
        const QStringList after = m_fx->backend.calls();
        QVERIFY(!pushing(after));
        QVERIFY(!m_room->isInRoom());
    }

    // However the visit ends, the student's push has stopped before a box or
    // a reply waits for him; only a question that lets him stay comes while on air.
    void offAirBeforeTheBox_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("box");
        QTest::newRow("tutor ends") << "end" << "老师已结束辅导";
        QTest::newRow("removed") << "removeMic" << "已被老师移除直播间";
        QTest::newRow("room closed") << "homeworkClose" << "辅导房间已关闭";
        QTest::newRow("hang-up refused") << "hangUp" << "该学生已退出[close_mic]";
    }
    void offAirBeforeTheBox()
    {
        enter();
        agreeAndWaitForPush();
        const QString question = QStringLiteral("是否要挂断连麦并退出直播间？");
        QStringList onAir;
        m_fx->onBox = [&](DialogMessage* box) {
            if (box->text() != question && pushing(m_fx->backend.calls()))
                onAir << box->text();
            return 1;
        };
        QMetaObject::Connection leave = connect(&m_fx->http, &standin::StandinHttpServer::requestReceived, this,
                                                [&](const standin::HttpRequest& request) {
            if (request.formValue(QStringLiteral("method")) == QLatin1String("closeMic")
                && pushing(m_fx->backend.calls()))
                onAir << QStringLiteral("closeMic request");
        });
        QFETCH(QString, ending);
        if (ending == QLatin1String("end")) {
            m_fx->tutor(ending);
        } else if (ending == QLatin1String("hangUp")) {
            // The service lost the student's place meanwhile: it refuses the hang-up.
            m_fx->sendAsStudent(Requests::unregMic(Requests::Room::Tutor, m_room->channel()));
            emit m_room->camera()->sigCloseMic();
        } else {
            m_fx->echo.sendCommand(ending);
        }
        QTRY_VERIFY(!m_room->isVisible());
        disconnect(leave);
        QFETCH(QString, box);
        QVERIFY2(m_fx->boxes.contains(box), qPrintable(m_fx->boxes.join('|')));
        QVERIFY2(onAir.isEmpty(), qPrintable(onAir.join('|')));
        QCOMPARE(m_hide->count(), 1);
    }

    // The service refuses "取消" (it had lost the student's place): the room
    // stays, and stays live. From the student's OK to the answer he is off
    // air, while the tutor's streams play on.
    void refusedCancelKeepsTheRoomLive()
    {
        enter();
        agreeAndWaitForPush();
        const QString push = m_fx->backend.calls().filter(QStringLiteral("pusher.startPush(")).last();
        m_fx->sendAsStudent(Requests::unregMic(Requests::Room::Tutor, m_room->channel()));
        m_fx->backend.takeCalls();
        QStringList whileAsking;
        QMetaObject::Connection asked = connect(&m_fx->http, &standin::StandinHttpServer::requestReceived, this,
                                                [&](const standin::HttpRequest& request) {
            if (request.formValue(QStringLiteral("method")) == QLatin1String("unRegMic"))
                whileAsking = m_fx->backend.calls();
        });
        emit m_room->camera()->sigCancelMic();
        QTRY_COMPARE(m_fx->boxes.size(), 2);
        disconnect(asked);
        QCOMPARE(m_fx->boxes,
                 (QStringList{QStringLiteral("是否要取消连麦并退出直播间？"), QStringLiteral("操作失败[unreg_mic]")}));
        QVERIFY2(!pushing(whileAsking) && whileAsking.filter(QStringLiteral("stopPlay")).isEmpty(),
                 qPrintable(whileAsking.join('|')));
        const QStringList calls = m_fx->backend.calls();
        QVERIFY2(pushing(calls) && calls.filter(QStringLiteral("pusher.startPush(")).last() == push,
                 qPrintable(calls.join('|')));
        QVERIFY(calls.filter(QStringLiteral("stopPlay")).isEmpty());
        QVERIFY(m_room->isVisible() && m_room->isInRoom());
        QCOMPARE(m_hide->count(), 0);

        // Still the room's: the tutor's end is followed.
        m_fx->tutor(QStringLiteral("end"));
        QTRY_VERIFY(!m_room->isVisible());
        QVERIFY(!pushing(m_fx->backend.calls()));
        QCOMPARE(m_hide->count(), 1);
    }

    // The answer to the hang-up of a visit the student closed before it came
    // is not the answer to the next visit's hang-up.
    void eachLeaveHasItsOwnAnswer()
    {
        NetWork::setTimeoutMs(10000);
        enter();
        agreeAndWaitForPush();
        const QString first = m_room->channel();
        // The first hang-up is granted late; the second is refused later still.
        m_fx->answerRoomActions([first](const standin::HttpRequest& request, standin::HttpResponse& answer) {
            if (request.formValue(QStringLiteral("method")) != QLatin1String("closeMic"))
                return;
            answer.delayMs = 4000;
            if (request.formValue(QStringLiteral("channel")) != first)
                answer.body = R"({"message":"wrong","chinese_message":"网络繁忙"})";
        });
        m_fx->onBox = [](DialogMessage*) { return 1; };
        const int hangUps = m_fx->roomActions(QStringLiteral("closeMic")).size();
        m_room->close();
        QTRY_COMPARE(m_fx->roomActions(QStringLiteral("closeMic")).size(), hangUps + 1);
        // Closed again before the answer: the room goes at once.
        m_room->close();
        QTRY_VERIFY(!m_room->isVisible());
        QCOMPARE(m_hide->count(), 1);

        enter();
        agreeAndWaitForPush();
        m_fx->boxes.clear();
        m_room->close();
        QTRY_COMPARE(m_fx->roomActions(QStringLiteral("closeMic")).size(), hangUps + 2);
        QTRY_VERIFY_WITH_TIMEOUT(!m_room->isVisible(), 10000);
        QCOMPARE(m_fx->boxes, (QStringList{QStringLiteral("是否要退出直播间？"), QStringLiteral("网络繁忙[close_mic]")}));
        QCOMPARE(m_hide->count(), 2);
    }

    // A stopped stream starts again from the address the room was given: the
    // tutor's camera as the document camera.
    void reloadRestartsTheStream_data()
    {
        QTest::addColumn<int>("userData");
        QTest::addColumn<QString>("stream");
        QTest::newRow("tutor's camera") << 2 << "room_R1_teacher";
        QTest::newRow("document camera") << 3 << "room_R1_document";
    }
    void reloadRestartsTheStream()
    {
        enter();
        agreeAndWaitForPush();
        QFETCH(int, userData);
        liveav::ScriptedPlayer* player = nullptr;
        for (liveav::ScriptedPlayer* p : m_fx->backend.players())
            if (p->userData() == reinterpret_cast<void*>(intptr_t(userData)))
                player = p;
        QVERIFY(player);
        QPushButton* reload = userData == 2 ? m_room->camera()->reloadButton() : m_room->centreStack()->reloadButton();
        // The connection fails: a box, then the reload page.
        player->play(-2301);
        QTRY_VERIFY(reload->isVisible());
        m_fx->backend.takeCalls();
        QTest::mouseClick(reload, Qt::LeftButton);
        QFETCH(QString, stream);
        QTRY_COMPARE(m_fx->backend.calls().filter(QStringLiteral("player.startPlay(")).filter(stream).size(), 1);
        QVERIFY(!reload->isVisible());
        m_fx->onBox = [](DialogMessage*) { return 1; };
        m_room->close();
        QTRY_VERIFY(!m_room->isVisible());
    }

    void chatBothWays()
    {
        enter();
        const int before = chatLines().size();
        emit m_room->chat()->sigAskAction(QStringLiteral("老师，第二题怎么做？"));
        QTRY_COMPARE(chatLines().size(), before + 1);
        QCOMPARE(chatLines().last().side, QStringLiteral("right"));
        QCOMPARE(chatLines().last().text, QStringLiteral("老师，第二题怎么做？"));

        m_fx->tutor(QStringLiteral("chat"), QStringLiteral("text=%3Cb%3E%E5%85%88%E7%94%BB%E5%9B%BE%3C/b%3E"));
        QTRY_COMPARE(chatLines().size(), before + 2);
        QCOMPARE(chatLines().last().side, QStringLiteral("left"));
        QCOMPARE(chatLines().last().text, QStringLiteral("<b>先画图</b>"));
        m_fx->tutor(QStringLiteral("picture"));
        QTRY_COMPARE(chatLines().size(), before + 3);
        QVERIFY(chatLines().last().html.contains(QStringLiteral("/demo/pictures/board_1.png")));

        // A picture of the student's: copied beside the client's pictures, uploaded, shown when it comes back.
        const QString photo = m_fx->env->dir() + QStringLiteral("/作业.png");
        QVERIFY(QImage(32, 24, QImage::Format_RGB32).save(photo));
        LiveStudio::setPictureChooser([photo] { return photo; });
        emit m_room->chat()->sigImageAction();
        LiveStudio::setPictureChooser({});
        QTRY_COMPARE(chatLines().size(), before + 4);
        QCOMPARE(chatLines().last().side, QStringLiteral("right"));
        QVERIFY(chatLines().last().html.contains(QStringLiteral("/demo/pictures/upload_")));
        QVERIFY(QFile::exists(m_fx->env->dir() + QStringLiteral("/TempFiles/Images/作业.png")));

        // A chat text the service refuses becomes a system line.
        emit m_room->chat()->sigAskAction(QStringLiteral("   "));
        QTRY_COMPARE(chatLines().size(), before + 5);
        QVERIFY(chatTexts().last().contains(QStringLiteral("内容为空")));

        m_fx->onBox = [](DialogMessage*) { return 1; };
        m_room->close();
        QTRY_VERIFY(!m_room->isVisible());
    }

    void chatPicturesOnlyFromTheWeb_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("shown");
        QTest::newRow("http") << "http://127.0.0.1:9/pictures/a.png" << true;
        QTest::newRow("https") << "https://127.0.0.1:9/pictures/a.png" << true;
        QTest::newRow("local file") << "file:///etc/hostname" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("no scheme") << "pictures/a.png" << false;
    }
    // Anyone in the room names a chat picture: only a web address is shown.
    void chatPicturesOnlyFromTheWeb()
    {
        QFETCH(QString, address);
        QFETCH(bool, shown);
        enter();
        const int before = chatLines().size();
        m_fx->echo.sendChat(QStringLiteral("10002"), QStringLiteral("小红"), address, QStringLiteral("image"));
        m_fx->tutor(QStringLiteral("chat"), QStringLiteral("text=marker"));
        QTRY_VERIFY(!chatLines().isEmpty() && chatLines().last().text == QStringLiteral("marker"));
        QCOMPARE(chatLines().size(), before + (shown ? 2 : 1));
        if (shown)
            QVERIFY(chatLines().at(before).html.contains(address));
        m_fx->onBox = [](DialogMessage*) { return 1; };
        m_room->close();
        QTRY_VERIFY(!m_room->isVisible());
    }

    void chatPictureOpensInTheViewer_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("picture");
        QTest::newRow("a picture seconds to decode") << QByteArray("large.jpg") << true;
        QTest::newRow("not a picture") << QByteArray("page.png") << false;
        QTest::newRow("a redirect's body") << QByteArray("moved.png") << false;
    }
    // A clicked chat picture is fetched into "TempFiles/Images", checked and
    // decoded off the GUI thread, and opens in the viewer while the room
    // keeps answering; a download that is no picture is refused and removed.
    void chatPictureOpensInTheViewer()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, picture);
        const QByteArray large = standin::pictureDeclaring(QStringLiteral("jpeg"), QSize(12000, 8000));
        m_fx->http.onPrefix("GET", "/chat/", [large](const standin::HttpRequest& request) -> standin::HttpResponse {
            if (request.path.endsWith("large.jpg"))
                return standin::HttpResponse::text(large, "image/jpeg");
            if (request.path.endsWith("moved.png"))
                return standin::HttpResponse::text("<html>moved</html>", "text/html", 302)
                    .setHeader("Location", "/chat/large.jpg");
            return standin::HttpResponse::text("<html>a page</html>", "text/html");
        });
        enter();
        UIImageViewer* viewer = UIImageViewer::instance();
        viewer->hide();
        const QString file = m_fx->env->dir() + QStringLiteral("/TempFiles/Images/") + QString::fromUtf8(name);
        standin::LatencyProbe probe;
        probe.start();
        emit m_room->chat()->sigImageView(m_fx->http.baseUrl() + QStringLiteral("/chat/") + QString::fromUtf8(name));
        if (picture) {
            QTRY_VERIFY_WITH_TIMEOUT(viewer->isVisible() && viewer->view()->image().size() == QSize(6000, 4000), 60000);
            QVERIFY(QFile::exists(file));
        } else {
            QTRY_COMPARE(m_fx->boxes, QStringList{QStringLiteral("图片加载异常")});
            QVERIFY(!viewer->isVisible());
            QVERIFY(!QFile::exists(file));
        }
        const qint64 heldMs = probe.stop();
        QVERIFY2(heldMs < 100, qPrintable(QStringLiteral("held the room %1 ms").arg(heldMs)));
        viewer->hide();
        m_fx->onBox = [](DialogMessage*) { return 1; };
        m_room->close();
        QTRY_VERIFY(!m_room->isVisible());
    }

    // A burst of queue commands asks for each queue a few times, not once per
    // command, and the last change still shows.
    void queueRefreshesCoalesce()
    {
        enter();
        m_fx->echo.sendCommand(QStringLiteral("joinMicQueue"));
        QTRY_VERIFY(micRows() > 0);
        const int rows = micRows();
        QMap<QString, int> sent;
        QMetaObject::Connection counting = connect(m_room->bridge()->businessLogicManager(),
                                                   &BusinessLogicManager::sigNetRequest,
                                                   this, [&](NetMessage& msg) { ++sent[msg.type]; });
        for (int i = 0; i < 500; ++i)
            m_fx->echo.sendCommand(QStringLiteral("joinMicQueue"));
        m_fx->tutor(QStringLiteral("queue"));
        // The chat line comes after every command: by then all of them were handled.
        m_fx->tutor(QStringLiteral("chat"), QStringLiteral("text=after the burst"));
        QTRY_VERIFY(!chatLines().isEmpty() && chatLines().last().text == QStringLiteral("after the burst"));
        QTRY_COMPARE(micRows(), rows + 1);
        disconnect(counting);
        QVERIFY2(sent.value("get_mic_queue") <= 10 && sent.value("get_watch_queue") <= 10,
                 qPrintable(QStringLiteral("%1 and %2 refreshes").arg(sent.value("get_mic_queue")).arg(sent.value("get_watch_queue"))));
        m_fx->onBox = [](DialogMessage*) { return 1; };
        m_room->close();
        QTRY_VERIFY(!m_room->isVisible());
    }

    // The tutor's end asks for the queue as every "closeMic" does, also when a
    // refresh is still on its way and the visit ends before its answer.
    void tutorsEndFetchesTheQueueBehindARefresh()
    {
        enter();
        int asked = 0;
        QMetaObject::Connection counting = connect(m_room->bridge()->businessLogicManager(),
                                                   &BusinessLogicManager::sigNetRequest, this, [&](NetMessage& msg) {
                                                       asked += msg.type == QLatin1String("get_mic_queue");
                                                   });
        m_fx->echo.sendCommand(QStringLiteral("joinMicQueue"));
        m_fx->echo.sendCommand(QStringLiteral("closeMic"), QStringLiteral("10001"), QStringLiteral("20001@王老师"));
        QTRY_VERIFY(!m_room->isVisible());
        QTRY_COMPARE(asked, 2);
        disconnect(counting);
        QCOMPARE(m_fx->boxes, QStringList{QStringLiteral("老师已结束辅导")});
    }

    void lostSessionLogsInAgain()
    {
        const QString session = currentSessionId;
        currentSessionId = QStringLiteral("expired");
        const int logins = m_fx->requestCount("/api/login.php");
        enter();
        QTRY_COMPARE(m_fx->requestCount("/api/login.php"), logins + 1);
        QTRY_VERIFY(chatLines().size() >= 2);
        QTRY_VERIFY(chatTexts().last().contains(QStringLiteral("账号登录成功！")));
        QVERIFY2(chatTexts().join('|').contains(QStringLiteral("账号已退出，正在重新登录...")),
                 qPrintable(chatTexts().join('|')));
        QVERIFY(m_room->isVisible() && m_fx->boxes.isEmpty());

        // A login that fails ends the visit.
        const QString credential = currentUserPwdHash;
        currentUserPwdHash = QStringLiteral("wrong");
        currentSessionId = QStringLiteral("expired");
        m_fx->echo.sendToAll(QStringLiteral("{\"type\":\"state\",\"description\":\"join_success\"}"));
        QTRY_VERIFY(!m_room->isVisible());
        QCOMPARE(m_fx->boxes, QStringList{QStringLiteral("账号重新登录失败，重新进入直播间！")});
        QCOMPARE(m_hide->count(), 1);
        currentUserPwdHash = credential;
        currentSessionId = session;
    }

    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("closes");
        QTest::newRow("closeMic of another student") << "closeMic" << "10002" << "20001@王老师" << QStringList{} << false;
        QTest::newRow("closeMic by the student himself") << "closeMic" << "10001" << "10001@演示同学" << QStringList{}
                                                         << true;
        QTest::newRow("removeMic") << "removeMic" << "" << "" << QStringList{"已被老师移除直播间"} << true;
        QTest::newRow("cleanMic") << "cleanMic" << "" << "" << QStringList{} << false;
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QString, data);
        QFETCH(QString, from);
        enter();
        const int queueAsks = m_fx->roomActions(QStringLiteral("getMicQueue")).size();
        m_fx->echo.sendCommand(command, data.isEmpty() ? QString() : data, from.isEmpty() ? QString() : from);
        QFETCH(bool, closes);
        if (closes) {
            QTRY_VERIFY(!m_room->isVisible());
        } else {
            if (command == QLatin1String("closeMic"))
                QTRY_COMPARE(m_fx->roomActions(QStringLiteral("getMicQueue")).size(), queueAsks + 1);
            QTest::qWait(200);
            QVERIFY(m_room->isVisible());
        }
        QTEST(m_fx->boxes, "boxes");
        QCOMPARE(m_hide->count(), closes ? 1 : 0);
        if (!closes) {
            m_fx->onBox = [](DialogMessage*) { return 1; };
            m_room->close();
            QTRY_VERIFY(!m_room->isVisible());
        }
    }

    void leaveQuestion()
    {
        enter();
        agreeAndWaitForPush();
        const int leaves = m_fx->framesOf(QStringLiteral("leave_group"));
        m_fx->onBox = [](DialogMessage*) { return 0; };
        m_room->close();
        QVERIFY(m_room->isVisible() && m_room->isInRoom());
        QCOMPARE(m_fx->framesOf(QStringLiteral("leave_group")), leaves);
        // Still fully working: the tutor's chat arrives.
        const int lines = chatLines().size();
        m_fx->tutor(QStringLiteral("chat"), QStringLiteral("text=ok"));
        QTRY_COMPARE(chatLines().size(), lines + 1);

        // OK: off air, then "close_mic"; the reply ends the visit, quietly on success.
        m_fx->boxes.clear();
        m_fx->onBox = [](DialogMessage*) { return 1; };
        const int closes = m_fx->roomActions(QStringLiteral("closeMic")).size();
        m_fx->backend.takeCalls();
        m_room->close();
        QTRY_COMPARE(m_fx->roomActions(QStringLiteral("closeMic")).size(), closes + 1);
        QVERIFY(m_fx->roomActions(QStringLiteral("closeMic")).last().contains(QStringLiteral("student_uid=10001")));
        QTRY_VERIFY(!m_room->isVisible());
        QCOMPARE(m_fx->boxes, QStringList{QStringLiteral("是否要退出直播间？")});
        QCOMPARE(m_hide->count(), 1);
        QCOMPARE(m_fx->framesOf(QStringLiteral("leave_group")), leaves + 1);
        const QStringList calls = m_fx->backend.takeCalls();
        QVERIFY(calls.contains(QStringLiteral("pusher.stopPush()")));
        QCOMPARE(calls.filter(QStringLiteral("player.stopPlay()")).size(), 2);

        // Closing the closed room asks nothing and reports nothing.
        m_room->close();
        QCOMPARE(m_hide->count(), 1);
    }

    void anotherVisitStartsFresh()
    {
        enter();
        enter(); // the window is reused without a close in between: still one connection per echo signal
        const int lines = chatLines().size();
        m_fx->tutor(QStringLiteral("chat"), QStringLiteral("text=once"));
        QTRY_COMPARE(chatLines().size(), lines + 1);
        QTest::qWait(200);
        QCOMPARE(chatLines().size(), lines + 1);
        m_fx->onBox = [](DialogMessage*) { return 1; };
        m_room->close();
        QTRY_VERIFY(!m_room->isVisible());
    }

    // While the room is leaving (its boxes and its 500 ms wait run nested
    // event loops) frames and replies change nothing and open nothing.
    void nothingIsHandledWhileLeaving()
    {
        const int leaves = m_fx->framesOf(QStringLiteral("leave_group"));
        enter(QString()); // no room information: its reply would be a box
        int asked = 0;
        m_fx->onBox = [this, &asked](DialogMessage* box) {
            if (box->text() == QStringLiteral("辅导房间已关闭")) {
                ++asked;
                m_fx->echo.sendCommand(QStringLiteral("homeworkClose"));
                m_fx->echo.sendCommand(QStringLiteral("agreeMic"), QStringLiteral("10001"));
                m_fx->echo.sendCommand(QStringLiteral("removeMic"));
                m_fx->echo.sendChat(QStringLiteral("20001"), QStringLiteral("王老师"), QStringLiteral("还在吗"));
                QTest::qWait(300);
            }
            return 1;
        };
        const int roomInfos = m_fx->requestCount("/kbtv/get_room_info.php");
        m_fx->echo.sendCommand(QStringLiteral("homeworkClose"));
        QTRY_VERIFY(!m_room->isVisible());
        QCOMPARE(asked, 1);
        QCOMPARE(m_fx->boxes, QStringList{QStringLiteral("辅导房间已关闭")});
        QCOMPARE(m_fx->requestCount("/kbtv/get_room_info.php"), roomInfos);
        QCOMPARE(m_hide->count(), 1);

        // A reply asked for just before the student leaves arrives during the 500 ms wait.
        enter(QString());
        m_fx->boxes.clear();
        m_hide->clear();
        m_fx->http.on("GET", "/kbtv/get_room_info.php", [](const standin::HttpRequest&) {
            standin::HttpResponse late = standin::HttpResponse::json("null");
            late.delayMs = 250;
            return late;
        });
        m_fx->tutor(QStringLiteral("agree"));
        QTRY_COMPARE(m_fx->requestCount("/kbtv/get_room_info.php"), roomInfos + 1);
        m_fx->onBox = [this](DialogMessage* box) {
            // Frames while the leave question is open are still the room's.
            if (box->text() == QStringLiteral("是否要退出直播间？"))
                QTimer::singleShot(100, [this] { m_fx->echo.sendCommand(QStringLiteral("removeMic")); });
            return 1;
        };
        m_room->close();
        QTRY_VERIFY(!m_room->isVisible());
        QTest::qWait(400);
        QCOMPARE(m_fx->boxes, QStringList{QStringLiteral("是否要退出直播间？")});
        QCOMPARE(m_hide->count(), 1);
        QCOMPARE(m_fx->framesOf(QStringLiteral("leave_group")), leaves + 2);
    }
};

QTEST_MAIN(tst_TutorRoom)
#include "tst_tutor_room.moc"
