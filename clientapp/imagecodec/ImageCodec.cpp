/*
 * Re-encodes one image file through OpenCV behind a C entry point, turning OpenCV's exceptions
 * into result codes so that they do not cross the C boundary.
 */
#include "ImageCodec.h"

#include <opencv2/imgcodecs.hpp>

#include <string>
#include <type_traits>
#include <vector>

extern "C" __attribute__((visibility("default"))) int kobalu_reencode(const char* source, const char* target,
                                                                       int type)
{
    cv::Mat image;
    try {
        image = cv::imread(std::string(source), cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
    }
    // imread gives an empty matrix for a file it cannot read, and a caught exception leaves
    // `image` empty too, so one test covers both.
    if (image.empty())
        return KobaluReencodeNotDecoded;

    std::vector<int> params;
    switch (type) {
    case 1: params = {cv::IMWRITE_JPEG_QUALITY, 50}; break;
    case 2: params = {cv::IMWRITE_PNG_COMPRESSION, 3}; break;
    // Type 3 with a decodable source ends here, before the target is touched.
    default: return KobaluReencodeSkipped;
    }
    try {
        return cv::imwrite(std::string(target), image, params) ? KobaluReencodeWritten : KobaluReencodeNotWritten;
    } catch (const cv::Exception&) {
        return KobaluReencodeNotWritten;
    }
}

static_assert(std::is_same<decltype(&kobalu_reencode), KobaluReencodeFunction>::value,
              "the module's entry point and the client's view of it must agree");
