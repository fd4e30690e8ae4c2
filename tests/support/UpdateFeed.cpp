#include "UpdateFeed.h"

#include "StandinHttpServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <memory>

namespace standin {

// Gives an empty string when the file cannot be opened; buildManifest() then writes that as the
// hash.
QString md5Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

QList<UpdateFeedFile> feedFilesFromDir(const QString& dir, const QStringList& skip)
{
    QList<UpdateFeedFile> files;
    const QDir root(dir);
    QDirIterator it(dir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = root.relativeFilePath(path);
        bool skipped = false;
        // A plain text prefix without a leading slash: "log" leaves out "log/a.txt" and
        // "login.dll" alike, while "/log" matches nothing.
        for (const QString& s : skip)
            skipped = skipped || rel.startsWith(s);
        if (!skipped)
            files.append({"/" + rel, path, {}});
    }
    return files;
}

QByteArray buildManifest(const UpdateFeedOptions& options)
{
    if (!options.manifestBody.isEmpty())
        return options.manifestBody;
    QJsonArray data;
    for (const UpdateFeedFile& f : options.files) {
        // Needed even without withMd5, because an empty fkey falls back to it.
        const QString md5 = md5Hex(f.path);
        QJsonObject entry{{"fkey", f.fkey.isEmpty() ? md5 : QString::fromUtf8(f.fkey)}, {"fname", f.fname}};
        if (options.withMd5)
            entry.insert("md5", md5);
        data.append(entry);
    }
    const QJsonObject root{{"Info", QJsonObject{{"appName", options.appName}, {"version", options.version}}},
                           {"data", data}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString updateFeedPath(const StandinHttpServer& server, const UpdateFeedOptions& options)
{
    return QStringLiteral("127.0.0.1:%1").arg(server.port()) + QString::fromUtf8(options.basePath);
}

namespace {
// What one server's feed serves now; installing the feed again replaces it.
struct FeedState {
    UpdateFeedOptions options;
    QHash<QString, QString> byName;
    QHash<QString, int> cuts;
};
// Keyed by address, so an entry must go when its server is destroyed; otherwise a new server at
// the same address would seem to have its route already.
QHash<StandinHttpServer*, std::shared_ptr<FeedState>>& feeds()
{
    static QHash<StandinHttpServer*, std::shared_ptr<FeedState>> map;
    return map;
}
} // namespace

QString installUpdateFeed(StandinHttpServer& server, const UpdateFeedOptions& options)
{
    const QByteArray manifestPath = options.basePath + "/config/updateCfg.json";
    const QByteArray manifest = buildManifest(options);
    // The manifest is captured as bytes: files changed on disk later keep their old hashes here
    // until the feed is installed again.
    server.on("GET", manifestPath, [options, manifest](const HttpRequest&) {
        if (options.manifestNotFound)
            return HttpResponse::notFound();
        return HttpResponse::json(manifest);
    });

    auto state = std::make_shared<FeedState>();
    state->options = options;
    for (const UpdateFeedFile& f : options.files)
        state->byName.insert(f.fname, f.path);
    const bool routed = feeds().contains(&server) && feeds().value(&server)->options.basePath == options.basePath;
    // Assigns into the existing object because the route's handler holds that same pointer. This
    // also empties the cut counts, so closeTimes starts afresh.
    if (routed) {
        *feeds().value(&server) = *state;
    } else {
        feeds().insert(&server, state);
        QObject::connect(&server, &QObject::destroyed, [key = &server] { feeds().remove(key); });
        const QByteArray prefix = options.basePath + "/";
        server.onPrefix("GET", prefix, [state, prefix](const HttpRequest& request) {
            const UpdateFeedOptions& o = state->options;
            // The prefix ends in a slash, which is put back here: "/update/sub/a%20b.dll" becomes
            // "/sub/a b.dll", the form of the fname keys. A name in both stall and notFound
            // stalls, as that is tested first.
            const QString fname = "/" + QUrl::fromPercentEncoding(request.path.mid(prefix.size()));
            if (o.stall.contains(fname)) {
                HttpResponse r;
                r.stall = true;
                return r;
            }
            if (o.notFound.contains(fname) || !state->byName.contains(fname))
                return HttpResponse::notFound();
            HttpResponse r = HttpResponse::file(state->byName.value(fname));
            r.ignoreRange = o.ignoreRange;
            r.rangeAs200 = o.rangeAs200;
            r.cutShortBy = o.cutShortBy;
            // Starts at 0 for a new name. With closeTimes 1 the first answer is cut and raises it
            // to 1, so the second goes out whole.
            int& done = state->cuts[fname];
            if (o.closeAfterBytes >= 0 && (o.closeTimes < 0 || done < o.closeTimes)) {
                r.closeAfterBytes = o.closeAfterBytes;
                ++done;
            }
            return r;
        });
    }
    return QStringLiteral("http://127.0.0.1:%1").arg(server.port()) + QString::fromUtf8(manifestPath);
}

} // namespace standin
