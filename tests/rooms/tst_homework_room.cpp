// The homework-help room against the stand-in service and its demo tutor, on
// the scripted live layer: a voice-only help that never opens the camera, the
// tutor's streams while the student waits, the room logs (the push key never
// in them), the leave request chosen by the student's state, a refused leave
// that keeps the room live, invitations accepted while a leave waits for its
// answer, toasts for the failures that end a visit, the status popup going
// with a move of the room, the captions over the videos, and a chat whose
// web engine cannot start.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "MainWindow/HomeWorkTimeStudio/HomeWorkTimeStudio.h"
#include "EngineSandbox.h"
#include "MainWindow/RoomParts/NetStatusUi.h"
#include "MainWindow/RoomParts/UICamera.h"
#include "MainWindow/RoomParts/UIChat.h"
#include "MainWindow/RoomParts/UISuperChild.h"
#include "MainWindow/RoomParts/UIToolBar.h"
#include "NetWorkLayer/NetWork.h"
#include "Socket/SslEchoWebSocket.h"
#include "RoomFixture.h"
#include "widgets/UIImageViewer.h"
#include "widgets/UIToast.h"
#include "WindowStacking.h"

namespace {

// Runs the steps inside the application's own event loop, as the client runs
// its rooms: only there may a window that closes end the loop. The loop ends
// once per process (its end closes the echo connection).
template <typename Steps>
void inMainLoop(Steps steps)
{
    QTimer::singleShot(0, qApp, [&steps] {
        steps();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
}

// Answers the next file dialog once it shows.
void answerFileDialog(std::function<void(QFileDialog*)> answer)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start(20);
}

} // namespace

class tst_HomeworkRoom : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RoomFixture> m_fx;
    std::unique_ptr<QWidget> m_owner;
    HomeWorkTimeStudio* m_room = nullptr;
    std::unique_ptr<QSignalSpy> m_hide;
    int m_visit = 0;
    const int m_timeoutMs = NetWork::timeoutMs();

    // Accepts an invitation into `room` as the main window does.
    CoachFormat invite(HomeWorkTimeStudio* room, const QString& status = QStringLiteral("1"))
    {
        CoachFormat coach;
        coach.fromId = QStringLiteral("9001");
        coach.fromName = QStringLiteral("王老师");
        coach.stream = QStringLiteral("help_room_%1").arg(++m_visit);
        coach.roomKey = QStringLiteral("H%1").arg(m_visit);
        coach.questionId = QStringLiteral("4001");
        coach.status = status;
        room->setUserInfo(coach, QStringLiteral("作业辅导"));
        room->enterRoom(coach.stream, coach.roomKey, coach.questionId, coach.fromId, coach.fromName, coach.status);
        room->show();
        return coach;
    }
    QString enter(const QString& status = QStringLiteral("1"))
    {
        const int joins = m_fx->roomActions(QStringLiteral("joinMicQueue")).size();
        const QString stream = invite(m_room, status).stream;
        // The student is in no queue of the service at the start of a visit here.
        [&] { QTRY_COMPARE(m_fx->roomActions(QStringLiteral("joinMicQueue")).size(), joins + 1); }();
        return stream;
    }
    QStringList toasts(QWidget* parent) const
    {
        QStringList texts;
        for (UIToast* toast : parent->findChildren<UIToast*>())
            texts << toast->text();
        return texts;
    }
    // The decoded bodies of the remote room logs so far.
    QStringList roomLogs() const
    {
        QStringList logs;
        for (const standin::HttpRequest& request : m_fx->http.requestsTo("/api/log.php"))
            logs << QUrl::fromPercentEncoding(QByteArray(request.body).replace('+', ' '));
        return logs;
    }
    // What the service and the echo server were told about this channel: room
    // requests, room logs and group joins.
    int traces(const QString& channel) const
    {
        int count = m_fx->echo.received().filter(QStringLiteral("\"group\":\"%1\"").arg(channel)).size();
        for (const standin::HttpRequest& request : m_fx->http.requestsTo("/kbtv/homework_action.php"))
            count += request.formValue(QStringLiteral("channel")) == channel;
        return count + roomLogs().filter(QStringLiteral("\"channel\":\"%1\"").arg(channel)).size();
    }
    int hangUps(const QString& channel) const
    {
        return m_fx->roomActions(QStringLiteral("closeMic")).filter(QStringLiteral("channel=%1&").arg(channel)).size();
    }
    QStringList pushesTo(const QString& channel) const
    {
        return m_fx->backend.calls().filter(QStringLiteral("pusher.startPush(")).filter(QStringLiteral("/%1_").arg(channel));
    }
    QString onAir()
    {
        const QString stream = enter();
        m_fx->tutor(QStringLiteral("agree"));
        [&] { QTRY_VERIFY(!pushesTo(stream).isEmpty()); }();
        return stream;
    }
    void closeWithOk()
    {
        m_fx->onBox = [](DialogMessage*) { return 1; };
        m_room->close();
        QTRY_VERIFY(!m_room->isVisible());
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RoomFixture>();
        m_fx->logIn();
        m_owner = std::make_unique<QWidget>();
        m_room = new HomeWorkTimeStudio(m_owner.get());
        m_hide = std::make_unique<QSignalSpy>(m_room, &HomeWorkTimeStudio::sigHideMainWnd);
    }
    void cleanupTestCase()
    {
        m_fx->onBox = {};
        delete m_room;
        m_owner.reset();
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
    // A test that failed midway leaves no visit for the next one to share the echo connection with.
    void cleanup()
    {
        if (QTest::currentTestFailed() && m_room->isVisible())
            closeWithOk();
    }

    void helpKind_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("videoType");
        QTest::addColumn<bool>("camera");
        QTest::newRow("voice only") << "3" << "audio" << false;
        QTest::newRow("video") << "1" << "video" << true;
        QTest::newRow("no status") << "" << "video" << true;
    }
    void helpKind()
    {
        QFETCH(QString, status);
        const QString stream = enter(status);
        const QString join = m_fx->roomActions(QStringLiteral("joinMicQueue")).last();
        QFETCH(QString, videoType);
        QCOMPARE(join, QStringLiteral("method=joinMicQueue&channel=%1&client_type=client&video_type=%2&ask_id=4001")
                           .arg(stream, videoType));
        // Waiting: the tutor's camera and the document camera play already.
        QTRY_COMPARE(m_fx->backend.calls().filter(QStringLiteral("player.startPlay(")).size(), 2);
        QVERIFY(m_fx->backend.calls().filter(QStringLiteral("pusher.startPush(")).isEmpty());

        m_fx->tutor(QStringLiteral("agree"));
        QTRY_VERIFY(!m_fx->backend.calls().filter(QStringLiteral("pusher.startPush(")).isEmpty());
        QFETCH(bool, camera);
        QCOMPARE(!m_fx->backend.calls().filter(QStringLiteral("pusher.startPreview(")).isEmpty(), camera);
        QCOMPARE(m_room->camera()->cameraFlag(), camera);
        QTRY_VERIFY(toasts(m_room).contains(QStringLiteral("连麦成功")));
        QCOMPARE(m_room->state(), 2);

        // On the microphone the leave hangs up.
        const int closes = m_fx->roomActions(QStringLiteral("closeMic")).size();
        closeWithOk();
        QCOMPARE(m_fx->roomActions(QStringLiteral("closeMic")).size(), closes + 1);
        QVERIFY(!m_fx->roomActions(QStringLiteral("closeMic")).last().contains(QStringLiteral("mic_type")));
        QCOMPARE(m_hide->count(), 1);
    }

    void roomLogsKeepThePushKeyOut()
    {
        const QString stream = enter();
        QTRY_VERIFY(!roomLogs().filter(QStringLiteral("join_mic")).isEmpty());
        QVERIFY(roomLogs().filter(QStringLiteral("join_group")).last().contains(stream));
        const int agreed = roomLogs().filter(QStringLiteral("\"state\":\"agree\"")).size();
        m_fx->tutor(QStringLiteral("agree"));
        QTRY_COMPARE(roomLogs().filter(QStringLiteral("\"state\":\"agree\"")).size(), agreed + 1);
        QTRY_VERIFY(!pushesTo(stream).isEmpty());

        // The tutor ends the help: a toast on the owner, the room closes, then "discon" and "end".
        m_fx->tutor(QStringLiteral("end"));
        QTRY_VERIFY(!m_room->isVisible());
        QVERIFY(toasts(m_owner.get()).contains(QStringLiteral("老师已结束辅导")));
        QTRY_VERIFY(!roomLogs().filter(QStringLiteral("\"state\":\"end\"")).isEmpty());
        // The two lines go out as two requests, which may reach the service in either order.
        QTRY_COMPARE(roomLogs().filter(QStringLiteral("\"state\":\"discon\"")).size(), 1);
        const QString end = roomLogs().filter(QStringLiteral("\"state\":\"end\"")).last();
        QVERIFY2(end.contains(QStringLiteral("/live/***")), qPrintable(end));
        QVERIFY(roomLogs().filter(QStringLiteral("txSecret")).isEmpty());
        QVERIFY(!standin::ClientTestEnv::logText().contains(QStringLiteral("txSecret")));
        QVERIFY(m_fx->boxes.isEmpty());
        QCOMPARE(m_hide->count(), 1);
    }

    // Queued, the leave leaves the queue. A refused leave keeps the room as it
    // was: the tutor's streams play on, the group and the echo connections stay,
    // and the next close asks and leaves again.
    void refusedLeaveKeepsTheRoom()
    {
        const QString stream = enter();
        QTRY_COMPARE(m_fx->backend.calls().filter(QStringLiteral("player.startPlay(")).size(), 2);
        // Someone else took the student out of the queue meanwhile.
        m_fx->sendAsStudent(Requests::unregMic(Requests::Room::HomeworkHelp, stream));
        const int unregs = m_fx->roomActions(QStringLiteral("unRegMic")).size();
        const int leaves = m_fx->framesOf(QStringLiteral("leave_group"));
        m_fx->onBox = [](DialogMessage*) { return 1; };
        m_room->close();
        QTRY_COMPARE(m_fx->boxes.size(), 2);
        QCOMPARE(m_fx->boxes, (QStringList{QStringLiteral("是否要退出直播间？"), QStringLiteral("操作失败[unreg_mic]")}));
        QCOMPARE(m_fx->roomActions(QStringLiteral("unRegMic")).size(), unregs + 1);
        QVERIFY(m_room->isVisible() && m_room->isInRoom());
        QCOMPARE(m_fx->framesOf(QStringLiteral("leave_group")), leaves);
        QVERIFY(m_fx->backend.calls().filter(QStringLiteral("stopPlay")).isEmpty());
        QCOMPARE(m_hide->count(), 0);
        // Still the room's: the group's commands are followed.
        const int queues = m_fx->roomActions(QStringLiteral("getMicQueue")).size();
        m_fx->echo.sendCommand(QStringLiteral("joinMicQueue"));
        QTRY_VERIFY(m_fx->roomActions(QStringLiteral("getMicQueue")).size() > queues);

        m_fx->sendAsStudent(Requests::joinMicQueueHomework(stream, QStringLiteral("1"), QStringLiteral("4001")));
        m_fx->boxes.clear();
        m_room->close();
        QTRY_VERIFY(!m_room->isVisible());
        QCOMPARE(m_fx->boxes, QStringList{QStringLiteral("是否要退出直播间？")});
        QCOMPARE(m_fx->roomActions(QStringLiteral("unRegMic")).size(), unregs + 2);
        QCOMPARE(m_fx->framesOf(QStringLiteral("leave_group")), leaves + 1);
        QCOMPARE(m_fx->backend.calls().filter(QStringLiteral("player.stopPlay()")).size(), 2);
        QCOMPARE(m_hide->count(), 1);
    }

    // Another invitation accepted while the student is on air: the running
    // visit ends as a leave would (off air, out of its group, its queue place
    // given up) before the next one joins, in the same window.
    void nextVisitEndsTheRunningOne()
    {
        const QString first = enter();
        m_fx->tutor(QStringLiteral("agree"));
        QTRY_COMPARE(m_room->state(), 2);
        QTRY_VERIFY(!m_fx->backend.calls().filter(QStringLiteral("pusher.startPush(")).isEmpty());
        m_fx->echo.clearReceived();
        m_fx->backend.takeCalls();

        const QString second = enter();
        QVERIFY(m_fx->backend.calls().contains(QStringLiteral("pusher.stopPush()")));
        const QStringList frames = m_fx->echo.received();
        const int left = frames.indexOf(QRegularExpression(QStringLiteral(".*leave_group.*\"%1\".*").arg(first)));
        const int joined = frames.indexOf(QRegularExpression(QStringLiteral(".*join_group.*\"%1\".*").arg(second)));
        QVERIFY2(left >= 0 && left < joined, qPrintable(frames.join('\n')));
        const QStringList hangUps = m_fx->roomActions(QStringLiteral("closeMic"));
        QCOMPARE(hangUps.filter(QStringLiteral("channel=%1&").arg(first)).size(), 1);
        QVERIFY(m_room->isVisible() && m_room->isInRoom());
        QCOMPARE(m_room->channel(), second);
        QCOMPARE(m_hide->count(), 0);

        // The next visit goes on undisturbed by the end of the first.
        m_fx->tutor(QStringLiteral("agree"));
        QTRY_VERIFY(!m_fx->backend.calls().filter(QStringLiteral("pusher.startPush(")).filter(second).isEmpty());
        QTest::qWait(200);
        QVERIFY(m_room->isVisible() && m_room->isInRoom());
        QCOMPARE(m_fx->boxes, QStringList());
        closeWithOk();
        QCOMPARE(m_hide->count(), 1);
    }

    // Invitations accepted while the running visit's leave waits for its
    // answer: the newest replaces the one still waiting, which never joins,
    // queues or publishes; the running visit's place is given up once, and
    // the newest begins from the leave's answer, whatever that answer is.
    void invitationsWhileTheLeaveWaits_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("given up, late") << "late";
        QTest::newRow("session lost") << "unLogin";
        QTest::newRow("timed out") << "stall";
    }
    void invitationsWhileTheLeaveWaits()
    {
        const QString first = onAir();
        QFETCH(QString, answer);
        NetWork::setTimeoutMs(1000);
        m_fx->answerRoomActions([answer](const standin::HttpRequest& request, standin::HttpResponse& reply) {
            if (request.formValue(QStringLiteral("method")) != QLatin1String("closeMic"))
                return;
            reply.delayMs = 700;
            reply.stall = answer == QLatin1String("stall");
            if (answer == QLatin1String("unLogin"))
                reply.body = R"({"message":"unLogin","chinese_message":"请先登录"})";
        });
        m_fx->backend.takeCalls();
        const int joins = m_fx->roomActions(QStringLiteral("joinMicQueue")).size();
        QString third;
        // Accepted while the leave waits: were the room to wait in an event
        // loop of its own, inside that wait.
        QTimer::singleShot(300, this, [&] { third = invite(m_room).stream; });
        const QString second = invite(m_room).stream;
        QTRY_VERIFY(!third.isEmpty());
        QVERIFY(m_fx->backend.calls().contains(QStringLiteral("pusher.stopPush()")));
        QTRY_COMPARE(m_fx->roomActions(QStringLiteral("joinMicQueue")).size(), joins + 1);
        QVERIFY(m_fx->roomActions(QStringLiteral("joinMicQueue")).last().contains(QStringLiteral("channel=%1&").arg(third)));
        QCOMPARE(m_room->channel(), third);
        QVERIFY(m_room->isVisible() && m_room->isInRoom());
        QCOMPARE(hangUps(first), 1);
        QCOMPARE(traces(second), 0);
        QVERIFY(pushesTo(first).isEmpty() && pushesTo(second).isEmpty());
        QCOMPARE(m_fx->boxes, QStringList());
        QCOMPARE(m_hide->count(), 0);

        // The visit that remains goes on undisturbed.
        m_fx->answerRoomActions();
        m_fx->tutor(QStringLiteral("agree"));
        QTRY_VERIFY(!pushesTo(third).isEmpty());
        closeWithOk();
        QCOMPARE(hangUps(third), 1);
        QCOMPARE(traces(second), 0);
        QCOMPARE(m_hide->count(), 1);
    }

    // The student closes the room while the next visit waits for the leave of
    // the one before: the next one is given up before it began.
    void closedWhileTheNextVisitWaits()
    {
        const QString first = onAir();
        m_fx->answerRoomActions([](const standin::HttpRequest& request, standin::HttpResponse& reply) {
            if (request.formValue(QStringLiteral("method")) == QLatin1String("closeMic"))
                reply.delayMs = 600;
        });
        const QString second = invite(m_room).stream;
        QVERIFY(m_room->isInRoom());
        closeWithOk();
        QTest::qWait(800); // the leave's answer comes within this time, and begins nothing
        QVERIFY(!m_room->isVisible() && !m_room->isInRoom());
        QCOMPARE(m_fx->boxes, QStringList{QStringLiteral("是否要退出直播间？")});
        QCOMPARE(hangUps(first), 1);
        QCOMPARE(traces(second), 0);
        QCOMPARE(m_hide->count(), 1);
    }

    // A reply to the visit before that is slower than its leave does nothing
    // in the next visit: the room left is never published to.
    void slowReplyOfTheVisitBefore()
    {
        const QString first = enter();
        m_fx->answerRoomActions([first](const standin::HttpRequest& request, standin::HttpResponse& reply) {
            if (request.formValue(QStringLiteral("method")) == QLatin1String("getMessage")
                && request.formValue(QStringLiteral("channel")) == first)
                reply.delayMs = 800;
        });
        const int asked = m_fx->roomActions(QStringLiteral("getMessage")).size();
        m_fx->tutor(QStringLiteral("agree"));
        QTRY_COMPARE(m_fx->roomActions(QStringLiteral("getMessage")).size(), asked + 1);
        const QString second = enter();
        QTest::qWait(1000); // the first room's push address arrives within this time
        QVERIFY(pushesTo(first).isEmpty());
        QCOMPARE(m_room->channel(), second);
        QVERIFY(m_room->isVisible() && m_room->isInRoom());
        closeWithOk();
    }

    // The room logs of a visit's end tell of that visit, also when the next
    // visit begins before they go out.
    void endLogsTellOfTheirOwnVisit()
    {
        QString second;
        // Ahead of the room's own connection: the next invitation is accepted
        // as soon as the room has handled the tutor's end.
        QMetaObject::Connection next = connect(SslEchoWebSocket::instance(), &SslEchoWebSocket::sigEchoCommand, this,
                                               [&](QString command) {
            if (command == QLatin1String("closeMic"))
                QTimer::singleShot(0, this, [&] { second = invite(m_room).stream; });
        });
        const QString first = onAir();
        const QStringList states{QStringLiteral("discon"), QStringLiteral("end")};
        auto logsOf = [this](const QString& state) {
            return roomLogs().filter(QStringLiteral("\"state\":\"%1\"").arg(state));
        };
        QList<int> before;
        for (const QString& state : states)
            before << logsOf(state).size();
        m_fx->tutor(QStringLiteral("end"));
        QTRY_VERIFY(!second.isEmpty());
        disconnect(next);
        for (int i = 0; i < states.size(); ++i) {
            QTRY_COMPARE(logsOf(states[i]).size(), before[i] + 1);
            const QString log = logsOf(states[i]).last();
            QVERIFY2(log.contains(QStringLiteral("\"groupId\":\"%1\"").arg(first)), qPrintable(log));
        }
        QTRY_VERIFY(m_room->isVisible() && m_room->isInRoom());
        closeWithOk();
    }

    // The captions are windows of their own over the videos. They come only
    // once the room's window is on screen, on every visit: a window manager
    // keeps a window above the room only when it knows the room by then. And
    // whatever raised the room over them, they are on top again once the
    // picture chooser has closed over it, or the room is active again.
    void captionsOverTheVideos()
    {
        auto room = std::make_unique<HomeWorkTimeStudio>(m_owner.get());
        QList<UISuperChild*> captions{room->camera()->teacherCaption(), room->camera()->studentCaption()};
        auto captionsOnTop = [&] {
            return std::all_of(captions.cbegin(), captions.cend(), [&](UISuperChild* caption) {
                return caption->isVisible() && stackedAbove(caption->winId(), room->winId());
            });
        };
        for (int visit = 0; visit < 2; ++visit) {
            const int infos = m_fx->requestCount("/kbtv/get_room_info.php");
            room->setUserInfo(CoachFormat(), QStringLiteral("作业辅导"));
            room->enterRoom(QStringLiteral("caption_room_%1").arg(visit), QStringLiteral("H9"), QStringLiteral("4001"),
                            QStringLiteral("9001"), QStringLiteral("王老师"), QStringLiteral("1"));
            QVERIFY(!captions[0]->isVisible() && !captions[1]->isVisible());
            room->show();
            QVERIFY(QTest::qWaitForWindowExposed(room.get()));
            QTRY_VERIFY(captionsOnTop());
            QCOMPARE(captions[0]->geometry().topLeft(), room->camera()->playerStack()->mapToGlobal(QPoint(0, 0)));
            // Queued (the leave below is then the service's to grant), the tutor's camera on its way.
            QTRY_VERIFY(m_fx->requestCount("/kbtv/get_room_info.php") > infos);

            // Raised by someone else, then the picture chooser over it, cancelled.
            room->raise();
            QTRY_VERIFY(stackedAbove(room->winId(), captions[0]->winId()));
            answerFileDialog([](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
            emit room->chat()->sigImageAction();
            QTRY_VERIFY(captionsOnTop());
            // Raised again, then active again as the window system reports it.
            room->raise();
            QTRY_VERIFY(stackedAbove(room->winId(), captions[0]->winId()));
            QApplication::setActiveWindow(nullptr);
            QApplication::setActiveWindow(room.get());
            QTRY_VERIFY(captionsOnTop());

            // Left: a move in the window's last moments brings back no caption.
            m_fx->onBox = [](DialogMessage*) { return 1; };
            room->close();
            QTRY_VERIFY(!captions[0]->isVisible() && !captions[1]->isVisible());
            room->move(room->pos() + QPoint(10, 10));
            QVERIFY(!captions[0]->isVisible() && !captions[1]->isVisible());
            QTRY_VERIFY(!room->isVisible());
        }
    }

    // The popup stands where the room's toolbar was; the window manager moves
    // the room without telling of a press on its title bar.
    void statusPopupGoesWhenTheRoomMoves()
    {
        enter();
        NetStatusUi* popup = m_room->toolBar()->statusPopup();
        m_room->toolBar()->showStatusPopup(true);
        QTRY_VERIFY(popup->isVisible());
        m_room->move(m_room->pos() + QPoint(60, 40));
        QTRY_VERIFY(!popup->isVisible());
        closeWithOk();
    }

    // This room opens a chat picture at once, unchecked: one that is no
    // picture shows nothing, asks nothing and does not stay on disk.
    void chatDownloadThatIsNoPictureGoes()
    {
        m_fx->http.on("GET", "/chat/page.png",
                      [](const standin::HttpRequest&) { return standin::HttpResponse::text("<html>a page</html>", "text/html"); });
        enter();
        const QString file = m_fx->env->dir() + QStringLiteral("/TempFiles/Images/page.png");
        emit m_room->chat()->sigImageView(m_fx->http.baseUrl() + QStringLiteral("/chat/page.png"));
        QTRY_VERIFY(UIImageViewer::instance()->isVisible());
        QTRY_VERIFY(!UIImageViewer::instance()->view()->isLoading());
        QTRY_VERIFY(!QFile::exists(file));
        QVERIFY(UIImageViewer::instance()->view()->image().isNull());
        QCOMPARE(m_fx->boxes, QStringList());
        UIImageViewer::instance()->hide();
        closeWithOk();
    }

    // The chooser waits for the student while an accepted invitation replaces
    // the visit: the picture chosen then goes to no room.
    void pictureChosenAfterTheVisitWasReplaced()
    {
        enter();
        const QString photo = m_fx->env->dir() + QStringLiteral("/草稿.png");
        QVERIFY(QImage(32, 24, QImage::Format_RGB32).save(photo));
        const int uploads = m_fx->requestCount("/kbtv/ask_image_action.php");
        QString second;
        const auto queued = [&] { return !m_fx->roomActions(QStringLiteral("joinMicQueue")).filter(second).isEmpty(); };
        // The chooser's own event loop runs until the next visit has begun.
        LiveStudio::setPictureChooser([&] {
            second = invite(m_room).stream;
            return QTest::qWaitFor(queued, 5000) ? photo : QString();
        });
        emit m_room->chat()->sigImageAction();
        LiveStudio::setPictureChooser({});
        QVERIFY(queued());
        QTest::qWait(300); // an upload would have reached the service by now
        QCOMPARE(m_fx->requestCount("/kbtv/ask_image_action.php"), uploads);
        closeWithOk();
    }

    // The web engine ends the whole process where its sandbox cannot run, as
    // for the superuser with the sandbox on: the room makes no chat view
    // then, starts nothing of the visit, says so and lets the student go back.
    void chatEngineRefusalEndsTheVisitWithABox()
    {
        std::unique_ptr<HomeWorkTimeStudio> room;
        {
            const standin::EngineSandbox rootWithSandbox(true, true);
            room = std::make_unique<HomeWorkTimeStudio>(m_owner.get());
        }
        QVERIFY(!room->chat()->view());
        QSignalSpy hide(room.get(), &HomeWorkTimeStudio::sigHideMainWnd);
        const int groups = m_fx->framesOf(QStringLiteral("join_group"));
        const int actions = m_fx->requestCount("/kbtv/homework_action.php");
        const int logs = m_fx->requestCount("/api/log.php");
        invite(room.get());
        QTRY_COMPARE(hide.count(), 1);
        QCOMPARE(hide.at(0).at(0).toBool(), false);
        QVERIFY(!room->isVisible());
        QCOMPARE(m_fx->boxes, QStringList{QStringLiteral("聊天窗口无法启动，无法进入直播间！")});
        QVERIFY(standin::ClientTestEnv::logText().contains(QStringLiteral("chat view cannot start")));
        QTest::qWait(300); // nothing of the visit goes out within this time
        QCOMPARE(m_fx->framesOf(QStringLiteral("join_group")), groups);
        QCOMPARE(m_fx->requestCount("/kbtv/homework_action.php"), actions);
        QCOMPARE(m_fx->requestCount("/api/log.php"), logs);
        QVERIFY(m_fx->backend.calls().filter(QStringLiteral("startPlay")).isEmpty());
    }

    void endingFailuresAreToasts()
    {
        m_fx->http.on("POST", "/kbtv/homework_action.php", [](const standin::HttpRequest& request) {
            const bool message = request.formValue(QStringLiteral("method")) == QLatin1String("getMessage");
            return standin::HttpResponse::json(
                message ? QByteArray(R"({"message":"success","data":{"push_address":{"url":"","key":""}}})")
                        : QByteArray(R"({"message":"success","chinese_message":"","data":[]})"));
        });
        enter();
        QTest::qWait(200);
        m_fx->echo.sendCommand(QStringLiteral("agreeMic"), QStringLiteral("10001"));
        QTRY_VERIFY(!m_room->isVisible());
        QVERIFY(toasts(m_owner.get()).contains(QStringLiteral("直播间状态异常，获取推流地址为空!")));
        QVERIFY(m_fx->boxes.isEmpty());
        QCOMPARE(m_hide->count(), 1);
    }

    // Last but one: the application's event loop runs here, and ends. Windows of the
    // room's pictures that close (the chooser cancelled or answered, the
    // preview closed) ask nothing and leave the visit running, while the
    // owner (the main window) is hidden.
    void pictureWindowsAskNothing()
    {
        enter();
        const QString photo = m_fx->env->dir() + QStringLiteral("/板书.png");
        QVERIFY(QImage(32, 24, QImage::Format_RGB32).save(photo));
        const int leaves = m_fx->roomActions(QStringLiteral("unRegMic")).size();
        // A question would be refused, which keeps the room whatever asked it.
        m_fx->onBox = [](DialogMessage*) { return 0; };
        bool previewShown = false;
        inMainLoop([&] {
            answerFileDialog([](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
            emit m_room->chat()->sigImageAction();
            answerFileDialog([](QFileDialog* dialog) {
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            });
            emit m_room->chat()->sigImageAction();
            answerFileDialog([photo](QFileDialog* dialog) {
                // Typed as a student types it.
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(photo);
                QMetaObject::invokeMethod(dialog, "accept");
            });
            emit m_room->chat()->sigImageAction();
            emit m_room->chat()->sigImageView(m_fx->http.baseUrl() + QStringLiteral("/demo/pictures/board_1.png"));
            previewShown = QTest::qWaitFor([] { return UIImageViewer::instance()->isVisible(); }, 5000);
            UIImageViewer::instance()->close();
            QTest::qWait(300);
        });
        QVERIFY(previewShown);
        QCOMPARE(m_fx->boxes, QStringList());
        QVERIFY(m_room->isVisible() && m_room->isInRoom());
        QCOMPARE(m_fx->roomActions(QStringLiteral("unRegMic")).size(), leaves);
        QCOMPARE(m_hide->count(), 0);
    }

    // Last, in the visit of the test before: the client quits while the next
    // visit waits for the leave of the running one; when that leave's answer
    // comes, nothing of the next one begins.
    void quittingWhileTheNextVisitWaits()
    {
        QVERIFY(m_room->isInRoom());
        m_fx->answerRoomActions([](const standin::HttpRequest& request, standin::HttpResponse& reply) {
            if (request.formValue(QStringLiteral("method")) == QLatin1String("unRegMic"))
                reply.delayMs = 500;
        });
        const int leaves = m_fx->roomActions(QStringLiteral("unRegMic")).size();
        QString next;
        inMainLoop([&] { next = invite(m_room).stream; });
        QTest::qWait(800); // the leave's answer comes within this time
        QCOMPARE(m_fx->roomActions(QStringLiteral("unRegMic")).size(), leaves + 1);
        QCOMPARE(traces(next), 0);
    }
};

QTEST_MAIN(tst_HomeworkRoom)
#include "tst_homework_room.moc"
