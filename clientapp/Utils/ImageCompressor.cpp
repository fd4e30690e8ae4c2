#include "Utils/ImageCompressor.h"

#include <QEventLoop>
#include <QThread>

#include <opencv2/imgcodecs.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    cv::Mat image;
    try {
        image = cv::imread(source, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
    }
    if (image.empty())
        return source;

    std::vector<int> params;
    switch (imageType(source)) {
    case 1: params = {cv::IMWRITE_JPEG_QUALITY, 50}; break;
    case 2: params = {cv::IMWRITE_PNG_COMPRESSION, 3}; break;
    default: return source;
    }

    std::string target = outputDir;
    if (!target.empty() && target.back() != '/' && target.back() != '\\')
        target += '/';
    target += name;

    bool written = false;
    try {
        written = cv::imwrite(target, image, params);
    } catch (const cv::Exception&) {
        written = false;
    }
    // imwrite can report success without a file (and fail quietly on a
    // folder we may not write): only a file that is there counts.
    struct stat info {};
    if (!written || ::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return source;
    done = true;
    return target;
}

std::string ImageCompressor::compressImageInBackground(const std::string& source, const std::string& outputDir,
                                                       bool& done) const
{
    std::string result;
    bool workerDone = false;
    QThread* worker = QThread::create([&] { result = compressImage(source, outputDir, workerDone); });
    QEventLoop loop;
    // Queued to this thread, so a worker that ends before exec() still ends the loop.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular ? int(info.st_size / 1024) : 0;
}
