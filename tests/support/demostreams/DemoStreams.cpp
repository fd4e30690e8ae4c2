/*
 * Pushes two generated audio and video streams to an RTMP server through one GStreamer pipeline
 * each. A Stream starts pushing when constructed; a timer then polls the pipeline's bus, and an
 * error or end of stream tears the pipeline down and arms a second timer that builds it anew from
 * the same text. Both timers need a running Qt event loop in the thread that creates the object,
 * or a failed push stays down.
 */
#include "DemoStreams.h"

#include <gst/gst.h>

#include <QTimer>

#include "DemoFamilies.h"
#include <mutex>

namespace standin {

namespace {

constexpr int kRetryMs = 2000;

// pattern: a videotestsrc pattern; frequency: the tone's pitch.
QString pipelineText(const QString& url, const QString& pattern, int frequency, const QString& caption)
{
    // At 15 frames a second, key-int-max=15 gives a key frame at least every second, so a late
    // viewer soon gets a picture. Each single arg() fills the lowest marker left, so frequency
    // must come before caption. The caption sits inside quotes and must not contain a double
    // quote.
    return QStringLiteral(
               "videotestsrc is-live=true pattern=%2 ! video/x-raw,width=640,height=480,framerate=15/1 "
               "! clockoverlay time-format=\"%H:%M:%S\" font-desc=\"Sans 28\" "
               "! textoverlay text=\"%4\" valignment=bottom font-desc=\"Sans 20\" "
               "! videoconvert ! x264enc tune=zerolatency speed-preset=veryfast bitrate=600 key-int-max=15 "
               "! h264parse ! flvmux name=mux streamable=true ! rtmp2sink location=\"%1\" "
               "audiotestsrc is-live=true wave=sine freq=%3 volume=0.2 ! audioconvert ! audioresample "
               "! audio/x-raw,rate=44100,channels=1 ! voaacenc bitrate=64000 ! aacparse ! queue ! mux.")
        .arg(url, pattern)
        .arg(frequency)
        .arg(caption);
}

} // namespace

struct DemoStreams::Stream {
    QString url;
    QString description;
    GstElement* pipeline = nullptr;
    QTimer retry;
    QTimer watch;

    Stream(const QString& address, const QString& text) : url(address), description(text)
    {
        retry.setSingleShot(true);
        QObject::connect(&retry, &QTimer::timeout, [this] { start(); });
        // The bus is polled on the GUI thread: errors and the end restart the push.
        QObject::connect(&watch, &QTimer::timeout, [this] { poll(); });
        watch.start(200);
        start();
    }
    ~Stream() { stop(); }

    void start()
    {
        // Frees an earlier pipeline first, so a Stream never holds two.
        stop();
        GError* error = nullptr;
        pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
        if (!pipeline) {
            qWarning("demo stream %s: %s", qPrintable(url), error ? error->message : "?");
            g_clear_error(&error);
            return;
        }
        // A refused connection shows up later as an error on the bus, where poll() finds it.
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    }

    void stop()
    {
        if (!pipeline)
            return;
        // GStreamer requires the NULL state before the last reference goes. Clearing the pointer
        // afterwards lets stop() run again harmlessly.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        pipeline = nullptr;
    }

    void poll()
    {
        if (!pipeline)
            return;
        GstBus* bus = gst_element_get_bus(pipeline);
        // Does not wait, and discards other messages ahead of a match, so the queue does not grow
        // while the stream runs.
        GstMessage* message = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        gst_object_unref(bus);
        if (!message)
            return;
        gst_message_unref(message);
        stop();
        retry.start(kRetryMs);
    }
};

DemoStreams::DemoStreams(const QString& base)
{
    static std::once_flag once;
    // GStreamer must be initialised before the first pipeline is parsed, however many DemoStreams
    // are made.
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
    const QString teacher = demoTeacherStream(base);
    const QString document = demoDocumentStream(base);
    m_teacher = std::make_unique<Stream>(teacher, pipelineText(teacher, QStringLiteral("ball"), 440, QStringLiteral("王明老师")));
    m_document = std::make_unique<Stream>(document,
                                          pipelineText(document, QStringLiteral("smpte"), 660, QStringLiteral("高拍仪")));
}

// Defined here because unique_ptr needs the complete Stream type to delete it.
DemoStreams::~DemoStreams() = default;

QString DemoStreams::teacherUrl() const
{
    return m_teacher->url;
}

QString DemoStreams::documentUrl() const
{
    return m_document->url;
}

} // namespace standin
