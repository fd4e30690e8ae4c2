#pragma once
// The listen-in room under test: a stand-in service on 127.0.0.1 that the
// client's hosts point at, the client's one echo connection on a stand-in
// echo server, and every message box answered at once, its text kept with
// whether the room was still on screen when it opened. Made once per test
// program; reset() before each test.

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>

#include "ClientTestEnv.h"
#include "DemoService.h"
#include "DemoStreams.h"
#include "RtmpServer.h"
#include "StandinEchoServer.h"
#include "StandinHttpServer.h"
#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "Socket/SslEchoWebSocket.h"
#include "widgets/DialogMessage.h"

class ListenFixture {
public:
    explicit ListenFixture(const standin::DemoOptions& options = standin::DemoOptions())
    {
        if (!server.listen() || !echo.listen())
            qFatal("the stand-in servers do not listen");
        standin::installDemoService(server, options);
        env = std::make_unique<standin::ClientTestEnv>(server.baseUrl());
        SslEchoWebSocket::instance()->open(QUrl(echo.url()));
        // Logged in: the client sends nothing before its socket is up.
        if (!QTest::qWaitFor([this] { return echo.received().join(' ').contains(QLatin1String("\"login\"")); }, 10000))
            qFatal("the client's echo connection did not come");
        DialogMessage::setModalHook([this](DialogMessage* box) {
            boxes << box->text();
            roomShownAtBox << bool(room && room->isVisible());
            if (onBox)
                onBox(box);
            box->done(1);
        });
    }
    ~ListenFixture()
    {
        DialogMessage::setModalHook({});
        SslEchoWebSocket::instance()->closeConnection();
    }

    void reset()
    {
        boxes.clear();
        roomShownAtBox.clear();
        onBox = nullptr;
        room = nullptr;
        server.clearRequests();
        echo.clearReceived();
    }

    // Logs the demo account in, as the listener queue of the demo service wants a session.
    bool logIn()
    {
        Bridge bridge;
        bool done = false;
        bool ok = false;
        QObject::connect(bridge.businessLogicManager(), &BusinessLogicManager::sigLoginVerification,
                         [&](bool success, QString, int) { done = true, ok = success; });
        NetMessage msg = Requests::login(QStringLiteral("demo"), standin::demoCredential(QStringLiteral("demo123")));
        bridge.businessLogicManager()->netRequest(msg);
        return QTest::qWaitFor([&] { return done; }, 10000) && ok;
    }

    // The groups named by the client's echo frames of `type` ("join_group", "leave_group"), in order.
    QStringList groupFrames(const QString& type) const
    {
        QStringList groups;
        for (const QString& frame : echo.received()) {
            const QJsonObject json = QJsonDocument::fromJson(frame.toUtf8()).object();
            if (json.value(QStringLiteral("type")).toString() == type)
                groups << json.value(QStringLiteral("group")).toString();
        }
        return groups;
    }

    // The listener-queue requests ("joinWatchQueue", "logoutWatchQueue") as their bodies.
    QStringList queueRequests(const QString& method) const
    {
        QStringList bodies;
        for (const standin::HttpRequest& request : server.requestsTo("/kbtv/homework_action.php"))
            if (request.formValue(QStringLiteral("method")) == method)
                bodies << QString::fromUtf8(request.body);
        return bodies;
    }

    standin::StandinHttpServer server;
    standin::StandinEchoServer echo;
    std::unique_ptr<standin::ClientTestEnv> env;
    QStringList boxes;
    QList<bool> roomShownAtBox;
    std::function<void(DialogMessage*)> onBox;
    QPointer<QWidget> room; // the room whose visibility the boxes note
};

// The demo service whose rooms name the demo streams, pushed here to the
// private RTMP server at `base`; for the tests on the real stream.
struct LiveDemo {
    explicit LiveDemo(const QString& base) : streams(base), fx(options(base)) {}

    // The demo account logged in and the tutor's camera published.
    bool ready()
    {
        return fx.logIn()
            && QTest::qWaitFor([] { return standin::rtmpPublishing(QStringLiteral("demo_teacher")); }, 20000);
    }

    standin::DemoStreams streams;
    ListenFixture fx;

private:
    static standin::DemoOptions options(const QString& base)
    {
        standin::DemoOptions o;
        o.streamBase = base;
        return o;
    }
};
