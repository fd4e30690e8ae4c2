#include "ClipFeed.h"

#include "StandinHttpServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace standin {

namespace {

struct ClipKind {
    QString name;
    QString size;
    int toneHz;
};

// The work goes to the path plus ".part.mp4"; the name keeps the .mp4 ending because ffmpeg picks
// the container from it.
bool makeClip(const QString& ffmpeg, const QString& path, const ClipKind& kind, int seconds)
{
    const QString duration = QString::number(seconds);
    // Key frames every half second so seeks land close to where they aim.
    const QStringList args = {
        QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
        QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("testsrc=size=%1:rate=24:duration=%2").arg(kind.size, duration),
        QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("sine=frequency=%1:duration=%2").arg(kind.toneHz).arg(seconds),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("12"),
        QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k"),
        QStringLiteral("-movflags"), QStringLiteral("+faststart"), QStringLiteral("-shortest"),
        path + QStringLiteral(".part.mp4")};
    QProcess process;
    process.start(ffmpeg, args);
    // Also fails when ffmpeg could not start or runs longer than two minutes; kill ends a run that
    // timed out before its partial file is removed.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        QFile::remove(path + QStringLiteral(".part.mp4"));
        return false;
    }
    // Renamed only when complete, so a half-written clip is never served or kept.
    QFile::remove(path);
    // QFile::rename does not overwrite, so an old file must be gone by now.
    return QFile::rename(path + QStringLiteral(".part.mp4"), path);
}

} // namespace

bool makeClips(const QString& clipDir, int seconds)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty() || !QDir().mkpath(clipDir))
        return false;
    const ClipKind kinds[] = {
        {ClipNames::sd(), QStringLiteral("320x180"), 440},
        {ClipNames::hd(), QStringLiteral("640x360"), 660},
        {ClipNames::shd(), QStringLiteral("1280x720"), 880},
    };
    for (const ClipKind& kind : kinds) {
        const QString path = QDir(clipDir).filePath(kind.name);
        // The size is 0 for a missing file too, so absent and empty clips are both made. A kept
        // clip stays as it is even when `seconds` differs.
        if (QFileInfo(path).size() > 0)
            continue;
        if (!makeClip(ffmpeg, path, kind, seconds))
            return false;
    }
    return true;
}

void installClipFeed(StandinHttpServer& server, const QString& clipDir)
{
    server.serveDirectory(clipUrlPrefix(), clipDir);
}

QString clipUrl(const StandinHttpServer& server, const QString& name)
{
    return server.baseUrl() + QString::fromLatin1(clipUrlPrefix()) + name;
}

} // namespace standin
