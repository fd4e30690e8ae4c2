#pragma once
// The update feed of the stand-in service: a file manifest ("updateCfg.json")
// and the files it lists, served below one path with Range support, and with
// switches for the ways a real feed goes wrong (Range ignored, connections cut
// after N bytes, 404, answers that never come).

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace standin {

class StandinHttpServer;

struct UpdateFeedFile {
    QString fname;    // "/sub/name.dll", relative to the installation
    QString path;     // the file on disk that is served
    QByteArray fkey;  // empty: the lower-case hex MD5 of the content
};

struct UpdateFeedOptions {
    QByteArray basePath = "/update";         // manifest at basePath + "/config/updateCfg.json"
    QString appName = QStringLiteral("Kobalu");
    QString version = QStringLiteral("1.0.0.2"); // the announced version ("Info"."version")
    QList<UpdateFeedFile> files;
    bool withMd5 = true;                     // each entry carries "md5" beside "fkey"
    QByteArray manifestBody;                 // when set, served instead of the built manifest
    bool ignoreRange = false;                // always answer 200 with the whole file
    bool rangeAs200 = false;                 // answer a Range with 200 and only the bytes asked for
    qint64 cutShortBy = 0;                   // every answer ends this many bytes before its Content-Length
    qint64 closeAfterBytes = -1;             // cut a file's answer after this many body bytes ...
    int closeTimes = 1;                      // ... this many times per file (-1: every time)
    QSet<QString> notFound;                  // fnames answered with 404
    QSet<QString> stall;                     // fnames never answered
    bool manifestNotFound = false;
};

// The regular files below `dir` as feed files, fnames relative to it; entries
// whose relative path starts with one of `skip` are left out.
QList<UpdateFeedFile> feedFilesFromDir(const QString& dir, const QStringList& skip = {});

QString md5Hex(const QString& path);
QByteArray buildManifest(const UpdateFeedOptions& options);

// Installs the routes and returns the manifest address ("http://127.0.0.1:<port>/update/config/updateCfg.json").
// The server must already listen when the address is to be used.
QString installUpdateFeed(StandinHttpServer& server, const UpdateFeedOptions& options);

// What the service's "update" reply carries as "path" for this feed: "127.0.0.1:<port>/update".
QString updateFeedPath(const StandinHttpServer& server, const UpdateFeedOptions& options);

} // namespace standin
