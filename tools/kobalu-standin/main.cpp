// kobalu-standin: the stand-in service on 127.0.0.1 for running the client
// locally. Demo account: user "demo", password "demo123".
//
//   kobalu-standin [--port 8080] [--app-dir <application folder>]
//                  [--announce-version 1.0.0.2 [--update-files <folder>]]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "BrowserPages.h"
#include "ClipFeed.h"
#include "DemoService.h"
#include "StandinHttpServer.h"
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
    if (parser.isSet(announceOption))
        demo.version = parser.value(announceOption);
    standin::installDemoService(server, demo);
    // Pages for trying Pagora below /browser/.
    standin::installBrowserPages(server);
    // Course videos under /clips/, made once with ffmpeg where it is installed.
    const QString clipDir = QDir(QDir::tempPath()).filePath(QStringLiteral("kobalu-standin/clips"));
    if (standin::makeClips(clipDir))
        standin::installClipFeed(server, clipDir);

    if (!server.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "kobalu-standin: cannot listen on 127.0.0.1:%d\n", port);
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
    std::printf("kobalu-standin on %s (application folder %s); demo account: demo / demo123\n",
                qPrintable(server.baseUrl()), qPrintable(appDir));
    std::fflush(stdout);
    return app.exec();
}
