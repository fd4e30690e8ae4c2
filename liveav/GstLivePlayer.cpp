#include "GstLivePlayer.h"

#include <gst/video/videooverlay.h>

#include <QDebug>
#include <algorithm>
#include <chrono>

#include "AudioDevices.h"
#include "FlvTags.h"
#include "LiveBackend.h"
#include "LiveDevices.h"
#include "StreamGuard.h"

namespace liveav {

namespace {

constexpr int kWatchMs = 500;
// A picture that stands still this long while the stream plays is reported;
// a new viewer of a stream with a key frame every two seconds waits up to that.
constexpr std::int64_t kPictureLagMs = 3000;
// Sound is played this long after it arrives, so that the network's jitter
// does not leave the speaker without samples.
constexpr GstClockTimeDiff kSoundMargin = 100 * GST_MSECOND;

std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

GstElement* networkSource(const std::string& url, StreamAddress address)
{
    const guint idleSeconds = guint(reconnectPolicy().idleSeconds);
    GstElement* source = nullptr;
    if (address == StreamAddress::Rtmp) {
        source = makeElement("rtmp2src");
        if (source)
            g_object_set(source, "idle-timeout", idleSeconds, nullptr);
    } else {
        // Not "is-live": a live source would start the clock before the first
        // sound arrives, which then always comes late and is never heard.
        source = makeElement("souphttpsrc");
        if (source)
            g_object_set(source, "timeout", idleSeconds, nullptr);
    }
    if (source)
        g_object_set(source, "location", url.c_str(), nullptr);
    return source;
}

double volumeLevel(unsigned volume)
{
    return double(qMin(volume, 65535u)) / 65535.0;
}

// Links the chain after `pad` and brings it to the pipeline's state.
void addBranch(GstElement* pipeline, GstPad* pad, std::initializer_list<GstElement*> chain)
{
    GstElement* previous = nullptr;
    for (GstElement* element : chain) {
        gst_bin_add(GST_BIN(pipeline), element);
        if (previous)
            gst_element_link(previous, element);
        previous = element;
    }
    GstPad* sinkPad = gst_element_get_static_pad(*chain.begin(), "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
    for (GstElement* element : chain)
        gst_element_sync_state_with_parent(element);
}

// Frame threads hold pictures back; slices keep a live picture current.
void useSliceThreads(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && g_str_has_prefix(GST_OBJECT_NAME(factory), "avdec_")
        && g_object_class_find_property(G_OBJECT_GET_CLASS(element), "thread-type"))
        gst_util_set_object_arg(G_OBJECT(element), "thread-type", "slice");
}

// The element of highest rank of the type that takes `caps`, as decodebin
// would choose it; null when there is none.
GstElement* bestFor(GstCaps* caps, GstElementFactoryListType type)
{
    GList* all = gst_element_factory_list_get_elements(type, GST_RANK_MARGINAL);
    GList* fitting = gst_element_factory_list_filter(all, caps, GST_PAD_SINK, FALSE);
    fitting = g_list_sort(fitting, GCompareFunc(gst_plugin_feature_rank_compare_func));
    GstElement* element = fitting ? gst_element_factory_create(GST_ELEMENT_FACTORY(fitting->data), nullptr) : nullptr;
    gst_plugin_feature_list_free(fitting);
    gst_plugin_feature_list_free(all);
    return element;
}

// What the parser will hand on: its own output narrowed by what the demuxer
// said of the stream (an MP3 parser can give layers 1 to 3; this one is 3).
GstCaps* parsedCaps(GstPad* parserOutput, GstCaps* demuxed)
{
    GstCaps* stream = gst_caps_copy(demuxed);
    for (guint i = 0; i < gst_caps_get_size(stream); ++i)
        gst_structure_remove_fields(gst_caps_get_structure(stream, i), "parsed", "framed", nullptr);
    GstCaps* output = gst_pad_query_caps(parserOutput, nullptr);
    GstCaps* narrowed = gst_caps_intersect(output, stream);
    gst_caps_unref(stream);
    if (gst_caps_is_empty(narrowed)) {
        gst_caps_unref(narrowed);
        return output;
    }
    gst_caps_unref(output);
    return narrowed;
}

// A sink that takes what nobody shows at once, holding back nothing.
GstElement* dropSink()
{
    GstElement* sink = makeElement("fakesink");
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    return sink;
}

GstCaps* padCaps(GstPad* pad)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    return caps ? caps : gst_pad_query_caps(pad, nullptr);
}

// An HLS demuxer starts its segment where the playlist places the fragment,
// which may lie more than a second before the fragment's first frame: the
// clock would run that long before the first frame's time came, and the first
// picture would stand meanwhile. So the first buffer of either half fixes
// where the stream's running time starts, and both halves are moved by it.
// Set by the thread that pushes the buffer on, so that the segment carrying
// the offset is sent again before it.
GstPadProbeReturn startAtFirstBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    auto* start = static_cast<std::atomic<GstClockTimeDiff>*>(data);
    GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    if (!event)
        return GST_PAD_PROBE_PASS;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    const GstClockTime at =
        gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)));
    gst_event_unref(event);
    if (!GST_CLOCK_TIME_IS_VALID(at))
        return GST_PAD_PROBE_PASS;
    GstClockTimeDiff first = GST_CLOCK_STIME_NONE;
    if (start->compare_exchange_strong(first, GstClockTimeDiff(at)))
        first = GstClockTimeDiff(at);
    gst_pad_set_offset(pad, -first);
    return GST_PAD_PROBE_REMOVE;
}

void startWithTheStream(GstElement* queue, std::atomic<GstClockTimeDiff>* start)
{
    GstPad* out = gst_element_get_static_pad(queue, "src");
    gst_pad_add_probe(out, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BLOCK), startAtFirstBuffer,
                      start, nullptr);
    gst_object_unref(out);
}

} // namespace

struct GstLivePlayer::Attempt {
    GstElement* pipeline = nullptr;
    GstElement* source = nullptr;
    RenderTarget render;
    GstElement* volume = nullptr;  // made at once, linked when the sound appears
    StreamAddress address = StreamAddress::Refused;
    std::atomic<bool> videoLinked{false};
    std::atomic<bool> audioLinked{false};
    std::atomic<bool> streamFound{false};
    std::atomic<bool> dataSeen{false};
    // Steady milliseconds: when a stream was found, when the last picture was drawn.
    std::atomic<std::int64_t> foundAt{0};
    std::atomic<std::int64_t> pictureAt{0};
    // HLS: the running time of the stream's first buffer, where both halves start.
    std::atomic<GstClockTimeDiff> streamStart{GST_CLOCK_STIME_NONE};
    bool buffering = false;
    bool lagReported = false;
    int generation = 0;
    GstLivePlayer* owner = nullptr;
    // Fixed when the attempt starts; read by streaming threads.
    std::string speaker;
    bool hasSoundServer = false;
    bool hasWindow = false;
    double volumeLevel = 1.0;
};

GstLivePlayer::GstLivePlayer()
{
    ensureGstreamer();
    fetchOnlyWebInsideStreams();
}

GstLivePlayer::~GstLivePlayer()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_generation;
        teardown();
    }
    m_worker.shutdown();
}

void GstLivePlayer::setCallback(LivePlayerCallback* callback, void* userData)
{
    m_worker.setCallback(callback, userData);
}

int GstLivePlayer::speakerDeviceCount()
{
    return m_speakers.refresh(speakerNames());
}

bool GstLivePlayer::speakerDeviceName(int index, char* name)
{
    return m_speakers.name(index, name);
}

bool GstLivePlayer::selectSpeakerDevice(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_speaker = m_speakers.at(index);  // empty: the server's default
    return m_speakers.contains(index);
}

unsigned GstLivePlayer::speakerVolume()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_volume;
}

void GstLivePlayer::setSpeakerVolume(unsigned volume)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_volume = qMin(volume, 65535u);
    if (m_attempt && m_attempt->volume)
        g_object_set(m_attempt->volume, "volume", volumeLevel(m_volume), nullptr);
}

void GstLivePlayer::setRenderYMirror(bool mirror)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_mirror = mirror;
}

void GstLivePlayer::setRenderMode(LiveRenderMode)
{
    // One mode: the picture fills the rectangle with its aspect ratio kept.
}

void GstLivePlayer::setRenderFrame(LiveWindow window, const LiveRect& rect)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const bool newWindow = window != m_window;
    m_window = window;
    m_rect = rect;
    if (!m_attempt)
        return;
    if (newWindow) {
        // The picture moves to another window: start drawing there afresh.
        teardown();
        connectAttempt();
        return;
    }
    m_attempt->render.resize(rect);
}

bool GstLivePlayer::startPlay(const char* url, LivePlayType)
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_generation;
    teardown();
    m_url.clear();
    m_failures = 0;
    if (streamAddress(url) == StreamAddress::Refused) {
        refuse();
        return false;
    }
    m_url = url;
    connectAttempt();
    return true;
}

void GstLivePlayer::stopPlay()
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_generation;
    teardown();
    m_url.clear();
}

void GstLivePlayer::closeRenderFrame()
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_generation;
    teardown();
    m_window = 0;
}

void GstLivePlayer::post(int generation, std::function<void()> task)
{
    postIfCurrent(m_worker, m_lock, [this, generation] { return generation == m_generation; }, std::move(task));
}

void GstLivePlayer::emitFact(BusFact fact)
{
    if (const int id = eventFor(Role::Player, fact))
        m_worker.emitEvent({id, {}});
}

void GstLivePlayer::refuse()
{
    // The address may carry a key: it is not written down.
    qWarning("liveav player: not an rtmp, rtmps, http or https address; nothing was opened");
    post(m_generation, [this] {
        emitFact(BusFact::ConnectFailed);
        emitFact(BusFact::ReconnectsUsedUp);
    });
}

void GstLivePlayer::connectAttempt()
{
    if (m_url.empty())
        return;
    ++m_generation;  // messages of earlier attempts are stale from here on
    const int generation = m_generation;
    auto attempt = std::make_shared<Attempt>();
    attempt->generation = generation;
    attempt->owner = this;
    attempt->address = streamAddress(m_url.c_str());
    attempt->speaker = m_speaker;
    attempt->hasSoundServer = platform::AudioDevices::instance().available();
    attempt->hasWindow = m_window != 0;
    attempt->volumeLevel = volumeLevel(m_volume);
    attempt->source = networkSource(m_url, attempt->address);
    if (!attempt->source) {
        post(generation, [this] { fail(eventFor(Role::Player, BusFact::HandshakeFailed)); });
        return;
    }
    attempt->pipeline = gst_pipeline_new("liveav-player");
    if (attempt->hasWindow)
        attempt->render.build(m_window, m_rect, m_mirror, attempt->address == StreamAddress::Hls);
    attempt->volume = GST_ELEMENT(gst_object_ref_sink(makeElement("volume")));
    g_object_set(attempt->volume, "volume", attempt->volumeLevel, nullptr);
    gst_bin_add(GST_BIN(attempt->pipeline), attempt->source);
    if (attempt->address == StreamAddress::Hls)
        decodeWhole(attempt.get());
    else
        demuxHalves(attempt.get());

    GstPad* sourcePad = gst_element_get_static_pad(attempt->source, "src");
    Attempt* raw = attempt.get();
    onFirstBuffer(sourcePad, [this, raw, generation] {
        raw->dataSeen = true;
        post(generation, [this] { emitFact(BusFact::SourceFirstData); });
    });
    gst_object_unref(sourcePad);
    watchBus(attempt->pipeline, [this, generation](GstMessage* message) {
        std::shared_ptr<GstMessage> held(gst_message_ref(message), gst_message_unref);
        post(generation, [this, held] { onMessage(held.get()); });
    });
    m_attempt = attempt;
    gst_element_set_state(attempt->pipeline, GST_STATE_PLAYING);
    watch(generation);
}

void GstLivePlayer::decodeWhole(Attempt* attempt)
{
    GstElement* decode = makeElement("decodebin");
    gst_bin_add(GST_BIN(attempt->pipeline), decode);
    gst_element_link(attempt->source, decode);
    g_signal_connect(decode, "element-added",
                     G_CALLBACK(+[](GstBin*, GstElement* element, gpointer) { useSliceThreads(element); }), nullptr);
    g_signal_connect(decode, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer data) {
                         auto* a = static_cast<Attempt*>(data);
                         GstCaps* caps = padCaps(pad);
                         const gchar* kind = gst_structure_get_name(gst_caps_get_structure(caps, 0));
                         const bool video = g_str_has_prefix(kind, "video/");
                         const bool audio = g_str_has_prefix(kind, "audio/");
                         gst_caps_unref(caps);
                         if (video || audio)
                             a->owner->onDecodedPad(a, pad, video);
                     }),
                     attempt);
}

void GstLivePlayer::demuxHalves(Attempt* attempt)
{
    GstElement* tee = makeElement("tee");
    gst_bin_add(GST_BIN(attempt->pipeline), tee);
    gst_element_link(attempt->source, tee);
    for (const FlvTagFilter::Kind kind : {FlvTagFilter::Sound, FlvTagFilter::Picture}) {
        GstElement* demuxer = makeElement("flvdemux");
        gst_bin_add(GST_BIN(attempt->pipeline), demuxer);
        gst_element_link(tee, demuxer);
        FlvTagFilter::install(demuxer, kind);
        g_signal_connect(demuxer, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer data) {
                             auto* a = static_cast<Attempt*>(data);
                             a->owner->onDemuxedPad(a, pad);
                         }),
                         attempt);
    }
    // The end of a live stream is a lost connection; the demuxers' own
    // complaints about it come after this.
    GstPad* out = gst_element_get_static_pad(attempt->source, "src");
    gst_pad_add_probe(out, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, [](GstPad*, GstPadProbeInfo* info, gpointer data) {
        auto* a = static_cast<Attempt*>(data);
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
            GstLivePlayer* owner = a->owner;
            owner->post(a->generation, [owner] {
                if (owner->m_attempt)
                    owner->fail(eventFor(Role::Player, BusFact::ConnectionLost));
            });
        }
        return GST_PAD_PROBE_OK;
    }, attempt, nullptr);
    gst_object_unref(out);
}

// queue ! parser ! decoder for one half, linked on as the sound or the picture.
void GstLivePlayer::onDemuxedPad(Attempt* attempt, GstPad* pad)
{
    const bool video = g_str_has_prefix(GST_PAD_NAME(pad), "video");
    GstCaps* caps = padCaps(pad);
    GstElement* queue = makeElement("queue");
    GstElement* parser = bestFor(caps, GST_ELEMENT_FACTORY_TYPE_PARSER);
    gst_bin_add(GST_BIN(attempt->pipeline), queue);
    GstElement* last = queue;
    if (parser) {
        gst_bin_add(GST_BIN(attempt->pipeline), parser);
        gst_element_link(queue, parser);
        last = parser;
    }
    GstPad* parsed = gst_element_get_static_pad(last, "src");
    GstPad* in = gst_element_get_static_pad(queue, "sink");
    gst_pad_link(pad, in);
    gst_object_unref(in);
    GstCaps* decodable = parser ? parsedCaps(parsed, caps) : gst_caps_ref(caps);
    gst_object_unref(parsed);
    GstElement* decoder = bestFor(decodable, GST_ELEMENT_FACTORY_TYPE_DECODER);
    gst_caps_unref(decodable);
    gst_caps_unref(caps);
    if (decoder) {
        useSliceThreads(decoder);
        gst_bin_add(GST_BIN(attempt->pipeline), decoder);
        gst_element_link(last, decoder);
        GstPad* decoded = gst_element_get_static_pad(decoder, "src");
        onDecodedPad(attempt, decoded, video);
        gst_object_unref(decoded);
        gst_element_sync_state_with_parent(decoder);
    } else {
        // The other half still plays.
        qWarning("liveav player: no decoder for the stream's %s", video ? "picture" : "sound");
        GstElement* drop = dropSink();
        gst_bin_add(GST_BIN(attempt->pipeline), drop);
        gst_element_link(last, drop);
        gst_element_sync_state_with_parent(drop);
    }
    if (parser)
        gst_element_sync_state_with_parent(parser);
    gst_element_sync_state_with_parent(queue);
}

void GstLivePlayer::onDecodedPad(Attempt* attempt, GstPad* pad, bool video)
{
    if (video && !attempt->videoLinked.exchange(true))
        linkPicture(attempt, pad);
    else if (!video && !attempt->audioLinked.exchange(true))
        linkSound(attempt, pad);
    else
        return;
    // Only a stream ends the count of failed tries: a server may take the
    // player of a stream nobody publishes, send its header and then nothing.
    if (!attempt->streamFound.exchange(true)) {
        attempt->foundAt = steadyMs();
        post(attempt->generation, [this] {
            m_failures = 0;
            emitFact(BusFact::StreamFound);
        });
    }
}

void GstLivePlayer::linkPicture(Attempt* attempt, GstPad* pad)
{
    GstElement* queue = makeElement("queue");
    g_object_set(queue, "max-size-buffers", 3u, "max-size-time", guint64(0), "max-size-bytes", 0u, nullptr);
    GstElement* sink = attempt->hasWindow ? attempt->render.bin : dropSink();
    if (attempt->address == StreamAddress::Hls)
        startWithTheStream(queue, &attempt->streamStart);
    addBranch(attempt->pipeline, pad, {queue, sink});
    GstPad* drawn = attempt->hasWindow ? attempt->render.sinkPadOfSink() : gst_element_get_static_pad(sink, "sink");
    const int generation = attempt->generation;
    onFirstBuffer(drawn, [this, generation] { post(generation, [this] { emitFact(BusFact::FirstPicture); }); });
    gst_pad_add_probe(drawn, GST_PAD_PROBE_TYPE_BUFFER, [](GstPad*, GstPadProbeInfo*, gpointer data) {
        static_cast<Attempt*>(data)->pictureAt = steadyMs();
        return GST_PAD_PROBE_OK;
    }, attempt, nullptr);
    gst_object_unref(drawn);
}

void GstLivePlayer::linkSound(Attempt* attempt, GstPad* pad)
{
    GstElement* queue = makeElement("queue");
    GstElement* sink = attempt->hasSoundServer ? makeElement("pulsesink") : makeElement("fakesink");
    if (attempt->hasSoundServer && !attempt->speaker.empty())
        g_object_set(sink, "device", attempt->speaker.c_str(), nullptr);
    if (!attempt->hasSoundServer)
        g_object_set(sink, "sync", TRUE, nullptr);
    if (attempt->address != StreamAddress::Hls) {
        // The pipeline plays already; the sound joins it (it may follow the picture).
        g_object_set(sink, "async", FALSE, nullptr);
        playOnArrival(attempt->pipeline, queue, kSoundMargin);
    } else {
        startWithTheStream(queue, &attempt->streamStart);
    }
    addBranch(attempt->pipeline, pad,
              {queue, makeElement("audioconvert"), makeElement("audioresample"), attempt->volume,
               sink});  // the bin takes a reference of its own
}

void GstLivePlayer::watch(int generation)
{
    m_worker.postDelayed(kWatchMs, [this, generation] {
        std::lock_guard<std::mutex> guard(m_lock);
        if (generation != m_generation || !m_attempt)
            return;
        checkPicture(*m_attempt);
        watch(generation);
    });
}

// Tells once when the picture has stood still (or never came while the
// sound plays) for kPictureLagMs; again after a picture has come.
void GstLivePlayer::checkPicture(Attempt& attempt)
{
    const std::int64_t found = attempt.foundAt;
    if (!found)
        return;
    const bool still = steadyMs() - std::max(found, attempt.pictureAt.load()) >= kPictureLagMs;
    if (still && !attempt.lagReported)
        emitFact(BusFact::PictureStalled);
    attempt.lagReported = still;
}

void GstLivePlayer::onMessage(GstMessage* message)
{
    Attempt* attempt = m_attempt.get();
    if (!attempt)
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_NEED_CONTEXT:
        if (isRefusal(message)) {
            qWarning("liveav player: stream refused: it names an address other than a web one inside it, or it "
                     "is not the stream its address says");
            fail(eventFor(Role::Player, BusFact::ConnectFailed));
        }
        break;
    case GST_MESSAGE_EOS:
        fail(eventFor(Role::Player, BusFact::ConnectionLost));
        break;
    case GST_MESSAGE_BUFFERING: {
        gint percent = 100;
        gst_message_parse_buffering(message, &percent);
        if (percent < 100 && !attempt->buffering)
            emitFact(BusFact::Buffering);
        attempt->buffering = percent < 100;
        break;
    }
    case GST_MESSAGE_WARNING:
        if (elementIs(GST_MESSAGE_SRC(message), "Decoder", "Video"))
            emitFact(BusFact::VideoDecodeError);
        else if (elementIs(GST_MESSAGE_SRC(message), "Decoder", "Audio"))
            emitFact(BusFact::AudioDecodeError);
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        qWarning("liveav player: %s (%s)", error ? error->message : "?", debug ? debug : "");
        g_clear_error(&error);
        g_free(debug);
        BusFact fact = attempt->dataSeen ? BusFact::ConnectionLost : BusFact::HandshakeFailed;
        if (messageFrom(message, attempt->source))
            fact = classifyNetworkError(message, attempt->dataSeen);
        else if (elementIs(GST_MESSAGE_SRC(message), "Decoder", "Video"))
            fact = BusFact::VideoDecodeError;
        else if (elementIs(GST_MESSAGE_SRC(message), "Decoder", "Audio"))
            fact = BusFact::AudioDecodeError;
        fail(eventFor(Role::Player, fact));
        break;
    }
    default:
        break;
    }
}

void GstLivePlayer::fail(int factEvent)
{
    if (factEvent)
        m_worker.emitEvent({factEvent, {}});
    teardown();
    const ReconnectPolicy policy = reconnectPolicy();
    if (++m_failures > policy.attempts) {
        emitFact(BusFact::ReconnectsUsedUp);
        return;
    }
    emitFact(BusFact::Reconnecting);
    const int generation = m_generation;
    m_worker.postDelayed(policy.delayMs, [this, generation] {
        std::lock_guard<std::mutex> guard(m_lock);
        if (generation == m_generation && !m_attempt)
            connectAttempt();
    });
}

void GstLivePlayer::teardown()
{
    if (!m_attempt)
        return;
    disposePipeline(m_attempt->pipeline);
    if (m_attempt->volume)
        gst_object_unref(m_attempt->volume);
    // Render bins that never got linked still belong to the attempt.
    if (m_attempt->render.bin && !m_attempt->videoLinked)
        gst_object_unref(gst_object_ref_sink(m_attempt->render.bin));
    m_attempt.reset();
}

} // namespace liveav
