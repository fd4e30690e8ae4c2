#include "GstLivePlayer.h"

#include <gst/video/videooverlay.h>

#include <QDebug>

#include "AudioDevices.h"
#include "LiveBackend.h"
#include "LiveDevices.h"

namespace liveav {

struct GstLivePlayer::Attempt {
    GstElement* pipeline = nullptr;
    GstElement* source = nullptr;
    RenderTarget render;
    GstElement* volume = nullptr;  // made at once, linked when the sound appears
    std::atomic<bool> videoLinked{false};
    std::atomic<bool> audioLinked{false};
    std::atomic<bool> streamFound{false};
    std::atomic<bool> dataSeen{false};
    bool buffering = false;
    int generation = 0;
    GstLivePlayer* owner = nullptr;
    // Fixed when the attempt starts; read by streaming threads.
    std::string speaker;
    bool hasSoundServer = false;
    bool hasWindow = false;
    double volumeLevel = 1.0;
};

namespace {

GstElement* networkSource(const std::string& url)
{
    GstElement* source = nullptr;
    if (url.rfind("rtmp://", 0) == 0 || url.rfind("rtmps://", 0) == 0) {
        source = makeElement("rtmp2src");
        if (source)
            g_object_set(source, "idle-timeout", guint(reconnectPolicy().idleSeconds), nullptr);
    } else if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
        source = makeElement("souphttpsrc");
        // An HTTP-FLV answer never ends; an HLS playlist is fetched like a file.
        const bool playlist = url.find(".m3u8") != std::string::npos;
        g_object_set(source, "is-live", playlist ? FALSE : TRUE, nullptr);
    } else {
        source = gst_element_make_from_uri(GST_URI_SRC, url.c_str(), nullptr, nullptr);
        return source;
    }
    if (source)
        g_object_set(source, "location", url.c_str(), nullptr);
    return source;
}

double volumeLevel(unsigned volume)
{
    return double(qMin(volume, 65535u)) / 65535.0;
}

// Links `first` to the pad and brings the branch to the pipeline's state.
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

} // namespace

GstLivePlayer::GstLivePlayer()
{
    ensureGstreamer();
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
    m_url = url ? url : "";
    m_failures = 0;
    connectAttempt();
    return !m_url.empty();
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

void GstLivePlayer::connectAttempt()
{
    if (m_url.empty())
        return;
    ++m_generation;  // messages of earlier attempts are stale from here on
    auto attempt = std::make_shared<Attempt>();
    attempt->generation = m_generation;
    attempt->speaker = m_speaker;
    attempt->hasSoundServer = platform::AudioDevices::instance().available();
    attempt->hasWindow = m_window != 0;
    attempt->volumeLevel = volumeLevel(m_volume);
    attempt->pipeline = gst_pipeline_new("liveav-player");
    attempt->source = networkSource(m_url);
    GstElement* decode = makeElement("decodebin");
    if (!attempt->source || !decode) {
        gst_object_unref(attempt->pipeline);
        if (decode)
            gst_object_unref(decode);
        post(m_generation, [this] { fail(eventFor(Role::Player, BusFact::HandshakeFailed)); });
        return;
    }
    if (attempt->hasWindow)
        attempt->render.build(m_window, m_rect, m_mirror);
    attempt->volume = GST_ELEMENT(gst_object_ref_sink(makeElement("volume")));
    g_object_set(attempt->volume, "volume", attempt->volumeLevel, nullptr);
    gst_bin_add_many(GST_BIN(attempt->pipeline), attempt->source, decode, nullptr);
    gst_element_link(attempt->source, decode);

    // Frame threads hold pictures back; slices keep a live picture current.
    g_signal_connect(decode, "element-added", G_CALLBACK(+[](GstBin*, GstElement* element, gpointer) {
                         GstElementFactory* factory = gst_element_get_factory(element);
                         if (factory && g_str_has_prefix(GST_OBJECT_NAME(factory), "avdec_")
                             && g_object_class_find_property(G_OBJECT_GET_CLASS(element), "thread-type"))
                             gst_util_set_object_arg(G_OBJECT(element), "thread-type", "slice");
                     }),
                     nullptr);
    Attempt* raw = attempt.get();
    raw->owner = this;
    const int generation = m_generation;
    g_signal_connect(decode, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer data) {
                         auto* a = static_cast<Attempt*>(data);
                         a->owner->onPad(a, pad);
                     }),
                     raw);
    GstPad* sourcePad = gst_element_get_static_pad(attempt->source, "src");
    if (sourcePad) {
        onFirstBuffer(sourcePad, [this, raw, generation] {
            raw->dataSeen = true;
            post(generation, [this] { emitFact(BusFact::SourceFirstData); });
        });
        gst_object_unref(sourcePad);
    }
    watchBus(attempt->pipeline, [this, generation](GstMessage* message) {
        std::shared_ptr<GstMessage> held(gst_message_ref(message), gst_message_unref);
        post(generation, [this, held] { onMessage(held.get()); });
    });
    m_attempt = attempt;
    gst_element_set_state(attempt->pipeline, GST_STATE_PLAYING);
}

void GstLivePlayer::onPad(Attempt* attempt, GstPad* pad)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const gchar* kind = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    const bool video = g_str_has_prefix(kind, "video/");
    const bool audio = g_str_has_prefix(kind, "audio/");
    gst_caps_unref(caps);
    const int generation = attempt->generation;

    if (video && !attempt->videoLinked.exchange(true)) {
        GstElement* queue = makeElement("queue");
        g_object_set(queue, "max-size-buffers", 3u, "max-size-time", guint64(0), "max-size-bytes", 0u, nullptr);
        if (attempt->hasWindow) {
            addBranch(attempt->pipeline, pad, {queue, attempt->render.bin});
            GstPad* sinkPad = attempt->render.sinkPadOfSink();
            onFirstBuffer(sinkPad, [this, generation] {
                post(generation, [this] { emitFact(BusFact::FirstPicture); });
            });
            gst_object_unref(sinkPad);
        } else {
            GstElement* sink = makeElement("fakesink");
            addBranch(attempt->pipeline, pad, {queue, sink});
        }
    } else if (audio && !attempt->audioLinked.exchange(true)) {
        GstElement* sink = attempt->hasSoundServer ? makeElement("pulsesink") : makeElement("fakesink");
        if (attempt->hasSoundServer && !attempt->speaker.empty())
            g_object_set(sink, "device", attempt->speaker.c_str(), nullptr);
        if (!attempt->hasSoundServer)
            g_object_set(sink, "sync", TRUE, nullptr);
        addBranch(attempt->pipeline, pad,
                  {makeElement("queue"), makeElement("audioconvert"), makeElement("audioresample"),
                   attempt->volume, sink});  // the bin takes a reference of its own
    } else {
        return;
    }
    // Only a stream ends the count of failed tries: a server may take the
    // player of a stream nobody publishes, send its header and then nothing.
    if (!attempt->streamFound.exchange(true))
        post(generation, [this] {
            m_failures = 0;
            emitFact(BusFact::StreamFound);
        });
}

void GstLivePlayer::onMessage(GstMessage* message)
{
    Attempt* attempt = m_attempt.get();
    if (!attempt)
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        emitFact(BusFact::EndOfStream);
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
        if (messageFrom(message, attempt->source))
            fail(eventFor(Role::Player, classifyNetworkError(message, attempt->dataSeen)));
        else if (elementIs(GST_MESSAGE_SRC(message), "Decoder", "Video"))
            fail(eventFor(Role::Player, BusFact::VideoDecodeError));
        else if (elementIs(GST_MESSAGE_SRC(message), "Decoder", "Audio"))
            fail(eventFor(Role::Player, BusFact::AudioDecodeError));
        else
            fail(0);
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
