#pragma once
// Re-encodes a photo before upload. Stateless; usable from any thread.
// Paths are byte strings in the local 8-bit encoding (Utils::toLocal8BitStdString).

#include <string>

class ImageCompressor {
public:
    static ImageCompressor& instance();

    // Writes the source again into outputDir under its own file name: JPEG at
    // quality 50 or PNG at compression level 3. Returns the written path with
    // done = true; returns the source path with done = false when the source
    // does not decode, is neither JPEG nor PNG, or the new file was not written,
    // and when the codec module (KobaluImageCodec beside the program) is missing.
    std::string compressImage(const std::string& source, const std::string& outputDir, bool& done) const;

    // The same on a worker thread; the calling (GUI) thread keeps processing
    // its events until the worker has finished.
    std::string compressImageInBackground(const std::string& source, const std::string& outputDir,
                                          bool& done) const;

    // 1 JPEG, 2 PNG, 0 other: the text after the first "." of the whole path,
    // exactly "jpg"/"jpeg" or "png" (case-sensitive).
    int imageType(const std::string& path) const;
    // The part after the last "/" (else the last "\"); without the extension
    // it is cut at its last ".".
    std::string fileName(const std::string& path, bool withExtension) const;
    // Length in bytes / 1024, rounded down; 0 when the file cannot be opened.
    int fileSizeKB(const std::string& path) const;

private:
    ImageCompressor() = default;
};
