// The live-streaming layer against the local RTMP server, next to a bare
// GStreamer pipeline playing the same stream to the same kind of sink:
//   live/first_frame   startPlay to the first-frame event (2004)
//   live/baseline      a bare "rtmp2src ! decodebin ! ... ! ximagesink" to its first picture
//   live/first_frame_720p30, live/baseline_720p30
//                      the same for a 1280x720 30 fps stream with a key frame every 2 s (ffmpeg)
//   live/first_frame_keyframe10s, live/baseline_keyframe10s
//                      the same for a stream with a key frame every 10 s, joined at eight
//                      points spread over those 10 s; a join without a picture in 15 s
//                      counts 15 s and once in "no_picture"
//   live/play_cpu      CPU time of 10 s of playing a 640x480 15 fps stream
//   live/baseline_cpu  the same for the bare pipeline
//   live/latency       a push of the test-pattern camera to its picture in a player
//   live/recover_after_restart
//                      a playing player's server stopped for 3 s: from its start again
//                      to the player's next picture (the publisher starts again with the
//                      server; "stream_back" is when the server has the stream again)
// Times are reported as manual time (milliseconds; CPU milliseconds for *_cpu).
// The 640x480 stream comes from tools/kobalu-standin in its own process, so
// its encoder's CPU time is not counted. Needs $KOBALU_RTMP_URL and
// $KOBALU_RTMP_STAT_URL (scripts/test.d/rtmp.sh) and an X server:
//
//   bash -c 'CLEANUPS=(); . scripts/test.d/pulseaudio.sh; . scripts/test.d/rtmp.sh;
//            xvfb-run -a build/bench/bench_live --benchmark_format=json;
//            for c in "${CLEANUPS[@]}"; do eval "$c"; done' 2>/dev/null

#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <gst/video/videooverlay.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <QWidget>

#include <atomic>
// CPU time of this process, read the same way for the client and the bare pipeline.
#include <sys/resource.h>

#include "AudioDevices.h"
#include "FfmpegPublisher.h"
#include "LiveAv.h"
#include "LiveDevices.h"
#include "RtmpServer.h"

namespace {

constexpr int kTimeoutMs = 20000;
constexpr int kCpuWindowMs = 10000;
constexpr int kKeyframeJoinMs = 15000;
constexpr int kKeyframeJoins = 8;

QString g_base;
QString g_stream;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until `done` or the time-out; false on the time-out.
bool waitFor(const std::function<bool()>& done, int timeoutMs = kTimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

struct Window {
    QWidget widget;
    Window()
    {
        widget.resize(640, 480);
        widget.show();
        waitFor([this] { return widget.isVisible(); });
        QGuiApplication::sync();
    }
    liveav::LiveWindow id() { return liveav::LiveWindow(widget.winId()); }
};

// Watches for the first-frame event of a layer player.
struct FirstFrame : liveav::LivePlayerCallback {
    std::atomic<bool> seen{false};
    void onEventCallback(int id, int, const char**, const char**, void*) override
    {
        if (id == 2004)
            seen = true;
    }
};

// Something playing the stream into a window, and whether its first picture came.
struct Playing {
    virtual ~Playing() = default;
    virtual bool pictureShown() const = 0;
};

struct LayerPlaying : Playing {
    FirstFrame callback;
    std::unique_ptr<liveav::LivePlayer> player{liveav::LivePlayer::create()};

    LayerPlaying(const QString& url, liveav::LiveWindow window)
    {
        player->setCallback(&callback, nullptr);
        player->setRenderFrame(window, {0, 0, 640, 480});
        player->startPlay(url.toUtf8().constData(), liveav::LivePlayTypeLive);
    }
    ~LayerPlaying() override
    {
        player->setCallback(nullptr, nullptr);
        player->stopPlay();
    }
    bool pictureShown() const override { return callback.seen; }
};

// The bare pipeline: what any GStreamer program would write to play the stream.
struct BarePlaying : Playing {
    GstElement* pipeline = nullptr;
    std::atomic<bool> seen{false};

    BarePlaying(const QString& url, liveav::LiveWindow window)
    {
        const bool sound = platform::AudioDevices::instance().available();
        const QString text = QStringLiteral(
                                 "rtmp2src location=%1 ! decodebin name=d "
                                 "d. ! queue max-size-buffers=3 max-size-time=0 max-size-bytes=0 ! videoconvert "
                                 "! videoscale ! video/x-raw,width=640,height=480 ! ximagesink name=sink sync=false "
                                 "d. ! queue ! audioconvert ! audioresample ! %2")
                                 .arg(url, sound ? QStringLiteral("pulsesink") : QStringLiteral("fakesink sync=true"));
        pipeline = gst_parse_launch(text.toUtf8().constData(), nullptr);
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), window);
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER,
                          [](GstPad*, GstPadProbeInfo*, gpointer data) {
                              static_cast<BarePlaying*>(data)->seen = true;
                              return GST_PAD_PROBE_REMOVE;
                          },
                          this, nullptr);
        gst_object_unref(pad);
        gst_object_unref(sink);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    }
    ~BarePlaying() override
    {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    bool pictureShown() const override { return seen; }
};

template <typename Player>
void firstFrame(benchmark::State& state, const QString* stream)
{
    Window window;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        Player playing(*stream, window.id());
        if (!waitFor([&] { return playing.pictureShown(); })) {
            state.SkipWithError("no first frame");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

// Joins at points spread over one key-frame interval (the pause between joins
// is not timed); a join without a picture counts its whole wait.
template <typename Player>
void firstFrameKeyframe10s(benchmark::State& state, const QString* stream)
{
    Window window;
    int join = 0;
    int withoutPicture = 0;
    for (auto _ : state) {
        waitFor([] { return false; }, (join++ * 10000 / kKeyframeJoins) % 10000);
        QElapsedTimer clock;
        clock.start();
        Player playing(*stream, window.id());
        if (!waitFor([&] { return playing.pictureShown(); }, kKeyframeJoinMs))
            ++withoutPicture;
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["no_picture"] = withoutPicture;
}

// CPU seconds of 10 s of playing, once the picture is up.
template <typename Player>
void playCpu(benchmark::State& state)
{
    Window window;
    for (auto _ : state) {
        Player playing(g_stream, window.id());
        if (!waitFor([&] { return playing.pictureShown(); })) {
            state.SkipWithError("no picture");
            break;
        }
        const double before = cpuSeconds();
        waitFor([] { return false; }, kCpuWindowMs);
        state.SetIterationTime(cpuSeconds() - before);
    }
}

// The test-pattern camera pushed by a layer pusher, played by a layer player
// that waits on the stream: from the push's start to the picture, connection included.
void latency(benchmark::State& state)
{
    Window preview;
    Window picture;
    int round = 0;
    for (auto _ : state) {
        const QString url = g_base + QStringLiteral("/bench_latency_%1").arg(++round);
        std::unique_ptr<liveav::LivePusher> pusher(liveav::LivePusher::create());
        pusher->startPreview(preview.id(), {0, 0, 640, 480},
                             liveav::cameraNames().indexOf(QString::fromLatin1(liveav::kTestCameraName)));
        LayerPlaying playing(url, picture.id());
        waitFor([] { return false; }, 1000);  // the camera runs, the player waits
        QElapsedTimer clock;
        clock.start();
        pusher->startPush(url.toUtf8().constData());
        if (!waitFor([&] { return playing.pictureShown(); })) {
            state.SkipWithError("no picture");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        pusher->stopPush();
        pusher->stopPreview();
    }
}

// A player of a private server's stream; the server is stopped for 3 s and
// started again, and with it the stream's publisher.
void recoverAfterRestart(benchmark::State& state)
{
    standin::PrivateRtmpServer server;
    if (!server.isUp()) {
        state.SkipWithError("no private RTMP server");
        return;
    }
    const QString url = server.url() + QStringLiteral("/restarted");
    const auto publish = [&url] {
        return std::make_unique<standin::FfmpegPublisher>(standin::FfmpegPublisher::Picture{"640x480", 15, "-g 15"},
                                                          standin::FfmpegPublisher::Sound{1000, "-c:a aac -ac 1"}, url);
    };
    auto publisher = publish();
    Window window;
    double streamBack = 0;
    for (auto _ : state) {
        waitFor([&] { return standin::rtmpPublishing(QStringLiteral("restarted"), server.statUrl()); });
        std::unique_ptr<LayerPlaying> playing = std::make_unique<LayerPlaying>(url, window.id());
        if (!waitFor([&] { return playing->pictureShown(); })) {
            state.SkipWithError("no first picture");
            break;
        }
        server.stop();
        publisher.reset();
        waitFor([] { return false; }, 3000);
        playing->callback.seen = false;
        server.start();
        QElapsedTimer clock;
        clock.start();
        publisher = publish();
        waitFor([&] { return standin::rtmpPublishing(QStringLiteral("restarted"), server.statUrl()); });
        streamBack += double(clock.elapsed());
        if (!waitFor([&] { return playing->pictureShown(); })) {
            state.SkipWithError("no picture after the restart");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["stream_back_ms"] = benchmark::Counter(streamBack, benchmark::Counter::kAvgIterations);
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("GST_PLUGIN_PATH", KOBALU_TEST_GST_PLUGIN_DIR);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    g_base = qEnvironmentVariable("KOBALU_RTMP_URL");
    if (g_base.isEmpty()) {
        std::fprintf(stderr, "bench_live: no RTMP server ($KOBALU_RTMP_URL); see the header of bench_live.cpp\n");
        return 2;
    }
    liveav::ensureGstreamer();
    // The 640x480 15 fps stream, encoded in a process of its own.
    QProcess standin;
    standin.start(QStringLiteral(KOBALU_STANDIN),
                  {QStringLiteral("--port"), QString::number(freePort()), QStringLiteral("--rtmp"), g_base});
    g_stream = g_base + QStringLiteral("/demo_teacher");
    if (!waitFor([] { return standin::rtmpPublishing(QStringLiteral("demo_teacher")); })) {
        std::fprintf(stderr, "bench_live: the demo stream did not come up\n");
        return 3;
    }
    // Streams as tutors' encoders send them (ffmpeg, in processes of their own).
    const QString stream720p30 = g_base + QStringLiteral("/bench_720p30");
    const QString streamKeyframe10s = g_base + QStringLiteral("/bench_keyframe10s");
    standin::FfmpegPublisher publisher720p30({"1280x720", 30, "-g 60"}, {1000, "-c:a aac -ar 48000 -ac 2"}, stream720p30);
    standin::FfmpegPublisher publisherKeyframe10s({"640x480", 15, "-g 150 -keyint_min 150 -sc_threshold 0"},
                                                  {1000, "-c:a aac -ac 1"}, streamKeyframe10s);
    if (!waitFor([] {
            return standin::rtmpPublishing(QStringLiteral("bench_720p30"))
                && standin::rtmpPublishing(QStringLiteral("bench_keyframe10s"));
        })) {
        std::fprintf(stderr, "bench_live: the ffmpeg streams did not come up\n");
        return 3;
    }
    benchmark::RegisterBenchmark("live/first_frame", firstFrame<LayerPlaying>, &g_stream)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("live/baseline", firstFrame<BarePlaying>, &g_stream)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("live/first_frame_720p30", firstFrame<LayerPlaying>, &stream720p30)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("live/baseline_720p30", firstFrame<BarePlaying>, &stream720p30)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("live/first_frame_keyframe10s", firstFrameKeyframe10s<LayerPlaying>, &streamKeyframe10s)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kKeyframeJoins);
    benchmark::RegisterBenchmark("live/baseline_keyframe10s", firstFrameKeyframe10s<BarePlaying>, &streamKeyframe10s)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kKeyframeJoins);
    benchmark::RegisterBenchmark("live/play_cpu", playCpu<LayerPlaying>)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("live/baseline_cpu", playCpu<BarePlaying>)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("live/latency", latency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("live/recover_after_restart", recoverAfterRestart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    standin.terminate();
    standin.waitForFinished(3000);
    return 0;
}
