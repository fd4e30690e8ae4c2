#pragma once
// Pieces the GStreamer player and pusher share: the bus hand-over to the
// layer's thread, the classification of element errors, the window a picture
// is drawn into, first-buffer probes, the start of sound that joins late and
// the device lookup.

#include <gst/gst.h>

#include <functional>
#include <string>

#include "LiveAv.h"
#include "LiveEvents.h"

namespace liveav {

// Hands every message of the pipeline's (or a monitor's) bus to `onMessage`,
// called on a streaming thread: it must only queue work. The message is dropped after.
void watchBus(GstElement* pipeline, std::function<void(GstMessage*)> onMessage);
void watchBus(GstBus* bus, std::function<void(GstMessage*)> onMessage);

// Sets the pipeline to NULL (which waits for its streaming threads) and frees it.
void disposePipeline(GstElement*& pipeline);

// The fact an error or warning of a network element stands for.
BusFact classifyNetworkError(GstMessage* message, bool dataSeen);
// True when the message comes from `element` or one of its children.
bool messageFrom(GstMessage* message, GstElement* element);
// The element's factory class contains every word of `words`, e.g. "Decoder/Video".
bool elementIs(GstObject* element, const char* klassWordA, const char* klassWordB);

// Calls `once` the first time a buffer passes the pad (on the streaming thread).
void onFirstBuffer(GstPad* pad, std::function<void()> once);

// Sound that joins a playing pipeline carries the stream's timestamps while
// the clock has run since the connection: what leaves `queue` is played
// `margin` after its first buffer leaves it.
void playOnArrival(GstElement* pipeline, GstElement* queue, GstClockTimeDiff margin);

// A bin "videoflip ! videoconvert ! videoscale ! capsfilter ! ximagesink" that
// draws into a native window at the rectangle's size, aspect ratio kept. A
// picture that arrives at its pace is drawn at once; `paced` draws each on the
// clock instead, for streams that come in bursts (HLS fragments).
struct RenderTarget {
    GstElement* bin = nullptr;
    GstElement* flip = nullptr;
    GstElement* caps = nullptr;
    GstElement* sink = nullptr;

    void build(LiveWindow window, const LiveRect& rect, bool mirror, bool paced = false);
    void resize(const LiveRect& rect);
    GstPad* sinkPadOfSink() const;  // a new reference
};

// The device behind camera `index` of cameraNames(); a new reference or null.
GstDevice* cameraDevice(int index);

// Makes an element or logs why not.
GstElement* makeElement(const char* factory, const char* name = nullptr);

} // namespace liveav
