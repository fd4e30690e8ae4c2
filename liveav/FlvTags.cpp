/*
 * Filters an FLV stream in front of a demuxer by means of pad probes. keepTags passes each
 * incoming buffer to take, which gathers bytes in an adapter, takes the header once and then tag
 * after tag until the rest is incomplete. takeTag records the first timestamp in m_first, and
 * startAtFirstTag uses it to move back the segments leaving the demuxer. The probes and the
 * pad-added handler share one filter through reference-counted handles.
 */
#include "FlvTags.h"

#include <cstring>
#include <memory>

#include "StreamGuard.h"

namespace liveav {

namespace {

constexpr gsize kHeaderPrefix = 9;  // "FLV", version, flags, header size
// The header's size comes from the stream; every byte after it would wait for
// the header's end. Real ones are 9 bytes.
constexpr gsize kHeaderMost = 4096;
constexpr gsize kTagHeader = 11;    // type, size, timestamp, stream id
constexpr gsize kTagTrailer = 4;    // the previous tag's size
constexpr int kScriptTag = 18;

using Shared = std::shared_ptr<FlvTagFilter>;

// Each probe or handler owns a Shared of its own on the heap; freeing the last one destroys the
// filter.
void freeShared(gpointer data)
{
    delete static_cast<Shared*>(data);
}

// Whole tags of the filter's kind in place of the piece, or nothing. A stream
// that is not FLV is dropped as it comes, and the player hears of it once.
GstPadProbeReturn keepTags(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    FlvTagFilter& filter = **static_cast<Shared*>(data);
    // Compared with the state after take, this catches the one buffer on which the refusal
    // happens.
    const bool refusedBefore = filter.refused();
    GstBuffer* kept = filter.take(GST_PAD_PROBE_INFO_BUFFER(info));
    if (filter.refused() && !refusedBefore)
        tellRefused(GST_ELEMENT(GST_PAD_PARENT(pad)));
    if (!kept)
        return GST_PAD_PROBE_DROP;
    // The probe swaps the buffer, so it gives up the reference to the old one; the pad goes on
    // with the reference to the new one.
    gst_buffer_unref(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = kept;
    return GST_PAD_PROBE_OK;
}

// A half's segment starts where the whole stream started, not at its own first tag.
GstPadProbeReturn startAtFirstTag(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    const std::int64_t first = (*static_cast<Shared*>(data))->firstTimestamp();
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT || first < 0)
        return GST_PAD_PROBE_OK;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    // The start is only ever moved back. If sound began at 1000 ms and the picture's segment at
    // 4000 ms, the picture's segment becomes 1000 ms and its first frame keeps its 3000 ms
    // distance.
    if (segment->format != GST_FORMAT_TIME || segment->start <= guint64(first))
        return GST_PAD_PROBE_OK;
    GstSegment earlier;
    gst_segment_copy_into(segment, &earlier);
    earlier.start = earlier.time = earlier.position = guint64(first);
    // The parsed segment belongs to the event, so it had to be copied before the event is
    // released.
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_segment(&earlier);
    return GST_PAD_PROBE_OK;
}

void onDemuxerPad(GstElement*, GstPad* pad, gpointer data)
{
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, startAtFirstTag,
                      new Shared(*static_cast<Shared*>(data)), freeShared);
}

} // namespace

FlvTagFilter::FlvTagFilter(Kind kind) : m_kind(kind), m_adapter(gst_adapter_new())
{
}

FlvTagFilter::~FlvTagFilter()
{
    g_object_unref(m_adapter);
}

GstBuffer* FlvTagFilter::take(GstBuffer* piece)
{
    if (m_refused)
        return nullptr;
    // The adapter takes over a reference, so it gets one of its own; the caller keeps the piece.
    gst_adapter_push(m_adapter, gst_buffer_ref(piece));
    GByteArray* kept = g_byte_array_new();
    // A piece may hold several tags or only part of one. Each call consumes one whole unit, or
    // returns false and leaves the rest for the next piece.
    while (m_headerDone ? takeTag(kept) : takeHeader(kept)) {
    }
    if (kept->len == 0) {
        g_byte_array_unref(kept);
        return nullptr;
    }
    // Read before the array is freed; its memory then passes to the new buffer without a copy.
    const guint size = kept->len;
    return gst_buffer_new_wrapped(g_byte_array_free(kept, FALSE), size);
}

bool FlvTagFilter::takeHeader(GByteArray* kept)
{
    if (gst_adapter_available(m_adapter) < kHeaderPrefix)
        return false;
    const guint8* prefix = static_cast<const guint8*>(gst_adapter_map(m_adapter, kHeaderPrefix));
    const bool flv = std::memcmp(prefix, "FLV", 3) == 0;
    const gsize declared = GST_READ_UINT32_BE(prefix + 5);
    gst_adapter_unmap(m_adapter);
    if (!flv || declared < kHeaderPrefix || declared > kHeaderMost) {
        // From here on take returns null for every piece, and the bytes gathered so far are let
        // go.
        m_refused = true;
        gst_adapter_clear(m_adapter);
        return false;
    }
    // The header is followed by a four-byte previous-tag size, so the usual header takes 9 + 4 =
    // 13 bytes.
    const gsize size = declared + kTagTrailer;
    if (gst_adapter_available(m_adapter) < size)
        return false;
    g_byte_array_append(kept, static_cast<const guint8*>(gst_adapter_map(m_adapter, size)), guint(size));
    gst_adapter_unmap(m_adapter);
    gst_adapter_flush(m_adapter, size);
    m_headerDone = true;
    return true;
}

bool FlvTagFilter::takeTag(GByteArray* kept)
{
    if (gst_adapter_available(m_adapter) < kTagHeader)
        return false;
    const guint8* header = static_cast<const guint8*>(gst_adapter_map(m_adapter, kTagHeader));
    const int type = header[0] & 0x1f;
    // A tag with 100 bytes of data takes 11 + 100 + 4 = 115 bytes.
    const gsize size = kTagHeader + GST_READ_UINT24_BE(header + 1) + kTagTrailer;
    // The fourth timestamp byte holds the highest bits: 00 03 E8 followed by 01 means 16777216 +
    // 1000 ms.
    const std::int64_t ms = std::int64_t(GST_READ_UINT24_BE(header + 4)) | (std::int64_t(header[7]) << 24);
    gst_adapter_unmap(m_adapter);
    if (gst_adapter_available(m_adapter) < size)
        return false;
    std::int64_t none = -1;
    // Done before the kind is checked, so the sound filter and the picture filter arrive at the
    // same value. The exchange succeeds only while m_first is still -1, so later tags do not
    // change it.
    if (type == Sound || type == Picture)
        m_first.compare_exchange_strong(none, ms * std::int64_t(GST_MSECOND));
    if (type == m_kind || type == kScriptTag) {
        // The trailer gives the size of this same tag, so it stays correct when neighbouring tags
        // are left out.
        g_byte_array_append(kept, static_cast<const guint8*>(gst_adapter_map(m_adapter, size)), guint(size));
        gst_adapter_unmap(m_adapter);
    }
    // Unwanted tags are consumed as well; otherwise the next call would read the same one again.
    gst_adapter_flush(m_adapter, size);
    return true;
}

// Must run before the first buffer reaches the demuxer, because take expects the stream to begin
// with its header.
void FlvTagFilter::install(GstElement* demuxer, Kind kind)
{
    auto filter = std::make_shared<FlvTagFilter>(kind);
    GstPad* sink = gst_element_get_static_pad(demuxer, "sink");
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BUFFER, keepTags, new Shared(filter), freeShared);
    gst_object_unref(sink);
    // The demuxer's output pads appear only once it has read some of the stream, so their probes
    // are added as each pad arrives.
    g_signal_connect_data(demuxer, "pad-added", G_CALLBACK(onDemuxerPad), new Shared(filter),
                          GClosureNotify(+[](gpointer data, GClosure*) { freeShared(data); }), GConnectFlags(0));
}

} // namespace liveav
