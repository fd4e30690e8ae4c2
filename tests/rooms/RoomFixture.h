#pragma once
// The rooms under test: the stand-in service with its demo tutor on a stand-in
// echo server, the account logged in and the client's echo connection open, an
// application folder of their own, the scripted live layer (unless the test
// runs the real one against the private RTMP server), and every message box
// answered by a hook that records its text.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStringList>
#include <QUrlQuery>
#include <QtTest>
#include <functional>
#include <memory>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "ClientTestEnv.h"
#include "DemoService.h"
#include "LiveBackend.h"
#include "ScriptedBackend.h"
#include "Socket/SslEchoWebSocket.h"
#include "StandinEchoServer.h"
#include "StandinHttpServer.h"
#include "Utils/Session.h"
#include "widgets/DialogMessage.h"

class RoomFixture {
public:
    explicit RoomFixture(bool scripted = true, const QString& streamBase = QString())
    {
        QVERIFY(echo.listen());
        QVERIFY(http.listen());
        standin::DemoOptions demo;
        demo.echoPort = echo.port();
        demo.echo = &echo;
        demo.streamBase = streamBase;
        standin::installDemoService(http, demo);
        m_roomActions = http.handler("POST", "/kbtv/homework_action.php");
        env = std::make_unique<standin::ClientTestEnv>(http.baseUrl());
        if (scripted)
            liveav::LiveBackend::setInstance(&backend);
        backend.speakers = QStringList{QStringLiteral("sink_a")};
        backend.microphones = QStringList{QStringLiteral("source_a")};
        backend.cameras = QStringList{QStringLiteral("cam_a")};
        DialogMessage::setModalHook([this](DialogMessage* box) {
            boxes.append(box->text());
            const int answer = onBox ? onBox(box) : 1;
            box->done(answer);
        });
    }
    ~RoomFixture()
    {
        DialogMessage::setModalHook({});
        liveav::LiveBackend::setInstance(nullptr);
    }

    // Logs the demo account in and opens the echo connection.
    void logIn()
    {
        Bridge bridge;
        QSignalSpy login(bridge.businessLogicManager(), &BusinessLogicManager::sigLoginVerification);
        NetMessage msg = Requests::login(QStringLiteral("demo"), standin::demoCredential(QStringLiteral("demo123")));
        bridge.businessLogicManager()->netRequest(msg);
        QTRY_COMPARE(login.count(), 1);
        QVERIFY(login.at(0).at(0).toBool());
        currentUserName = QStringLiteral("demo");
        currentUserPwdHash = standin::demoCredential(QStringLiteral("demo123"));
        QCOMPARE(currentUserId, QStringLiteral("10001"));
        SslEchoWebSocket* socket = SslEchoWebSocket::instance();
        QSignalSpy loggedIn(socket, &SslEchoWebSocket::sigLoginSuccess);
        socket->open(QUrl(echo.url()));
        QTRY_VERIFY(loggedIn.count() >= 1);
    }

    // The demo tutor's controls, as a person or an end-to-end test drives them.
    void tutor(const QString& action, const QString& query = QString())
    {
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(
            QUrl(http.baseUrl() + QStringLiteral("/standin/tutor/") + action + (query.isEmpty() ? "" : "?" + query))));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        reply->deleteLater();
    }

    // A room request of the student's own, from outside the room (another of his windows).
    void sendAsStudent(NetMessage msg)
    {
        Bridge bridge;
        const int before = http.requestsTo("/kbtv/homework_action.php").size();
        bridge.businessLogicManager()->netRequest(msg);
        QTRY_VERIFY(http.requestsTo("/kbtv/homework_action.php").size() > before);
        QTest::qWait(100);
    }

    // The service acts on every room request at once, as the demo service
    // does; `change` alters how the answer reaches the client (a delay, a
    // stall, another body) for the requests it is given. None: as the demo.
    void answerRoomActions(std::function<void(const standin::HttpRequest&, standin::HttpResponse&)> change = {})
    {
        standin::Handler demo = m_roomActions;
        http.on("POST", "/kbtv/homework_action.php", [demo, change](const standin::HttpRequest& request) {
            standin::HttpResponse answer = demo(request);
            if (change)
                change(request, answer);
            return answer;
        });
    }

    // The form bodies (decoded) of the room requests with this method word, in order.
    QStringList roomActions(const QString& method) const
    {
        QStringList bodies;
        for (const standin::HttpRequest& request : http.requestsTo("/kbtv/homework_action.php")) {
            const QString body = QUrl::fromPercentEncoding(request.body);
            if (QUrlQuery(body).queryItemValue(QStringLiteral("method")) == method)
                bodies << body;
        }
        return bodies;
    }
    int requestCount(const QByteArray& path) const { return http.requestsTo(path).size(); }

    // The frames the client sent with this type ("join_group", "leave_group").
    int framesOf(const QString& type) const
    {
        return echo.received().filter(QStringLiteral("\"type\":\"%1\"").arg(type)).size();
    }

    standin::StandinHttpServer http;
    standin::StandinEchoServer echo;
    std::unique_ptr<standin::ClientTestEnv> env;
    liveav::ScriptedBackend backend;
    QStringList boxes;
    // Answers a box (1 OK, 0 Cancel); none: OK.
    std::function<int(DialogMessage*)> onBox;

private:
    standin::Handler m_roomActions;
};
