// The live-streaming layer itself: callbacks stop when they are taken away,
// events come from the layer's thread, the device name buffers, the device names it offers
// being the very ones the device check stores, the addresses it opens, and
// when sound that joins a playing stream is played.
#include <gst/gst.h>

#include <QAudio>
#include <QMutex>
#include <QTcpServer>
#include <QWaitCondition>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "DevTypes.h"
#include "GstCommon.h"
#include "LiveBackend.h"
#include "LiveDevices.h"
#include "LiveEvents.h"
#include "ScriptedBackend.h"
#include "TestDevCameraUI.h"

using namespace liveav;

namespace {

class SlowCallback : public LivePlayerCallback {
public:
    void onEventCallback(int eventId, int, const char**, const char**, void*) override
    {
        running = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(eventId));
        ++delivered;
        running = false;
    }
    std::atomic<bool> running{false};
    std::atomic<int> delivered{0};
};

// The elements GStreamer makes while it lives, by factory name (from its log).
class MadeElements {
public:
    MadeElements()
    {
        ensureGstreamer();
        gst_debug_set_active(TRUE);
        gst_debug_set_threshold_for_name("GST_ELEMENT_FACTORY", GST_LEVEL_INFO);
        gst_debug_remove_log_function(gst_debug_log_default);
        gst_debug_add_log_function(record, this, nullptr);
    }
    ~MadeElements()
    {
        gst_debug_remove_log_function_by_data(this);
        gst_debug_add_log_function(gst_debug_log_default, nullptr, nullptr);
        gst_debug_set_threshold_for_name("GST_ELEMENT_FACTORY", GST_LEVEL_NONE);
    }
    QStringList names()
    {
        QMutexLocker lock(&m_lock);
        return m_names;
    }

private:
    static void record(GstDebugCategory* category, GstDebugLevel, const gchar*, const gchar*, gint, GObject*,
                       GstDebugMessage* message, gpointer data)
    {
        // "creating element "<factory>"", or with " named "<name>"" after it.
        const QString text = QString::fromUtf8(gst_debug_message_get(message));
        if (qstrcmp(gst_debug_category_get_name(category), "GST_ELEMENT_FACTORY") != 0
            || !text.startsWith(QStringLiteral("creating element ")))
            return;
        auto* self = static_cast<MadeElements*>(data);
        QMutexLocker lock(&self->m_lock);
        self->m_names << text.section(QLatin1Char('"'), 1, 1);
    }
    QMutex m_lock;
    QStringList m_names;
};

struct EventRecorder : LivePlayerCallback, LivePusherCallback {
    void onEventCallback(int id, int, const char**, const char**, void*) override
    {
        QMutexLocker lock(&mutex);
        ids << id;
        while (held)
            released.wait(&mutex);
    }
    QList<int> events()
    {
        QMutexLocker lock(&mutex);
        return ids;
    }
    // While held, the layer's thread waits in the next event it delivers, and
    // what the layer does meanwhile waits in its queue behind it.
    void hold()
    {
        QMutexLocker lock(&mutex);
        held = true;
    }
    void release()
    {
        QMutexLocker lock(&mutex);
        held = false;
        released.wakeAll();
    }
    QMutex mutex;
    QWaitCondition released;
    bool held = false;
    QList<int> ids;
};

QString closedAddress(const char* pattern)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QString::fromLatin1(pattern).arg(probe.serverPort());
}

} // namespace

class tst_LiveLayer : public QObject {
    Q_OBJECT

private slots:
    void noCallbackAfterItIsTakenAway()
    {
        ScriptedBackend backend;
        std::unique_ptr<LivePlayer> player(backend.createPlayer());
        SlowCallback callback;
        player->setCallback(&callback, nullptr);
        for (int i = 0; i < 5; ++i)
            static_cast<ScriptedPlayer*>(player.get())->play(200);
        QTRY_VERIFY(callback.running);
        player->setCallback(nullptr, nullptr);
        // The delivery that was running has finished; the queued ones never come.
        QVERIFY(!callback.running);
        const int delivered = callback.delivered;
        QCOMPARE(delivered, 1);
        static_cast<ScriptedPlayer*>(player.get())->drain();
        QCOMPARE(callback.delivered.load(), delivered);
    }

    void eventsComeFromTheLayersThread()
    {
        ScriptedBackend backend;
        std::unique_ptr<LivePusher> pusher(backend.createPusher());
        struct Recorder : LivePusherCallback {
            void onEventCallback(int id, int count, const char** keys, const char** values, void* data) override
            {
                thread = std::this_thread::get_id();
                line = QStringLiteral("%1 %2 %3=%4 %5").arg(id).arg(count).arg(keys[0], values[0]).arg(quintptr(data));
            }
            std::thread::id thread;
            QString line;
        } recorder;
        pusher->setCallback(&recorder, reinterpret_cast<void*>(1));
        static_cast<ScriptedPusher*>(pusher.get())->play(PushEvt::NetStatus, {{"NET_SPEED", "320"}});
        static_cast<ScriptedPusher*>(pusher.get())->drain();
        QCOMPARE(recorder.line, QStringLiteral("200001 1 NET_SPEED=320 1"));
        QVERIFY(recorder.thread != std::this_thread::get_id());
    }

    void nameBuffers()
    {
        ScriptedBackend backend;
        const QString longName = QString(300, QChar(0x4E2D));  // 900 bytes of UTF-8
        backend.speakers = QStringList{QStringLiteral("扬声器 A"), longName};
        backend.cameras = QStringList{QStringLiteral("Cam"), QString(400, QLatin1Char('c'))};
        LiveBackend::setInstance(&backend);
        std::unique_ptr<LivePlayer> player(LivePlayer::create());
        char name[kDeviceNameBytes];
        QVERIFY(player->speakerDeviceName(0, name));
        QCOMPARE(QString::fromUtf8(name), QStringLiteral("扬声器 A"));
        QVERIFY(player->speakerDeviceName(1, name));
        QCOMPARE(QString::fromUtf8(name), longName.left(170));  // whole characters only
        QVERIFY(!player->speakerDeviceName(2, name));
        QCOMPARE(name[0], '\0');

        QCOMPARE(LivePusher::enumCameras(nullptr, 0), 2);
        wchar_t first[kCameraNameChars];
        wchar_t second[kCameraNameChars];
        wchar_t* names[] = {first, second};
        QCOMPARE(LivePusher::enumCameras(names, 1), 1);
        QCOMPARE(QString::fromWCharArray(first), QStringLiteral("Cam"));
        QCOMPARE(LivePusher::enumCameras(names, 2), 2);
        QCOMPARE(QString::fromWCharArray(second).size(), kCameraNameChars - 1);
        LiveBackend::setInstance(nullptr);
    }

    // A room reply names the stream to play: only rtmp(s) and http(s) are
    // opened; anything else fails as a connection does, and GStreamer never
    // sees it (no file is read, no descriptor, no port bound).
    void streamAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("source");  // the element that reads it; empty: refused
        QTest::newRow("rtmp") << closedAddress("rtmp://127.0.0.1:%1/live/a") << "rtmp2src";
        QTest::newRow("rtmps") << closedAddress("rtmps://127.0.0.1:%1/live/a") << "rtmp2src";
        QTest::newRow("http") << closedAddress("http://127.0.0.1:%1/live/a.flv") << "souphttpsrc";
        QTest::newRow("https") << closedAddress("https://127.0.0.1:%1/hls/a.m3u8") << "souphttpsrc";
        QTest::newRow("file") << "file:///etc/hostname" << "";
        QTest::newRow("fd") << "fd://0" << "";
        QTest::newRow("udp") << closedAddress("udp://127.0.0.1:%1") << "";
        QTest::newRow("data") << "data:video/x-flv;base64,RkxWAQUAAAAJAAAAAA==" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("relative") << "live/a" << "";
        QTest::newRow("scheme-relative") << "//127.0.0.1/live/a" << "";
        // Schemes compare without regard to case, as URIs do.
        QTest::newRow("upper-case rtmp") << closedAddress("RTMP://127.0.0.1:%1/live/a") << "rtmp2src";
        QTest::newRow("mixed-case http") << closedAddress("Http://127.0.0.1:%1/live/a.flv") << "souphttpsrc";
        QTest::newRow("mixed case file") << "File:///etc/hostname" << "";
    }

    void streamAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, source);
        setReconnectPolicy({0, 0});
        MadeElements made;
        EventRecorder recorder;
        {
            std::unique_ptr<LivePlayer> player(LivePlayer::create());
            player->setCallback(&recorder, nullptr);
            player->startPlay(address.toUtf8().constData(), LivePlayTypeLive);
            QTRY_VERIFY(recorder.events().contains(PlayEvt::Disconnected));
            player->setCallback(nullptr, nullptr);
        }
        setReconnectPolicy({});
        if (source.isEmpty()) {
            QCOMPARE(recorder.events(), (QList<int>{PlayEvt::ConnectFail, PlayEvt::Disconnected}));
            QCOMPARE(made.names(), QStringList());
        } else {
            QVERIFY2(made.names().contains(source), qPrintable(made.names().join(',')));
        }
    }

    // A push address too: rtmp(s) only.
    void pushAddresses_data() { streamAddresses_data(); }

    void pushAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, source);
        const bool rtmp = source == QLatin1String("rtmp2src");
        setReconnectPolicy({0, 0});
        MadeElements made;
        EventRecorder recorder;
        {
            std::unique_ptr<LivePusher> pusher(LivePusher::create());
            pusher->setCallback(&recorder, nullptr);
            pusher->startPush(address.toUtf8().constData());
            QTRY_VERIFY(recorder.events().contains(PushEvt::Disconnected));
            pusher->setCallback(nullptr, nullptr);
        }
        setReconnectPolicy({});
        if (rtmp) {
            QVERIFY2(made.names().contains(QStringLiteral("rtmp2sink")), qPrintable(made.names().join(',')));
        } else {
            QCOMPARE(recorder.events(), (QList<int>{PushEvt::ConnectFail, PushEvt::Disconnected}));
            QCOMPARE(made.names(), QStringList());
        }
    }

    // A refused push address fails its own push only: a push started while
    // the refusal is still on its way hears nothing of it (a room would stop
    // the new push for it).
    void refusalStaysWithItsPush()
    {
        const QString base = qEnvironmentVariable("KOBALU_RTMP_URL");
        if (base.isEmpty())
            QSKIP("needs the private RTMP server of scripts/test");
        EventRecorder recorder;
        std::unique_ptr<LivePusher> pusher(LivePusher::create());
        pusher->setCallback(&recorder, nullptr);
        recorder.hold();
        pusher->startPush("file:///etc/hostname");
        QTRY_COMPARE(recorder.events(), QList<int>{PushEvt::ConnectFail});
        pusher->startPush("fd://0");
        pusher->startPush((base + QStringLiteral("/refusal")).toUtf8().constData());
        recorder.release();
        // Only the event already in the callback when the push started gets
        // through: the rest of both refusals waited in the queue behind it.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.events().contains(PushEvt::Connected), 20000);
        pusher->setCallback(nullptr, nullptr);
        QCOMPARE(recorder.events().mid(0, 2), (QList<int>{PushEvt::ConnectFail, PushEvt::Connected}));
    }

    // Sound that joins a playing pipeline plays a margin after it leaves its
    // queue, also when it comes while the stream's segment is still on its way
    // down: a segment sent without the offset would leave the sound late for
    // good, and the speaker silent.
    void soundPlaysAMarginAfterItArrives()
    {
        ensureGstreamer();
        const GstClockTimeDiff margin = 200 * GST_MSECOND;
        GstElement* pipeline = gst_parse_launch("queue name=in ! fakesink name=out sync=false async=false", nullptr);
        GstElement* queue = gst_bin_get_by_name(GST_BIN(pipeline), "in");
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
        GstPad* queueIn = gst_element_get_static_pad(queue, "sink");
        GstPad* sinkIn = gst_element_get_static_pad(sink, "sink");
        GstPad* feed = gst_pad_new("feed", GST_PAD_SRC);
        gst_pad_set_active(feed, TRUE);
        QCOMPARE(gst_pad_link(feed, queueIn), GST_PAD_LINK_OK);
        playOnArrival(pipeline, queue, margin);

        struct Sink {
            GstElement* pipeline;
            std::atomic<bool> holdingSegment{false};
            std::atomic<GstClockTimeDiff> lead{G_MININT64};  // of the first buffer: its running time ahead of the clock's
        } seen{pipeline};
        gst_pad_add_probe(sinkIn, GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER),
                          [](GstPad* pad, GstPadProbeInfo* info, gpointer data) {
                              auto* seen = static_cast<Sink*>(data);
                              if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
                                  // The stream's first segment takes its time downstream.
                                  if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_SEGMENT
                                      && !seen->holdingSegment.exchange(true))
                                      std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                  return GST_PAD_PROBE_OK;
                              }
                              GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
                              const GstSegment* segment = nullptr;
                              gst_event_parse_segment(event, &segment);
                              const GstClockTime at = gst_segment_to_running_time(
                                  segment, GST_FORMAT_TIME, GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)));
                              gst_event_unref(event);
                              GstClock* clock = gst_element_get_clock(seen->pipeline);
                              const GstClockTime now = gst_clock_get_time(clock) - gst_element_get_base_time(seen->pipeline);
                              gst_object_unref(clock);
                              seen->lead = GstClockTimeDiff(at) - GstClockTimeDiff(now);
                              return GST_PAD_PROBE_REMOVE;
                          },
                          &seen, nullptr);
        QCOMPARE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_SUCCESS);

        QTest::qWait(300);  // the stream starts after the connection
        QVERIFY(gst_pad_push_event(feed, gst_event_new_stream_start("sound")));
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        QVERIFY(gst_pad_push_event(feed, gst_event_new_segment(&segment)));
        QTRY_VERIFY(seen.holdingSegment);
        GstBuffer* first = gst_buffer_new_allocate(nullptr, 4096, nullptr);
        GST_BUFFER_PTS(first) = 0;
        GST_BUFFER_DURATION(first) = 20 * GST_MSECOND;
        QCOMPARE(gst_pad_push(feed, first), GST_FLOW_OK);
        QTRY_VERIFY(seen.lead != G_MININT64);
        const GstClockTimeDiff lead = seen.lead;
        QVERIFY2(lead > margin - 50 * GST_MSECOND && lead <= margin, qPrintable(QString::number(lead / 1e6)));

        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_pad_unlink(feed, queueIn);
        gst_object_unref(feed);
        gst_object_unref(sinkIn);
        gst_object_unref(queueIn);
        gst_object_unref(sink);
        gst_object_unref(queue);
        gst_object_unref(pipeline);
    }

    // The device check stores what the rooms will look for: the same names
    // for the test machine's sound devices and cameras.
    void namesAgreeWithTheDeviceCheck()
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the private PulseAudio of scripts/test");
        QCOMPARE(speakerNames(), devcheck::qtAudioDeviceNames(QAudio::AudioOutput));
        QCOMPARE(microphoneNames(), devcheck::qtAudioDeviceNames(QAudio::AudioInput));
        QVERIFY(speakerNames().contains(QStringLiteral("kobalu_sink_b")));
        QVERIFY(microphoneNames().contains(QStringLiteral("kobalu_source_b")));
        QVERIFY(!microphoneNames().contains(QStringLiteral("kobalu_sink_a.monitor")));

        // The tests' test-pattern camera is on the list of both.
        QCOMPARE(CameraBackend::instance().cameras(), cameraNames());
        QVERIFY2(cameraNames().contains(QString::fromLatin1(kTestCameraName)), qPrintable(cameraNames().join(',')));
    }
};

QTEST_MAIN(tst_LiveLayer)
#include "tst_live_layer.moc"
