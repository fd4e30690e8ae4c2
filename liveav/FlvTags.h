#pragma once
// Splits an FLV byte stream (an RTMP or HTTP-FLV source's output) into one
// that carries only its sound or only its picture, so that each goes to a
// demuxer of its own. One demuxer for both gives up on the picture when the
// sound has run for six seconds of stream time without it, and a server that
// starts a new viewer at the next key frame sends the sound first: with a key
// frame every ten seconds half the joins would never get their picture.
//
// Keeps the header, the script tags (metadata) and the tags of the chosen
// kind, whole, in their order; remembers the first sound or picture tag's
// timestamp of the whole stream, where both halves' timelines start. A stream
// that does not begin with an FLV header of a real size is refused: nothing of
// it is kept, and the player fails it as a connection (StreamGuard.h).

#include <gst/base/gstadapter.h>
#include <gst/gst.h>

#include <atomic>
#include <cstdint>

namespace liveav {

class FlvTagFilter {
public:
    enum Kind { Sound = 8, Picture = 9 };  // the FLV tag types

    explicit FlvTagFilter(Kind kind);
    ~FlvTagFilter();
    FlvTagFilter(const FlvTagFilter&) = delete;
    FlvTagFilter& operator=(const FlvTagFilter&) = delete;

    // Takes the next piece of the stream; returns the whole tags of it to
    // keep as a new buffer, or null while there is none (yet).
    GstBuffer* take(GstBuffer* piece);
    // The first sound or picture tag's timestamp, in nanoseconds; -1 before it.
    std::int64_t firstTimestamp() const { return m_first.load(); }
    // The stream is not FLV (or its header claims a size no header has).
    bool refused() const { return m_refused; }

    // Filters what enters `demuxer`, and starts the segments it sends at the
    // stream's first timestamp, as one demuxer for both halves would. The
    // filter lives as long as the demuxer's pads.
    static void install(GstElement* demuxer, Kind kind);

private:
    bool takeHeader(GByteArray* kept);
    bool takeTag(GByteArray* kept);

    const Kind m_kind;
    GstAdapter* m_adapter;
    bool m_headerDone = false;
    bool m_refused = false;
    std::atomic<std::int64_t> m_first{-1};
};

} // namespace liveav
