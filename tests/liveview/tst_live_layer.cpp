// The live-streaming layer itself: callbacks stop when they are taken away,
// events come from the layer's thread, the device name buffers, the device names it offers
// being the very ones the device check stores, the addresses it opens (also
// those a stream names inside itself), streams that are not what they claim,
// and when sound that joins a playing stream is played.
#include <gst/gst.h>
// inotify: the test proves that a local file is never opened, whoever would open it.
#include <sys/inotify.h>
#include <unistd.h>

#include <QAudio>
#include <QMutex>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWaitCondition>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "DevTypes.h"
#include "FloodServer.h"
#include "GstCommon.h"
#include "LiveBackend.h"
#include "LiveDevices.h"
#include "LiveEvents.h"
#include "MemoryPeak.h"
#include "ScriptedBackend.h"
#include "StandinHttpServer.h"
#include "StreamGuard.h"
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

// The names of the files in a folder that anything opened or read since the
// watch began.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~FolderWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool isUp() const { return m_watch >= 0; }
    QStringList touched()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t size = 0;
        while ((size = read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len)
                    m_names.append(QFile::decodeName(event->name));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_names;
    }

private:
    int m_fd;
    int m_watch = -1;
    QStringList m_names;
};

// Plays `address` with one try again, until the layer gives up (or for 20 s);
// the events in order.
QList<int> playUntilGivenUp(const QString& address)
{
    setReconnectPolicy({1, 300});
    EventRecorder recorder;
    {
        std::unique_ptr<LivePlayer> player(LivePlayer::create());
        player->setCallback(&recorder, nullptr);
        player->startPlay(address.toUtf8().constData(), LivePlayTypeLive);
        if (!QTest::qWaitFor([&] { return recorder.events().contains(PlayEvt::Disconnected); }, 20000))
            qWarning("the layer has not given up after 20 s");
        player->setCallback(nullptr, nullptr);
    }
    setReconnectPolicy({});
    return recorder.events();
}

} // namespace

class tst_LiveLayer : public QObject {
    Q_OBJECT

    // A playable clip, a key and a playlist of the clip, as local files.
    QTemporaryDir m_local;
    QByteArray m_clip;

    QString localUrl(const QString& name) const { return QUrl::fromLocalFile(m_local.filePath(name)).toString(); }

    // HLS playlists and redirects that lead to the local files, by their path
    // on a server at `base`.
    QHash<QByteArray, standin::HttpResponse> hostileStreams(const QString& base) const
    {
        const auto playlist = [](const QStringList& lines, bool ended) {
            QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
            text += lines.join(QLatin1Char('\n')).toUtf8() + '\n';
            return standin::HttpResponse::text(text + (ended ? "#EXT-X-ENDLIST\n" : ""), "application/vnd.apple.mpegurl");
        };
        const auto moved = [](const QString& to) {
            return standin::HttpResponse::text("", "text/plain", 302).setHeader("Location", to.toUtf8());
        };
        const QStringList local = {"#EXTINF:2.0,", localUrl("clip.ts"), "#EXTINF:2.0,", localUrl("clip.ts")};
        const QString data = QStringLiteral("data:video/mp2t;base64,") + QString::fromLatin1(m_clip.toBase64());
        const QString key = QStringLiteral("#EXT-X-KEY:METHOD=AES-128,URI=\"%1\"").arg(localUrl("key.bin"));
        const QString variant = QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=500000");
        return {
            {"/vod.m3u8", playlist(local, true)},
            {"/live.m3u8", playlist(local, false)},
            {"/data.m3u8", playlist({"#EXTINF:2.0,", data}, true)},
            {"/keyed.m3u8", playlist({key, "#EXTINF:2.0,", base + "/clip.ts"}, true)},
            {"/master.m3u8", playlist({variant, localUrl("local.m3u8")}, false)},
            {"/master-web.m3u8", playlist({variant, base + "/live.m3u8"}, false)},
            {"/moved.m3u8", moved(localUrl("local.m3u8"))},
            {"/moved.flv", moved(localUrl("clip.ts"))},
            {"/clip.ts", standin::HttpResponse::text(m_clip, "video/mp2t")},
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_local.isValid());
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=15",
                      "-f", "lavfi", "-i", "sine=frequency=800", "-t", "2", "-c:v", "libx264", "-preset", "ultrafast",
                      "-g", "15", "-c:a", "aac", "-f", "mpegts", m_local.filePath(QStringLiteral("clip.ts"))});
        QVERIFY2(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0, "ffmpeg makes the local clip");
        QFile clip(m_local.filePath(QStringLiteral("clip.ts")));
        QVERIFY(clip.open(QIODevice::ReadOnly));
        m_clip = clip.readAll();
        QFile key(m_local.filePath(QStringLiteral("key.bin")));
        QVERIFY(key.open(QIODevice::WriteOnly) && key.write(QByteArray(16, 'k')) == 16);
        QFile playlist(m_local.filePath(QStringLiteral("local.m3u8")));
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        playlist.write("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + localUrl("clip.ts").toUtf8()
                       + "\n#EXT-X-ENDLIST\n");
    }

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

    // A stream's own addresses (fragments, keys, variant playlists, where it
    // moved to) are web addresses or nothing: no local file is opened, nothing
    // plays, and the stream fails as a connection does.
    void addressesInsideStreams_data()
    {
        QTest::addColumn<QByteArray>("path");  // of the stream on the test's server
        QTest::addColumn<QList<int>>("expected");
        const QList<int> refused = {PlayEvt::Connected, PlayEvt::ConnectFail, PlayEvt::Reconnecting,
                                    PlayEvt::Connected, PlayEvt::ConnectFail, PlayEvt::Disconnected};
        const QList<int> notMoved = {PlayEvt::ConnectFail, PlayEvt::Reconnecting, PlayEvt::ConnectFail,
                                     PlayEvt::Disconnected};
        QTest::newRow("local fragments of a whole video") << QByteArray("/vod.m3u8") << refused;
        QTest::newRow("local fragments of a live stream") << QByteArray("/live.m3u8") << refused;
        QTest::newRow("fragment of data") << QByteArray("/data.m3u8") << refused;
        QTest::newRow("local key") << QByteArray("/keyed.m3u8") << refused;
        QTest::newRow("local variant playlist") << QByteArray("/master.m3u8") << refused;
        QTest::newRow("web variant playlist of local fragments") << QByteArray("/master-web.m3u8") << refused;
        QTest::newRow("HLS moved to a local playlist") << QByteArray("/moved.m3u8") << notMoved;
        QTest::newRow("HTTP-FLV moved to a local file") << QByteArray("/moved.flv") << notMoved;
    }

    void addressesInsideStreams()
    {
        QFETCH(QByteArray, path);
        QFETCH(QList<int>, expected);
        standin::StandinHttpServer server;
        QVERIFY(server.listen());
        const auto streams = hostileStreams(server.baseUrl());
        server.setFallback([&streams](const standin::HttpRequest& request) {
            return streams.value(request.path, standin::HttpResponse::notFound());
        });
        FolderWatch watch(m_local.path());
        QVERIFY(watch.isUp());
        const QList<int> events = playUntilGivenUp(server.baseUrl() + QString::fromLatin1(path));
        QCOMPARE(watch.touched(), QStringList());
        QCOMPARE(events, expected);
    }

    // However a demuxer makes its sources, one made from any address but a
    // web one opens nothing and tells the pipeline that holds it.
    void sourcesMadeFromAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::newRow("file") << localUrl("clip.ts") << false;
        QTest::newRow("file in capitals") << localUrl("clip.ts").replace(0, 4, "FILE") << false;
        QTest::newRow("data") << "data:video/mp2t;base64,R0A=" << false;
        QTest::newRow("descriptor") << "fd://0" << false;
        QTest::newRow("udp") << closedAddress("udp://127.0.0.1:%1") << false;
        QTest::newRow("http") << closedAddress("http://127.0.0.1:%1/a.ts") << true;
        QTest::newRow("https") << closedAddress("https://127.0.0.1:%1/a.ts") << true;
    }

    void sourcesMadeFromAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, web);
        std::unique_ptr<LivePlayer> player(LivePlayer::create());  // the guard comes with the first player
        GstElement* source = gst_element_make_from_uri(GST_URI_SRC, address.toUtf8().constData(), nullptr, nullptr);
        QVERIFY(source);
        const QByteArray factory = GST_OBJECT_NAME(gst_element_get_factory(source));
        if (web) {
            QCOMPARE(factory, QByteArray("souphttpsrc"));
            gst_object_unref(gst_object_ref_sink(source));
            return;
        }
        FolderWatch watch(m_local.path());
        GstElement* pipeline = gst_pipeline_new(nullptr);
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        gst_bin_add_many(GST_BIN(pipeline), source, sink, nullptr);
        QVERIFY(gst_element_link(source, sink));
        QCOMPARE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
        GstBus* bus = gst_element_get_bus(pipeline);
        bool told = false;
        while (GstMessage* message = gst_bus_pop(bus)) {
            told = told || isRefusal(message);
            gst_message_unref(message);
        }
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        QVERIFY2(told, factory.constData());
        QCOMPARE(watch.touched(), QStringList());
    }

    // An FLV stream's header says how long it is: a stream whose header is
    // not FLV, or claims a size no header has, is refused as it comes, also
    // at full speed, instead of waiting for the header's end in memory.
    void flvHeaders_data()
    {
        QTest::addColumn<QByteArray>("start");  // of an endless stream
        QTest::newRow("header of 4 GiB") << QByteArray("FLV\x01\x05\xff\xff\xff\xf0", 9);
        QTest::newRow("header shorter than itself") << QByteArray("FLV\x01\x05\x00\x00\x00\x04", 9);
        QTest::newRow("not FLV") << QByteArray("<html><body>");
    }

    void flvHeaders()
    {
        QFETCH(QByteArray, start);
        standin::FloodOptions options;
        options.bodyBytes = -1;
        options.announceLength = false;
        options.filler = start + QByteArray(64 - start.size(), '\0');
        options.contentType = "video/x-flv";
        standin::FloodServer server(options);
        QVERIFY(server.listen());
        standin::PeakSinceReset peak;
        const QList<int> events = playUntilGivenUp(server.baseUrl() + QStringLiteral("/live.flv"));
        QVERIFY2(peak.grownBy() < 64 * 1024 * 1024, qPrintable(QString::number(peak.grownBy())));
        qInfo("memory grew by %lld KiB at most, %lld KiB were sent", peak.grownBy() / 1024, server.bytesSent() / 1024);
        QCOMPARE(events, (QList<int>{PlayEvt::Connected, PlayEvt::ConnectFail, PlayEvt::Reconnecting,
                                     PlayEvt::Connected, PlayEvt::ConnectFail, PlayEvt::Disconnected}));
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
