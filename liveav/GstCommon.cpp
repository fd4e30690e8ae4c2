/*
 * Turns GStreamer's C callbacks into std::function calls and builds the bin that draws the
 * picture. Each callback is moved to the heap and handed over with a function that deletes it, so
 * GStreamer owns it while the handler or probe is installed. Handlers and probes run on the thread
 * that posts or pushes, so a slow callback holds the stream up. A pipeline is watched with
 * watchBus, and disposePipeline stops it before its callback is taken away.
 */
#include "GstCommon.h"

#include <gio/gio.h>
#include <gst/video/videooverlay.h>

#include <QDebug>
#include <cstdio>
#include <cstring>

#include "LiveDevices.h"

namespace liveav {

namespace {

GstBusSyncReply busHandler(GstBus*, GstMessage* message, gpointer data)
{
    (*static_cast<std::function<void(GstMessage*)>*>(data))(message);
    // Nothing here polls the bus, so messages let through would pile up in its queue.
    return GST_BUS_DROP;
}

void freeHandler(gpointer data)
{
    delete static_cast<std::function<void(GstMessage*)>*>(data);
}

GstPadProbeReturn firstBufferProbe(GstPad*, GstPadProbeInfo*, gpointer data)
{
    (*static_cast<std::function<void()>*>(data))();
    // Ends the probe after one buffer; GStreamer then calls freeProbe, which deletes the callback.
    return GST_PAD_PROBE_REMOVE;
}

void freeProbe(gpointer data)
{
    delete static_cast<std::function<void()>*>(data);
}

// Clearing the lowest bit rounds down to even, as halved colour planes need: 641x481 becomes
// 640x480. Pixels are fixed as square, so videoscale has to keep the picture's shape with borders.
GstCaps* sizeCaps(const LiveRect& rect)
{
    // A zero-sized window still needs a picture; 2x2 is the smallest I420.
    const int width = qMax(2, rect.width() & ~1);
    const int height = qMax(2, rect.height() & ~1);
    return gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, width, "height", G_TYPE_INT, height,
                               "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
}

// The pipeline pointer is borrowed: the pipeline must outlive the probe that carries this.
struct Arrival {
    GstElement* pipeline;
    GstClockTimeDiff margin;
};

// A blocking probe on the queue's output, so that the offset is set by the
// thread that pushes the sound on: the segment that carries it is sent again
// before this buffer. Set from another thread, it may land while the old
// segment is on its way and be taken as sent, and the sound then comes late
// and is never heard.
GstPadProbeReturn onArrival(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    const auto* arrival = static_cast<Arrival*>(data);
    GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    GstClock* clock = gst_element_get_clock(arrival->pipeline);
    GstClockTime at = GST_CLOCK_TIME_NONE;
    if (event) {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        // Stays invalid when the buffer has no timestamp or lies outside the segment.
        at = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)));
        gst_event_unref(event);
    }
    const bool known = clock && GST_CLOCK_TIME_IS_VALID(at);
    if (known) {
        // This is the pipeline's running time. With now at 5200 ms, a margin of 100 ms and the
        // buffer at 300 ms, the offset is 5000 ms and the buffer is due at 5300 ms.
        const GstClockTime now = gst_clock_get_time(clock) - gst_element_get_base_time(arrival->pipeline);
        gst_pad_set_offset(pad, GstClockTimeDiff(now) + arrival->margin - GstClockTimeDiff(at));
    }
    if (clock)
        gst_object_unref(clock);
    // Without a clock, segment or timestamp the buffer passes unshifted and the probe stays to try
    // the next one.
    return known ? GST_PAD_PROBE_REMOVE : GST_PAD_PROBE_PASS;
}

} // namespace

void watchBus(GstElement* pipeline, std::function<void(GstMessage*)> onMessage)
{
    GstBus* bus = gst_element_get_bus(pipeline);
    watchBus(bus, std::move(onMessage));
    gst_object_unref(bus);
}

void watchBus(GstBus* bus, std::function<void(GstMessage*)> onMessage)
{
    gst_bus_set_sync_handler(bus, busHandler, new std::function<void(GstMessage*)>(std::move(onMessage)),
                             freeHandler);
}

void disposePipeline(GstElement*& pipeline)
{
    if (!pipeline)
        return;
    // This comes first because it joins the streaming threads, so none of them is still inside the
    // callback deleted below. Called from one of those threads, it would wait for itself.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    pipeline = nullptr;
}

// Expects an error or a warning. The first matching test wins, and HandshakeFailed is left when
// none matches.
BusFact classifyNetworkError(GstMessage* message, bool dataSeen)
{
    if (dataSeen)
        return BusFact::ConnectionLost;
    GError* error = nullptr;
    gchar* debug = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        gst_message_parse_error(message, &error, &debug);
    else
        gst_message_parse_warning(message, &error, &debug);
    // rtmp2src/rtmp2sink report a refused connection as OPEN_READ/OPEN_WRITE
    // and other socket errors with "domain <quark>, code <n>" in the debug text.
    BusFact fact = BusFact::HandshakeFailed;
    gchar domain[64] = {};
    int code = -1;
    // Both parts must be read: "domain abc, code 7" gives "abc" and 7. The width of 63 leaves room
    // for the closing null.
    const bool socketError = debug && strstr(debug, "domain ")
        && sscanf(strstr(debug, "domain "), "domain %63[^,], code %d", domain, &code) == 2;
    // The NOT_FOUND code is tested last, so a refused connection named in the debug text still
    // counts as ConnectFailed.
    if (error && error->domain == GST_RESOURCE_ERROR
        && (error->code == GST_RESOURCE_ERROR_OPEN_READ || error->code == GST_RESOURCE_ERROR_OPEN_WRITE))
        fact = BusFact::ConnectFailed;
    else if (socketError && g_quark_from_string(domain) == G_RESOLVER_ERROR)
        fact = BusFact::ResolveFailed;
    else if (socketError && g_quark_from_string(domain) == G_IO_ERROR
             && (code == G_IO_ERROR_CONNECTION_REFUSED || code == G_IO_ERROR_HOST_UNREACHABLE
                 || code == G_IO_ERROR_NETWORK_UNREACHABLE || code == G_IO_ERROR_TIMED_OUT
                 || code == G_IO_ERROR_HOST_NOT_FOUND))
        fact = BusFact::ConnectFailed;
    else if (error && error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_NOT_FOUND)
        fact = BusFact::ResolveFailed;
    g_clear_error(&error);
    g_free(debug);
    return fact;
}

bool messageFrom(GstMessage* message, GstElement* element)
{
    if (!element)
        return false;
    // Climbs to the top of the hierarchy, so children at any depth match.
    for (GstObject* o = GST_MESSAGE_SRC(message); o; o = GST_OBJECT_PARENT(o))
        if (o == GST_OBJECT(element))
            return true;
    return false;
}

// Matches substrings: "Codec/Decoder/Video" fits "Decoder" with "Video". A null second word is not
// tested, and a source that is no element, such as a pad, gives false.
bool elementIs(GstObject* element, const char* klassWordA, const char* klassWordB)
{
    if (!GST_IS_ELEMENT(element))
        return false;
    GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(element));
    if (!factory)
        return false;
    const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    return klass && strstr(klass, klassWordA) && (!klassWordB || strstr(klass, klassWordB));
}

void onFirstBuffer(GstPad* pad, std::function<void()> once)
{
    // The callback is deleted with the probe, even if no buffer ever passes.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, firstBufferProbe, new std::function<void()>(std::move(once)),
                      freeProbe);
}

void playOnArrival(GstElement* pipeline, GstElement* queue, GstClockTimeDiff margin)
{
    GstPad* out = gst_element_get_static_pad(queue, "src");
    gst_pad_add_probe(out, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BLOCK), onArrival,
                      new Arrival{pipeline, margin}, [](gpointer data) { delete static_cast<Arrival*>(data); });
    gst_object_unref(out);
}

// The bin owns the elements, so the pointers kept here are valid only as long as it is.
void RenderTarget::build(LiveWindow window, const LiveRect& rect, bool mirror, bool paced)
{
    bin = gst_bin_new(nullptr);
    flip = makeElement("videoflip");
    GstElement* convert = makeElement("videoconvert");
    GstElement* scale = makeElement("videoscale");
    caps = makeElement("capsfilter");
    sink = makeElement("ximagesink");
    g_object_set(flip, "method", mirror ? 4 /* horizontal-flip */ : 0, nullptr);
    // A live picture is paced by its sender; drawing it at once keeps latency
    // low, and such a sink waits for no first picture (it may join the sound late).
    g_object_set(sink, "sync", paced ? TRUE : FALSE, "async", paced ? TRUE : FALSE, "handle-events", FALSE, "qos", FALSE, nullptr);
    // Set before the sink starts, or it would open a window of its own.
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), window);
    gst_bin_add_many(GST_BIN(bin), flip, convert, scale, caps, sink, nullptr);
    gst_element_link_many(flip, convert, scale, caps, sink, nullptr);
    // The ghost pad lets the bin be linked like a single element.
    GstPad* pad = gst_element_get_static_pad(flip, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    resize(rect);
}

void RenderTarget::resize(const LiveRect& rect)
{
    // Nothing is built for an attempt without a window, yet the player may still resize it.
    if (!caps)
        return;
    GstCaps* c = sizeCaps(rect);
    g_object_set(caps, "caps", c, nullptr);
    gst_caps_unref(c);
}

GstPad* RenderTarget::sinkPadOfSink() const
{
    return gst_element_get_static_pad(sink, "sink");
}

GstElement* makeElement(const char* factory, const char* name)
{
    // The new element's reference is floating: the bin it is added to takes it over.
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element)
        qWarning("liveav: GStreamer element %s is missing", factory);
    return element;
}

} // namespace liveav
