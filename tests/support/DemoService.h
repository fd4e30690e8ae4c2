#pragma once
// The demo service: plausible answers to the client's account, session, lock,
// feedback, remote-log and file-transfer requests, and (DemoFamilies.h) to the
// lesson, room, question, course and similar-question requests, with one demo account
// (user "demo", password "demo123"). Used by tools/kobalu-standin and by tests.

#include <QString>

namespace standin {

class StandinEchoServer;
class StandinHttpServer;

struct DemoOptions {
    QString userName = QStringLiteral("demo");
    QString password = QStringLiteral("demo123");
    QString userId = QStringLiteral("10001");
    QString nickName = QStringLiteral("林小雨");
    QString phone = QStringLiteral("13800000000");
    // What "update" announces; the client's own version means "nothing new".
    QString version = QStringLiteral("1.0.0.1");
    QString updatePath = QStringLiteral("127.0.0.1:8080/update");
    QString updateMode = QStringLiteral("0");
    // Where "echo_server" sends the client.
    QString echoScheme = QStringLiteral("ws");
    QString echoHost = QStringLiteral("127.0.0.1");
    int echoPort = 8081;
    // See DemoFamilyOptions::streamBase and DemoFamilyOptions::echo.
    QString streamBase;
    StandinEchoServer* echo = nullptr;
};

// The demo account's login credential: lower-case hex MD5 of the lower-cased password.
QString demoCredential(const QString& password);

void installDemoService(StandinHttpServer& server, const DemoOptions& options = DemoOptions());

} // namespace standin
