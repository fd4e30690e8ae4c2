#pragma once
// The boundary between the client and the OpenCV image codecs. They live in a
// module of their own, loaded on the first re-encoding: OpenCV's long chain
// of libraries would otherwise be loaded, and searched on every symbol
// look-up, by each start of the client, which never needs them before an upload.

extern "C" {

enum KobaluReencodeResult {
    KobaluReencodeNotDecoded = 0,
    KobaluReencodeSkipped = 1,
    KobaluReencodeWritten = 2,
    KobaluReencodeNotWritten = 3,
};

// Decodes `source` as three colour channels and writes it to `target`: type 1
// as JPEG at quality 50, type 2 as PNG at compression level 3; any other type
// is skipped once the source has decoded.
typedef int (*KobaluReencodeFunction)(const char* source, const char* target, int type);
}

#define KOBALU_REENCODE_SYMBOL "kobalu_reencode"
#define KOBALU_IMAGECODEC_MODULE "KobaluImageCodec"
