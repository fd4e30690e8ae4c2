#pragma once
// The rooms on the real live layer: the demo streams pushed to the private
// RTMP server of scripts/test, the rooms' fixture logged in against the
// stand-in naming that server, and the test-pattern camera chosen in the
// device file as Perivo would store it.

#include <QDir>
#include <QSettings>
#include <memory>

#include "DemoStreams.h"
#include "LiveDevices.h"
#include "RoomFixture.h"
#include "RtmpServer.h"
#include "Utils/Utils.h"

namespace liverooms {

constexpr int kStreamMs = 20000;

// Empty when all is up; otherwise why the test has to skip.
inline QString start(std::unique_ptr<standin::DemoStreams>& streams, std::unique_ptr<RoomFixture>& fx)
{
    const QString base = qEnvironmentVariable("KOBALU_RTMP_URL");
    if (base.isEmpty())
        return QStringLiteral("needs the private RTMP server of scripts/test");
    if (!liveav::cameraNames().contains(QString::fromLatin1(liveav::kTestCameraName)))
        return QStringLiteral("needs the test-pattern camera (GST_PLUGIN_PATH)");
    streams = std::make_unique<standin::DemoStreams>(base);
    fx = std::make_unique<RoomFixture>(false, base);
    fx->logIn();
    QDir().mkpath(Utils::appDir() + QStringLiteral("/config"));
    QSettings devices(Utils::appDir() + QStringLiteral("/config/deviceCfg.ini"), QSettings::IniFormat);
    devices.setValue(QStringLiteral("Camera/name"), QString::fromLatin1(liveav::kTestCameraName));
    devices.sync();
    return QString();
}

inline bool demoStreamsUp()
{
    return QTest::qWaitFor([] {
        return standin::rtmpPublishing(QStringLiteral("demo_teacher"))
            && standin::rtmpPublishing(QStringLiteral("demo_document"));
    }, kStreamMs);
}

} // namespace liverooms
