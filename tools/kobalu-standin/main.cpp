// kobalu-standin: the stand-in service on 127.0.0.1 for running the client
// locally. Demo account: user "demo", password "demo123".
//
//   kobalu-standin [--port 8080] [--app-dir <application folder>]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "ClipFeed.h"
#include "DemoService.h"
#include "StandinHttpServer.h"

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
    standin::installDemoService(server, demo);
    // Course videos under /clips/, made once with ffmpeg where it is installed.
    const QString clipDir = QDir(QDir::tempPath()).filePath(QStringLiteral("kobalu-standin/clips"));
    if (standin::makeClips(clipDir))
        standin::installClipFeed(server, clipDir);

    if (!server.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "kobalu-standin: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("kobalu-standin on %s (application folder %s); demo account: demo / demo123\n",
                qPrintable(server.baseUrl()), qPrintable(appDir));
    std::fflush(stdout);
    return app.exec();
}
