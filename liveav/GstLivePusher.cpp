/*
 * Runs the camera preview and the RTMP push as two separate pipelines, joined by feed(), which
 * carries frames from the preview's appsink into the push's appsrc. The public calls store
 * settings and build or tear down pipelines under m_lock, while bus messages and timed work go
 * through m_worker. A build and a teardown each raise a generation number, so work queued for an
 * earlier pipeline finds itself outdated and does nothing. Streaming threads take m_feedLock and
 * not m_lock, since a teardown holding m_lock waits for those threads to end. Size, frame rate,
 * mirroring and the chosen microphone are read when a pipeline is built; volume and mute reach a
 * running push at once.
 */
#include "GstLivePusher.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

#include <QDebug>

#include "AudioDevices.h"
#include "LiveBackend.h"
#include "LiveDevices.h"

namespace liveav {

namespace {
constexpr int kTickMs = 200;         // stats poll while pushing
// 1000 / 200 gives 5 ticks to a second; tick() counts them to space its speed reports.
constexpr int kTicksPerSecond = 1000 / kTickMs;
constexpr unsigned kVideoKbps = 700;
constexpr int kAudioBitrate = 64000;
constexpr int kAudioRate = 44100;
constexpr guint64 kSoundLatency = 200 * GST_MSECOND;
// A microphone that delivers less than half the sound of the time passed, over
// this window, or nothing at all for kMicStart, has failed: the push goes on
// without it.
constexpr auto kMicWindow = std::chrono::seconds(2);
constexpr auto kMicStart = std::chrono::seconds(5);
// The newest sound kept for the push while it cannot take any (a stalled
// network); older sound is dropped.
constexpr guint64 kMicBacklog = GST_SECOND;

using SteadyClock = std::chrono::steady_clock;

// The push address's stream part carries the service's push key: an error
// text that names the address says "***" in its place.
QString withoutStreamKey(const char* text, const std::string& url)
{
    // The stream part begins after the last slash before any question mark, so a slash inside the
    // query does not move the cut: an address ending in app/room?k=1 gives room?k=1. Without a
    // question mark the search starts at the end of the address.
    QString out = QString::fromUtf8(text ? text : "");
    const QString address = QString::fromStdString(url);
    const int cut = address.lastIndexOf(QLatin1Char('/'), address.indexOf(QLatin1Char('?')));
    const QString stream = cut < 0 ? QString() : address.mid(cut + 1);
    // An empty address, or one ending in a slash, leaves the text as it was. The full address is
    // replaced first, then the bare stream part, for texts that name the stream alone.
    if (!stream.isEmpty()) {
        out.replace(address, address.left(cut + 1) + QStringLiteral("***"));
        out.replace(stream, QStringLiteral("***"));
    }
    return out;
}

void warnOf(GstMessage* message, const char* who, const std::string& url = std::string())
{
    // The parser hands over copies that must be freed here. Both the message and the debug text
    // can name the address, so both are masked.
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    qWarning("liveav %s: %s (%s)", who, qPrintable(withoutStreamKey(error ? error->message : "?", url)),
             qPrintable(withoutStreamKey(debug, url)));
    g_clear_error(&error);
    g_free(debug);
}

// Tells a camera held by another program from other failures to open it; the error code counts
// only within the resource domain.
bool isBusyError(GstMessage* message)
{
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const bool busy = error && error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_BUSY;
    g_clear_error(&error);
    return busy;
}

// The caller owns the returned caps and must unref them after setting them on an element, which
// keeps its own reference.
GstCaps* frameCaps(int width, int height, int fps)
{
    return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, width, "height",
                               G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, fps, 1, "pixel-aspect-ratio",
                               GST_TYPE_FRACTION, 1, 1, nullptr);
}

// The clock is the system's. By default a push's would be the microphone's, the
// first source that offers one, which runs at the pace its sound comes: the
// picture's timestamps would snap to its chunks, and a microphone that lags
// would hold the picture back with it.
void useSystemClock(GstElement* pipeline)
{
    GstClock* clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(pipeline), clock);
    // The pipeline holds its own reference to the clock; this releases the one obtained above.
    gst_object_unref(clock);
}

std::string displayName(GstDevice* device)
{
    gchar* name = gst_device_get_display_name(device);
    std::string text = name ? name : "";
    g_free(name);
    return text;
}

} // namespace

// The pipeline owns the elements; the bare pointers are good only as long as it lives.
struct GstLivePusher::Preview {
    GstElement* pipeline = nullptr;
    GstElement* camera = nullptr;
    RenderTarget render;
};

// The state of one push, made anew at each build, so after a reconnect the byte counts, the answer
// and the microphone's measure start from nothing. The element pointers are borrowed from the
// pipeline.
struct GstLivePusher::Push {
    GstElement* pipeline = nullptr;
    GstElement* sink = nullptr;
    GstElement* mic = nullptr;
    GstElement* micLevel = nullptr;
    GstElement* videoEncoder = nullptr;
    GstElement* audioEncoder = nullptr;
    bool answered = false;
    bool mediaSent = false;
    // Bytes sent up to the server's first answer; only what goes out beyond this counts as media.
    guint64 bytesAtAnswer = 0;
    guint64 bytesAtSecond = 0;
    SteadyClock::time_point secondStart;
    int ticks = 0;
    // Sound the microphone delivered (nanoseconds; streaming thread), and the
    // window it is measured over, from its first sound on.
    std::atomic<guint64> sound{0};
    bool soundStarted = false;
    guint64 soundAtWindow = 0;
    // Until the first sound this is the time the push was built, so kMicStart runs from there.
    SteadyClock::time_point windowStart = SteadyClock::now();
};

GstLivePusher::GstLivePusher()
{
    ensureGstreamer();
}

GstLivePusher::~GstLivePusher()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Makes queued work outdated before anything it refers to is taken down.
        ++m_previewGeneration;
        ++m_pushGeneration;
        teardownPush();
        teardownPreview();
        if (m_monitor) {
            gst_device_monitor_stop(m_monitor);
            GstBus* bus = gst_device_monitor_get_bus(m_monitor);
            // The handler calls into this object, so it is removed before the monitor's last use
            // here.
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
            gst_object_unref(m_monitor);
        }
    }
    // Done after the lock is released: a task on the worker may be waiting for m_lock, and could
    // not finish while it is held here.
    m_worker.shutdown();
}

void GstLivePusher::setCallback(LivePusherCallback* callback, void* userData)
{
    m_worker.setCallback(callback, userData);
}

// Refreshes the list that the indexes of micDeviceName() and selectMicDevice() refer to, so it
// comes before them.
int GstLivePusher::micDeviceCount()
{
    return m_mics.refresh(microphoneNames());
}

bool GstLivePusher::micDeviceName(int index, char* name)
{
    return m_mics.name(index, name);
}

bool GstLivePusher::selectMicDevice(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_mic = m_mics.at(index);  // empty: the server's default
    // A new choice gives the microphone another chance after a failure. The running push is not
    // rebuilt; the choice counts from the next build.
    m_micBroken = false;
    return m_mics.contains(index);
}

unsigned GstLivePusher::micVolume()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_micVolume;
}

void GstLivePusher::setMicVolume(unsigned volume)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The range is 0 to 65535, where 65535 is full volume; larger values are cut to it.
    m_micVolume = qMin(volume, 65535u);
    applyMicLevel();
}

void GstLivePusher::enableMic(bool enable)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The microphone is heard only if this is on and the capture is started as well; see
    // applyMicLevel().
    m_micEnabled = enable;
    applyMicLevel();
}

void GstLivePusher::setVideoQualityParamPreset(LiveVideoPreset, LiveVideoRatio)
{
    // The one preset: 640x480 (4:3), the size the rooms show.
    std::lock_guard<std::mutex> guard(m_lock);
    m_width = 640;
    m_height = 480;
}

void GstLivePusher::setVideoFPS(int fps)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Kept within 1 to 30, so 0 becomes 1 and 60 becomes 30. It also sets the encoder's key frame
    // distance, and takes effect at the next build.
    m_fps = qBound(1, fps, 30);
}

void GstLivePusher::setRenderYMirror(bool mirror)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_renderMirror = mirror;
}

void GstLivePusher::setOutputYMirror(bool mirror)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_outputMirror = mirror;
}

void GstLivePusher::setRenderMode(LiveRenderMode)
{
}

// Returns whether a preview pipeline was built, not whether the camera delivers: a camera that
// fails to open, and the first frame, are reported later as events.
bool GstLivePusher::startPreview(LiveWindow window, const LiveRect& rect, int cameraIndex)
{
    std::lock_guard<std::mutex> guard(m_lock);
    teardownPreview();
    m_window = window;
    m_rect = rect;
    GstDevice* camera = cameraDevice(cameraIndex);
    // The name is how the monitor's messages are matched to this camera; without a camera it is
    // empty and matches none.
    m_cameraName = camera ? displayName(camera) : std::string();
    m_cameraGone = false;
    // One monitor is made at the first preview and kept until the destructor, so its messages need
    // no generation check and pass with a condition that is true at all times.
    if (!m_monitor) {
        m_monitor = gst_device_monitor_new();
        gst_device_monitor_add_filter(m_monitor, "Video/Source", nullptr);
        GstBus* bus = gst_device_monitor_get_bus(m_monitor);
        watchBus(bus, [this](GstMessage* message) {
            hand(message, [] { return true; }, &GstLivePusher::onMonitorMessage);
        });
        gst_object_unref(bus);
        gst_device_monitor_start(m_monitor);
    }
    buildPreview(camera);
    if (camera)
        gst_object_unref(camera);
    return m_preview != nullptr;
}

void GstLivePusher::buildPreview(GstDevice* camera)
{
    const int generation = ++m_previewGeneration;
    GstElement* source = camera ? gst_device_create_element(camera, nullptr) : nullptr;
    // m_previewGeneration is a plain int, so this condition must be evaluated with m_lock held.
    const auto current = [this, generation] { return generation == m_previewGeneration; };
    // m_preview stays empty here, which makes startPreview() return false and a push built now
    // send black.
    if (!source) {
        postIfCurrent(m_worker, m_lock, current, [this] { emitFact(BusFact::CameraOpenFailed); });
        return;
    }
    auto preview = std::make_unique<Preview>();
    preview->pipeline = gst_pipeline_new("liveav-preview");
    useSystemClock(preview->pipeline);
    preview->camera = source;
    GstElement* convert = makeElement("videoconvert");
    GstElement* scale = makeElement("videoscale");
    GstElement* rate = makeElement("videorate");
    GstElement* caps = makeElement("capsfilter");
    GstElement* tee = makeElement("tee");
    GstElement* frames = makeElement("appsink");
    GstCaps* size = frameCaps(m_width, m_height, m_fps);
    g_object_set(caps, "caps", size, nullptr);
    gst_caps_unref(size);
    g_object_set(tee, "allow-not-linked", TRUE, nullptr);
    // Frames are handed on without waiting for the clock, and when the reader is slow the oldest
    // are dropped rather than the camera held up. With async off, the sink does not make the
    // pipeline's start wait for a first frame.
    g_object_set(frames, "sync", FALSE, "max-buffers", 2u, "drop", TRUE, "async", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = +[](GstAppSink* sink, gpointer data) {
        GstSample* sample = gst_app_sink_pull_sample(sink);
        // No sample comes when the sink is stopping or at the end of the stream.
        if (sample) {
            static_cast<GstLivePusher*>(data)->feed(sample, gst_element_get_base_time(GST_ELEMENT(sink)));
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    };
    // The callbacks are copied, so the local struct may go. They run on a streaming thread with a
    // bare `this`, so the pipeline must be disposed before the object is.
    gst_app_sink_set_callbacks(GST_APP_SINK(frames), &callbacks, this, nullptr);
    GstElement* toFrames = makeElement("queue");
    // Each branch of the tee has a leaky queue, and with it a thread of its own, so a slow window
    // does not hold up the push's frames, nor the other way round.
    g_object_set(toFrames, "leaky", 2, "max-size-buffers", 2u, nullptr);
    gst_bin_add_many(GST_BIN(preview->pipeline), source, convert, scale, rate, caps, tee, toFrames, frames, nullptr);
    gst_element_link_many(source, convert, scale, rate, caps, tee, nullptr);
    gst_element_link_many(tee, toFrames, frames, nullptr);
    if (m_window) {
        preview->render.build(m_window, m_rect, m_renderMirror);
        GstElement* toWindow = makeElement("queue");
        g_object_set(toWindow, "leaky", 2, "max-size-buffers", 2u, nullptr);
        gst_bin_add_many(GST_BIN(preview->pipeline), toWindow, preview->render.bin, nullptr);
        gst_element_link_many(tee, toWindow, preview->render.bin, nullptr);
    }
    GstPad* out = gst_element_get_static_pad(caps, "src");
    // Probes behind the capsfilter, so the event means that a frame was captured and also
    // converted to the wanted format.
    onFirstBuffer(out, [this, current] {
        postIfCurrent(m_worker, m_lock, current, [this] { emitFact(BusFact::CameraFirstFrame); });
    });
    gst_object_unref(out);
    // Watched before the start, so that an error raised while the camera opens is not missed.
    watchBus(preview->pipeline,
             [this, current](GstMessage* message) { hand(message, current, &GstLivePusher::onPreviewMessage); });
    m_preview = std::move(preview);
    gst_element_set_state(m_preview->pipeline, GST_STATE_PLAYING);
}

void GstLivePusher::teardownPreview()
{
    // Raised even when there is no preview, so that a failure report still queued from an earlier
    // build is dropped.
    ++m_previewGeneration;
    if (!m_preview)
        return;
    // Stopping waits for the streaming threads while m_lock is held; a callback on them that took
    // m_lock would never return.
    disposePipeline(m_preview->pipeline);
    m_preview.reset();
}

void GstLivePusher::onPreviewMessage(GstMessage* message)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR || !m_preview)
        return;
    warnOf(message, "preview");
    // Read before the teardown, which also outdates further errors queued from the same pipeline,
    // so one failure gives one event. m_cameraName stays, so an unplugging that shows first as an
    // error is still recognised when the monitor reports the removal.
    const bool busy = isBusyError(message);
    teardownPreview();
    emitFact(busy ? BusFact::CameraInUse : BusFact::CameraOpenFailed);
}

void GstLivePusher::onMonitorMessage(GstMessage* message)
{
    GstDevice* device = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED)
        gst_message_parse_device_removed(message, &device);
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED)
        gst_message_parse_device_added(message, &device);
    if (!device)
        return;
    // A camera plugged in again comes as a new device object, so it is compared by name and not by
    // pointer.
    const bool ours = !m_cameraName.empty() && displayName(device) == m_cameraName;
    // m_cameraGone lets a removal be reported once and a return only after a removal; an added
    // message for a camera that was there all along changes nothing.
    if (ours && GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED && !m_cameraGone) {
        m_cameraGone = true;
        teardownPreview();
        emitFact(BusFact::CameraGone);
    } else if (ours && GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED && m_cameraGone) {
        m_cameraGone = false;
        // A push that was built on the preview's frames keeps its appsrc meanwhile, and feed()
        // goes on filling it from the new pipeline.
        buildPreview(device);
        emitFact(BusFact::CameraBack);
    }
    gst_object_unref(device);
}

void GstLivePusher::hand(GstMessage* message, std::function<bool()> current, void (GstLivePusher::*handler)(GstMessage*))
{
    // The message must outlive the bus callback. The shared pointer holds the reference because a
    // std::function has to be copyable, and it releases the message even if the task is never run.
    std::shared_ptr<GstMessage> held(gst_message_ref(message), gst_message_unref);
    postIfCurrent(m_worker, m_lock, std::move(current), [this, held, handler] { (this->*handler)(held.get()); });
}

// A frame keeps the time it was captured at, on the push's timeline: both
// pipelines run on the system clock, but the preview may have started long
// before this push (a reconnect, a microphone dropped).
void GstLivePusher::feed(GstSample* sample, GstClockTime previewBase)
{
    // Held to the end, so teardownPush() cannot dispose the appsrc while a frame is being pushed
    // into it.
    std::lock_guard<std::mutex> guard(m_feedLock);
    if (!m_feed)
        return;
    // The frame also goes to the window, so its times are changed on a copy.
    GstBuffer* frame = gst_buffer_copy(gst_sample_get_buffer(sample));
    const GstClockTime captured = gst_segment_to_running_time(gst_sample_get_segment(sample), GST_FORMAT_TIME,
                                                              GST_BUFFER_PTS(frame));
    // Adding the preview's base time turns the running time into clock time, and taking off the
    // push's base gives its timeline: captured at 5 s with bases of 100 s and 103 s becomes 2 s.
    // The base is still 0 before the push runs, and a frame older than the push would wrap below
    // zero, so both go unstamped.
    const GstClockTime pushBase = gst_element_get_base_time(m_feed);
    GstClockTime at = GST_CLOCK_TIME_NONE;  // not known yet: the push stamps it when it arrives
    if (GST_CLOCK_TIME_IS_VALID(captured) && pushBase > 0 && captured + previewBase >= pushBase)
        at = captured + previewBase - pushBase;
    GST_BUFFER_PTS(frame) = GST_BUFFER_DTS(frame) = at;
    // The appsrc takes over the reference to the frame, so it is not released here.
    gst_app_src_push_buffer(GST_APP_SRC(m_feed), frame);
}

// Returns true once the pipeline is built; whether the server accepts the push comes later as
// events. Any earlier push, and a reconnect waiting for its delay, is cancelled first.
bool GstLivePusher::startPush(const char* url)
{
    std::lock_guard<std::mutex> guard(m_lock);
    teardownPush();
    m_url.clear();
    m_failures = 0;
    if (streamAddress(url) != StreamAddress::Rtmp) {
        // rtmp2sink would push an address it cannot read to its default server.
        qWarning("liveav push: not an rtmp or rtmps address; nothing was opened");
        // Judged when each event is delivered: a push started meanwhile hears
        // nothing of this one (a room would stop the new push for it).
        const auto current = isCurrentPush(m_pushGeneration);
        emitFact(BusFact::ConnectFailed, {}, current);
        emitFact(BusFact::ReconnectsUsedUp, {}, current);
        return false;
    }
    m_url = url;
    buildPush();
    return true;
}

// Builds from the stored address and settings; used by startPush(), by each reconnect and when the
// microphone is dropped. m_lock must be held and the former push already torn down.
void GstLivePusher::buildPush()
{
    if (m_url.empty())
        return;
    const int generation = ++m_pushGeneration;
    auto push = std::make_unique<Push>();
    push->pipeline = gst_pipeline_new("liveav-push");

    // Video: the preview's frames, or black while there is no camera.
    GstElement* video = nullptr;
    GstCaps* caps = frameCaps(m_width, m_height, m_fps);
    // The choice between the camera's frames and black is made here and holds for the life of this
    // push.
    if (m_preview) {
        video = makeElement("appsrc");
        // do-timestamp gives a time to the frames that feed() leaves without one.
        g_object_set(video, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, "caps", caps,
                     "max-bytes", guint64(4 * m_width * m_height), nullptr);
    } else {
        video = makeElement("videotestsrc");
        g_object_set(video, "is-live", TRUE, "pattern", 2 /* black */, nullptr);
    }
    GstElement* videoCaps = makeElement("capsfilter");
    g_object_set(videoCaps, "caps", caps, nullptr);
    gst_caps_unref(caps);
    GstElement* videoQueue = makeElement("queue");
    g_object_set(videoQueue, "leaky", 2, "max-size-buffers", 5u, nullptr);
    GstElement* flip = makeElement("videoflip");
    // Method 4 is a mirror image left to right, 0 leaves the picture as it is.
    g_object_set(flip, "method", m_outputMirror ? 4 : 0, nullptr);
    push->videoEncoder = makeElement("x264enc");
    // A key frame comes at least once a second, at 15 fps every 15 frames, so a viewer who joins
    // need not wait long. Without B-frames no frame waits for a later one.
    g_object_set(push->videoEncoder, "bitrate", kVideoKbps, "key-int-max", guint(m_fps), "bframes", 0u, nullptr);
    gst_util_set_object_arg(G_OBJECT(push->videoEncoder), "tune", "zerolatency");
    gst_util_set_object_arg(G_OBJECT(push->videoEncoder), "speed-preset", "veryfast");
    GstElement* videoParse = makeElement("h264parse");
    GstElement* mux = makeElement("flvmux");
    // The sound of a moment reaches the muxer later than its picture (a frame
    // of 1024 samples, the sound server's buffering): the muxer waits for it,
    // or it would stamp it with the later picture's time.
    g_object_set(mux, "streamable", TRUE, "latency", kSoundLatency, nullptr);
    push->sink = makeElement("rtmp2sink");
    // Sent as soon as encoded: waiting for the clock only adds delay to a live picture.
    g_object_set(push->sink, "location", m_url.c_str(), "async-connect", TRUE, "sync", FALSE, nullptr);

    push->mic = microphone();
    // The microphone is judged by the sound it delivers, so nothing the push
    // does may hold up its thread: when the network stalls, back-pressure
    // from the sink ends here, as the picture's does in its leaky queue.
    GstElement* micQueue = makeElement("queue");
    // The byte limit is turned off so that the length of the sound, one second, decides what is
    // dropped.
    g_object_set(micQueue, "leaky", 2 /* the oldest */, "max-size-time", kMicBacklog, "max-size-bytes", 0u, nullptr);
    GstElement* audioConvert = makeElement("audioconvert");
    GstElement* audioResample = makeElement("audioresample");
    GstElement* audioCaps = makeElement("capsfilter");
    GstCaps* rate = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, kAudioRate, "channels", G_TYPE_INT, 1,
                                        nullptr);
    g_object_set(audioCaps, "caps", rate, nullptr);
    gst_caps_unref(rate);
    push->micLevel = makeElement("volume");
    push->audioEncoder = makeElement("voaacenc");
    g_object_set(push->audioEncoder, "bitrate", kAudioBitrate, nullptr);
    GstElement* audioParse = makeElement("aacparse");
    GstElement* audioQueue = makeElement("queue");

    gst_bin_add_many(GST_BIN(push->pipeline), video, videoCaps, videoQueue, flip, push->videoEncoder, videoParse, mux,
                     push->sink, push->mic, micQueue, audioConvert, audioResample, audioCaps, push->micLevel,
                     push->audioEncoder, audioParse, audioQueue, nullptr);
    gst_element_link_many(video, videoCaps, videoQueue, flip, push->videoEncoder, videoParse, mux, push->sink,
                          nullptr);
    gst_element_link_many(push->mic, micQueue, audioConvert, audioResample, audioCaps, push->micLevel,
                          push->audioEncoder, audioParse, audioQueue, mux, nullptr);
    watchBus(push->pipeline, [this, generation](GstMessage* message) {
        hand(message, isCurrentPush(generation), &GstLivePusher::onPushMessage);
    });
    useSystemClock(push->pipeline);
    // The probe goes in before the start, so the first sound is counted.
    countSound(push.get());
    m_push = std::move(push);
    // Needs m_push set and must come before the start: the new volume element is at full volume
    // and unmuted until told otherwise.
    applyMicLevel();
    // The appsrc is shown to feed() only once it is linked; from here on frames may arrive from
    // the preview's thread.
    if (m_preview) {
        std::lock_guard<std::mutex> feedGuard(m_feedLock);
        m_feed = video;
    }
    gst_element_set_state(m_push->pipeline, GST_STATE_PLAYING);
    m_worker.postDelayed(kTickMs, [this, generation] { tick(generation); });
}

// What comes of a push (its refusal, its bus messages) is reported only while
// no other push, or stop, has come after it.
std::function<bool()> GstLivePusher::isCurrentPush(int generation)
{
    return [this, generation] { return generation == m_pushGeneration; };
}

// Adds up the length of the microphone's buffers right at its source, ahead of the leaky queue, so
// sound dropped later still counts as delivered. The probe holds a bare Push pointer, which is why
// teardownPush() disposes the pipeline before it frees the Push.
void GstLivePusher::countSound(Push* push)
{
    GstPad* out = gst_element_get_static_pad(push->mic, "src");
    gst_pad_add_probe(out, GST_PAD_PROBE_TYPE_BUFFER, [](GstPad*, GstPadProbeInfo* info, gpointer data) {
        const GstClockTime duration = GST_BUFFER_DURATION(GST_PAD_PROBE_INFO_BUFFER(info));
        if (GST_CLOCK_TIME_IS_VALID(duration))
            static_cast<Push*>(data)->sound += duration;
        return GST_PAD_PROBE_OK;
    }, push, nullptr);
    gst_object_unref(out);
}

// The chosen microphone, or silence without a sound server (or once the microphone failed).
GstElement* GstLivePusher::microphone() const
{
    const bool soundServer = !m_micBroken && platform::AudioDevices::instance().available();
#ifdef KOBALU_TEST_HOOKS
    const std::string standIn = microphoneStandIn();
    if (soundServer && !standIn.empty())
        return gst_parse_bin_from_description(standIn.c_str(), TRUE, nullptr);
#endif
    GstElement* mic = soundServer ? makeElement("pulsesrc") : makeElement("audiotestsrc");
    if (soundServer && !m_mic.empty())
        g_object_set(mic, "device", m_mic.c_str(), nullptr);
    // Live, so the silence comes at the pace of real time, and microphoneLags() finds nothing
    // missing in it.
    if (!soundServer)
        g_object_set(mic, "is-live", TRUE, "wave", 4 /* silence */, nullptr);
    return mic;
}

void GstLivePusher::teardownPush()
{
    // Raised even without a push: this is what cancels a reconnect that failPush() has scheduled.
    ++m_pushGeneration;
    if (!m_push)
        return;
    {
        // Once this lock is taken no frame is on its way in, and later ones find no feed. It is
        // let go before the pipeline is disposed; where both locks are held, m_lock comes first.
        std::lock_guard<std::mutex> feedGuard(m_feedLock);
        m_feed = nullptr;
    }
    disposePipeline(m_push->pipeline);
    m_push.reset();
}

void GstLivePusher::applyMicLevel()
{
    if (!m_push || !m_push->micLevel)
        return;
    // 65535 gives 1.0 and 32768 about 0.5. A muted microphone still runs and the stream keeps its
    // sound track, carrying silence.
    g_object_set(m_push->micLevel, "volume", double(m_micVolume) / 65535.0, "mute",
                 !(m_capturing && m_micEnabled) ? TRUE : FALSE, nullptr);
}

void GstLivePusher::onPushMessage(GstMessage* message)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR || !m_push)
        return;
    warnOf(message, "push", m_url);
    // The element that raised the error decides: a microphone is replaced by silence, while errors
    // of the sink, the encoders or anything else end this push and lead to a reconnect. Those from
    // anything else have no event of their own.
    if (messageFrom(message, m_push->mic)) {
        dropMicrophone();
    } else if (messageFrom(message, m_push->sink)) {
        failPush(eventFor(Role::Pusher, classifyNetworkError(message, m_push->answered)));
    } else if (messageFrom(message, m_push->videoEncoder)) {
        failPush(eventFor(Role::Pusher, BusFact::VideoEncoderError));
    } else if (messageFrom(message, m_push->audioEncoder)) {
        failPush(eventFor(Role::Pusher, BusFact::AudioEncoderError));
    } else {
        failPush(0);
    }
}

// Carries on without the microphone (silence in its place) and says so.
void GstLivePusher::dropMicrophone()
{
    // Set before the rebuild, so that microphone() picks silence. It stays set through reconnects
    // and new pushes until a microphone is selected. The drop does not count as a failed
    // connection, but the Push is replaced, so callers must not touch the old one afterwards.
    m_micBroken = true;
    emitFact(BusFact::MicFailed);
    teardownPush();
    buildPush();
}

// True when the microphone has fallen behind the time and was dropped.
bool GstLivePusher::microphoneLags(Push& push)
{
    const auto now = SteadyClock::now();
    // The first sound opens a fresh window, so the time a device takes to start is not held
    // against it.
    if (!push.soundStarted && push.sound > 0) {
        push.soundStarted = true;
        push.windowStart = now;
        push.soundAtWindow = push.sound;
    }
    if (now - push.windowStart < (push.soundStarted ? kMicWindow : kMicStart))
        return false;
    const guint64 passed = guint64(std::chrono::duration_cast<std::chrono::nanoseconds>(now - push.windowStart).count());
    const guint64 delivered = push.sound - push.soundAtWindow;
    push.windowStart = now;
    push.soundAtWindow = push.sound;
    // Over a window of 2000 ms, 1100 ms of sound is enough and 900 ms is not. With no sound at
    // all, delivered is 0 after the 5 seconds and the microphone is dropped.
    if (delivered >= passed / 2)
        return false;
    qWarning("liveav push: the microphone delivered %llu ms of sound in %llu ms",
             static_cast<unsigned long long>(delivered / GST_MSECOND), static_cast<unsigned long long>(passed / GST_MSECOND));
    dropMicrophone();
    return true;
}

// Reports the cause, if there is one, then ends the push and schedules the next try. With 3
// attempts allowed, failures 1 to 3 each schedule a rebuild and the fourth gives up; an answer
// from the server sets the count back to 0.
void GstLivePusher::failPush(int factEvent)
{
    if (factEvent)
        m_worker.emitEvent({factEvent, {}});
    teardownPush();
    const ReconnectPolicy policy = reconnectPolicy();
    if (++m_failures > policy.attempts) {
        m_url.clear();
        emitFact(BusFact::ReconnectsUsedUp);
        return;
    }
    emitFact(BusFact::Reconnecting);
    // Taken after the teardown raised it, so a start or stop during the delay makes the two differ
    // and the rebuild is skipped.
    const int generation = m_pushGeneration;
    m_worker.postDelayed(policy.delayMs, [this, generation] {
        std::lock_guard<std::mutex> guard(m_lock);
        if (generation == m_pushGeneration && !m_push)
            buildPush();
    });
}

void GstLivePusher::tick(int generation)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Returning without posting again ends this push's chain of ticks; a rebuilt push starts its
    // own.
    if (generation != m_pushGeneration || !m_push)
        return;
    GstStructure* stats = nullptr;
    g_object_get(m_push->sink, "stats", &stats, nullptr);
    guint64 in = 0;
    guint64 out = 0;
    if (stats) {
        gst_structure_get_uint64(stats, "in-bytes-total", &in);
        gst_structure_get_uint64(stats, "out-bytes-total", &out);
        gst_structure_free(stats);
    }
    Push& push = *m_push;
    if (microphoneLags(push))
        return;  // a new push runs, with ticks of its own
    // The first bytes received are taken as the server's answer. The bytes sent so far become the
    // base for MediaSent, which can therefore come no earlier than the next tick.
    if (!push.answered && in > 0) {
        push.answered = true;
        push.bytesAtAnswer = out;
        push.bytesAtSecond = out;
        push.secondStart = SteadyClock::now();
        push.ticks = 0;
        m_failures = 0;
        emitFact(BusFact::ServerAnswered);
    } else if (push.answered && !push.mediaSent && out > push.bytesAtAnswer) {
        push.mediaSent = true;
        emitFact(BusFact::MediaSent);
    }
    // The tick that sees the answer already counts as the first of five, and timers drift, so the
    // speed is worked out from the time really passed.
    if (push.answered && ++push.ticks % kTicksPerSecond == 0) {
        const auto now = SteadyClock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - push.secondStart).count();
        // Bits per millisecond equal kilobits per second: 87500 bytes in 1000 ms give 700.
        const guint64 kbps = ms > 0 ? (out - push.bytesAtSecond) * 8 / guint64(ms) : 0;
        push.bytesAtSecond = out;
        push.secondStart = now;
        emitFact(BusFact::SecondTick, {{"NET_SPEED", std::to_string(kbps)}});
    }
    m_worker.postDelayed(kTickMs, [this, generation] { tick(generation); });
}

void GstLivePusher::startAudioCapture(LiveAudioSource)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only unmutes: the microphone element runs with the push whether or not capture is on, and
    // the flag is kept for a push started later.
    m_capturing = true;
    applyMicLevel();
}

void GstLivePusher::closeSystemVoiceInput()
{
}

void GstLivePusher::stopAudioCapture()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_capturing = false;
    applyMicLevel();
}

void GstLivePusher::stopPreview()
{
    std::lock_guard<std::mutex> guard(m_lock);
    teardownPreview();
    // With no name the monitor, which goes on running, matches no camera and will not bring back a
    // preview that was stopped.
    m_cameraName.clear();
    m_window = 0;
}

void GstLivePusher::stopPush()
{
    std::lock_guard<std::mutex> guard(m_lock);
    teardownPush();
    m_url.clear();
}

void GstLivePusher::emitFact(BusFact fact, std::vector<std::pair<std::string, std::string>> params,
                             std::function<bool()> stillCurrent)
{
    // A fact without an event for the pusher gives 0 and is dropped. stillCurrent travels with the
    // event and is judged at its delivery, not here.
    if (const int id = eventFor(Role::Pusher, fact))
        m_worker.emitEvent({id, std::move(params)}, std::move(stillCurrent));
}

} // namespace liveav
