/*
 * Writes a smaller copy of a picture through a codec module that is loaded at run time, and falls
 * back to the source path whenever that does not work out. compressImage() does the work from the
 * file's name and type, and the background variant runs the same call on a thread while a local
 * event loop turns. Callers therefore get a path back in either case and learn from done which one
 * it is.
 */
#include "Utils/ImageCompressor.h"

#include "imagecodec/ImageCodec.h"

#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QLibrary>
#include <QThread>

namespace {
// The codec module sits next to the running program; resolved once, by
// whichever thread re-encodes first.
KobaluReencodeFunction reencodeFunction()
{
    // The static is initialised once even if several threads arrive together. A failed lookup is
    // remembered as null and not tried again. Destroying the QLibrary object does not unload the
    // module, so the pointer stays valid.
    static const KobaluReencodeFunction function = [] {
        const QString dir = QFileInfo(platform::currentProgramPath()).absolutePath();
        QLibrary module(QDir(dir).filePath(QStringLiteral(KOBALU_IMAGECODEC_MODULE)));
        return reinterpret_cast<KobaluReencodeFunction>(module.resolve(KOBALU_REENCODE_SYMBOL));
    }();
    return function;
}
} // namespace

ImageCompressor& ImageCompressor::instance()
{
    static ImageCompressor compressor;
    return compressor;
}

std::string ImageCompressor::compressImage(const std::string& source, const std::string& outputDir,
                                           bool& done) const
{
    done = false;
    const std::string name = fileName(source, true);
    const KobaluReencodeFunction reencode = reencodeFunction();
    if (!reencode)
        return source;

    // "out" and "photo.jpg" give "out/photo.jpg". An empty outputDir leaves the bare name, which
    // is relative to the working directory.
    std::string target = outputDir;
    if (!target.empty() && target.back() != '/' && target.back() != '\\')
        target += '/';
    target += name;

    const int result = reencode(source.c_str(), target.c_str(), imageType(source));
    if (result == KobaluReencodeNotDecoded || result == KobaluReencodeSkipped)
        return source;
    const bool written = result == KobaluReencodeWritten;
    // imwrite can report success without a file (and fail quietly on a
    // folder we may not write): only a file that is there counts.
    const QFileInfo info(QFile::decodeName(target.c_str()));
    if (!written || !info.isFile() || info.size() == 0)
        return source;
    done = true;
    return target;
}

std::string ImageCompressor::compressImageInBackground(const std::string& source, const std::string& outputDir,
                                                       bool& done) const
{
    std::string result;
    bool workerDone = false;
    // The lambda refers to this function's locals and arguments, so the function must not return
    // before the worker has ended.
    QThread* worker = QThread::create([&] { result = compressImage(source, outputDir, workerDone); });
    QEventLoop loop;
    // Queued to this thread, so a worker that ends before exec() still ends the loop.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    // The finished signal comes shortly before the thread has really ended, and deleting a running
    // QThread aborts the program. Only after wait() are result and workerDone read.
    worker->wait();
    delete worker;
    done = workerDone;
    return result;
}

int ImageCompressor::imageType(const std::string& path) const
{
    const size_t dot = path.find('.');
    if (dot == std::string::npos)
        return 0;
    // The whole remainder is compared: "photo.jpg" leaves "jpg" and gives 1, while "photo.1.jpg"
    // leaves "1.jpg" and gives 0.
    const std::string ext = path.substr(dot + 1);
    if (ext == "jpg" || ext == "jpeg")
        return 1;
    if (ext == "png")
        return 2;
    return 0;
}

std::string ImageCompressor::fileName(const std::string& path, bool withExtension) const
{
    size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        cut = path.rfind('\\');
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (!withExtension) {
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    return name;
}

int ImageCompressor::fileSizeKB(const std::string& path) const
{
    const QFileInfo info(QFile::decodeName(path.c_str()));
    // 2047 bytes give 1, and a readable file below 1024 bytes gives 0 as well.
    return info.isFile() && info.isReadable() ? int(info.size() / 1024) : 0;
}
