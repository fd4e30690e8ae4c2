// The live layer's pusher as a program of its own, for tests that run it
// where the test process cannot go (a private network namespace):
//   live_push_child <rtmp address> [<microphone launch line>]
// previews the test-pattern camera (GST_PLUGIN_PATH), without a window, and
// pushes it with the microphone (or what the launch line captures in its
// place), as the room's pusher does. Each event the pusher reports is printed
// as a line: its id, then " key=value" per parameter. It ends when its
// standard input closes, so that it never outlives the test.

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "LiveAv.h"
#include "LiveBackend.h"
#include "LiveDevices.h"

namespace {

class Printer : public liveav::LivePusherCallback {
public:
    void onEventCallback(int id, int count, const char** keys, const char** values, void*) override
    {
        std::string line = std::to_string(id);
        for (int i = 0; i < count; ++i)
            line += std::string(" ") + keys[i] + "=" + values[i];
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: live_push_child <rtmp address> [<microphone launch line>]\n");
        return 2;
    }
    if (argc > 2)
        liveav::setMicrophoneStandIn(argv[2]);
    Printer printer;
    std::unique_ptr<liveav::LivePusher> pusher(liveav::LivePusher::create());
    pusher->setCallback(&printer, nullptr);
    pusher->setVideoQualityParamPreset(liveav::LiveVideoPresetStandard, liveav::LiveVideoRatio4x3);
    pusher->setVideoFPS(15);
    if (pusher->micDeviceCount() > 0)
        pusher->selectMicDevice(0);
    const int camera = int(liveav::cameraNames().indexOf(QString::fromLatin1(liveav::kTestCameraName)));
    pusher->startPreview(0, {0, 0, 640, 480}, qMax(0, camera));
    pusher->startPush(argv[1]);
    pusher->startAudioCapture(liveav::LiveAudioSourceMicrophone);

    std::thread input([&app] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    input.detach();
    const int code = app.exec();
    pusher->setCallback(nullptr, nullptr);
    pusher->stopAudioCapture();
    pusher->stopPreview();
    pusher->stopPush();
    return code;
}
