#pragma once
// Short test videos for the player: one clip in three picture sizes (standard,
// high, super definition), made with ffmpeg and served with Range support.

#include <QString>

namespace standin {

class StandinHttpServer;

struct ClipNames {
    static QString sd() { return QStringLiteral("course_sd.mp4"); }
    static QString hd() { return QStringLiteral("course_hd.mp4"); }
    static QString shd() { return QStringLiteral("course_shd.mp4"); }
};

// URL prefix under which installClipFeed serves the clips.
inline QByteArray clipUrlPrefix() { return QByteArrayLiteral("/clips/"); }

// Makes the three clips (test pattern and a tone, `seconds` long) in clipDir,
// keeping clips that already exist. False when ffmpeg is missing or fails.
bool makeClips(const QString& clipDir, int seconds = 8);

// Serves every file of clipDir below "/clips/".
void installClipFeed(StandinHttpServer& server, const QString& clipDir);

// "http://127.0.0.1:<port>/clips/<name>"
QString clipUrl(const StandinHttpServer& server, const QString& name);

} // namespace standin
