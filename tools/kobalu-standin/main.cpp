// kobalu-standin: the stand-in service on 127.0.0.1 for running the client
// locally. Demo account: user "demo", password "demo123".
//
//   kobalu-standin [--port 8080] [--app-dir <application folder>]
//                  [--announce-version 1.0.0.2 [--update-files <folder>]]
//                  [--rtmp rtmp://127.0.0.1:<port>/live]
//
// With an RTMP server (--rtmp, or $KOBALU_RTMP_URL as scripts/test.d/rtmp.sh
// exports it) the demo room's tutor and document cameras are pushed there and
// every room's information names them.
// The echo server listens on the next port; GET /standin/invite or
// /standin/answered pushes a demo invitation or answered notice to the clients,
// and GET /standin/tutor/agree, /end, /chat?text=, /picture, /queue and
// /command?name= play the demo tutor in the rooms (DemoFamilies.h).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <memory>

#include "BrowserPages.h"
#include "ClipFeed.h"
#include "DemoService.h"
#include "DemoStreams.h"
#include "StandinEchoServer.h"
#include "StandinHttpServer.h"
#include "TutorDemo.h"
#include "UpdateFeed.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kobalu-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in tutoring service on 127.0.0.1 (demo account demo / demo123)"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("HTTP port (default 8080)."),
                                  QStringLiteral("port"), QStringLiteral("8080"));
    QCommandLineOption appDirOption(QStringLiteral("app-dir"), QStringLiteral("The client's application folder."),
                                    QStringLiteral("dir"), QDir::currentPath());
    parser.addOption(portOption);
    parser.addOption(appDirOption);
    QCommandLineOption announceOption(QStringLiteral("announce-version"),
                                      QStringLiteral("Announce this newer version and serve its update feed below /update."),
                                      QStringLiteral("version"));
    QCommandLineOption updateFilesOption(QStringLiteral("update-files"),
                                         QStringLiteral("Folder whose files the update feed serves (default: the application folder)."),
                                         QStringLiteral("dir"));
    parser.addOption(announceOption);
    parser.addOption(updateFilesOption);
    QCommandLineOption rtmpOption(QStringLiteral("rtmp"),
                                  QStringLiteral("RTMP application address for the demo room's live streams."),
                                  QStringLiteral("url"), qEnvironmentVariable("KOBALU_RTMP_URL"));
    parser.addOption(rtmpOption);
    parser.process(app);

    bool ok = false;
    const int port = parser.value(portOption).toInt(&ok);
    if (!ok || port <= 0 || port > 65535) {
        std::fprintf(stderr, "kobalu-standin: bad port\n");
        return 2;
    }
    const QString appDir = QDir(parser.value(appDirOption)).absolutePath();

    standin::StandinHttpServer server;
    standin::DemoOptions demo;
    demo.updatePath = QStringLiteral("127.0.0.1:%1/update").arg(port);
    demo.echoPort = port + 1;
    if (parser.isSet(announceOption))
        demo.version = parser.value(announceOption);
    demo.streamBase = parser.value(rtmpOption);
    // The echo server beside it: the demo tutor speaks to the rooms through it.
    standin::StandinEchoServer echo;
    demo.echo = &echo;
    standin::installDemoService(server, demo);
    std::unique_ptr<standin::DemoStreams> streams;
    if (!demo.streamBase.isEmpty())
        streams = std::make_unique<standin::DemoStreams>(demo.streamBase);
    // Pages for trying Pagora below /browser/.
    standin::installBrowserPages(server);
    // The log-in redirect, the booking page and the web chat of the tutor tab.
    standin::installTutorDemo(server);
    // Course videos under /clips/, made once with ffmpeg where it is installed.
    const QString clipDir = QDir(QDir::tempPath()).filePath(QStringLiteral("kobalu-standin/clips"));
    if (standin::makeClips(clipDir))
        standin::installClipFeed(server, clipDir);

    // A demo invitation or answered notice is pushed to every connected client
    // on a GET of /standin/invite or /standin/answered.
    server.on("GET", "/standin/invite", [&echo](const standin::HttpRequest&) {
        echo.sendInvitation(QStringLiteral("9001"), QStringLiteral("王明"),
                            QStringLiteral("rtmp://127.0.0.1/live/demo_room.flv@demo"), QStringLiteral("demo_stream"),
                            QStringLiteral("30001"));
        return standin::HttpResponse::json(QByteArray("{\"sent\":") + QByteArray::number(echo.clientCount()) + "}");
    });
    server.on("GET", "/standin/answered", [&echo](const standin::HttpRequest&) {
        echo.sendAnswered(QStringLiteral("9001"), QStringLiteral("王明"), QStringLiteral("三角形内角和是多少？"),
                          QStringLiteral("30001"), QStringLiteral("三角形内角和"));
        return standin::HttpResponse::json(QByteArray("{\"sent\":") + QByteArray::number(echo.clientCount()) + "}");
    });

    if (!server.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "kobalu-standin: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    if (!echo.listen(static_cast<quint16>(port + 1))) {
        std::fprintf(stderr, "kobalu-standin: cannot listen on 127.0.0.1:%d for the echo server\n", port + 1);
        return 1;
    }
    if (parser.isSet(announceOption)) {
        standin::UpdateFeedOptions feed;
        feed.version = parser.value(announceOption);
        const QString filesDir = parser.isSet(updateFilesOption) ? QDir(parser.value(updateFilesOption)).absolutePath() : appDir;
        feed.files = standin::feedFilesFromDir(
            filesDir, {QStringLiteral("LogFile/"), QStringLiteral("config/"), QStringLiteral("config.ini"),
                       QStringLiteral("TempFiles/"), QStringLiteral("dumpFile/")});
        const QString manifest = standin::installUpdateFeed(server, feed);
        std::printf("update %s announced: %d files from %s, manifest %s\n", qPrintable(feed.version),
                    int(feed.files.size()), qPrintable(filesDir), qPrintable(manifest));
    }
    std::printf("kobalu-standin on %s, echo server on %s (application folder %s); demo account: demo / demo123\n",
                qPrintable(server.baseUrl()), qPrintable(echo.url()), qPrintable(appDir));
    if (streams)
        std::printf("demo room streams: %s and %s\n", qPrintable(streams->teacherUrl()),
                    qPrintable(streams->documentUrl()));
    std::fflush(stdout);
    return app.exec();
}
