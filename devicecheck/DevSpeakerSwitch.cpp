#include "DevSpeakerSwitch.h"

#include <QDebug>
#include <cstdio>

#include "AudioDevices.h"

void DevSpeakerSwitch::switchDevice(const QString& name)
{
    qDebug() << "devName: " << name;
    m_devName = name;
    qDebug() << "m_devName: " << m_devName;
    switchDefaultEndpoint();
}

void DevSpeakerSwitch::switchDefaultEndpoint()
{
    auto& audio = platform::AudioDevices::instance();
    const platform::AudioFlow flow = m_flow == 1 ? platform::AudioFlow::Recording : platform::AudioFlow::Playback;

    // A wanted name that is part of the default's name needs no switch; an
    // empty one is part of every name.
    const QString current = audio.defaultDevice(flow);
    if (!current.isNull() && current.contains(m_devName))
        return;

    const auto devices = audio.devices(flow);
    std::printf("count: %d\n", static_cast<int>(devices.size()));
    for (int i = 0; i < devices.size(); ++i) {
        std::printf("Audio Device %d: %s\n", i, devices.at(i).name.toUtf8().constData());
        if (devices.at(i).name.contains(m_devName)) {
            // The caller carries on either way; a refused switch leaves the old default.
            audio.setDefaultDevice(flow, devices.at(i).name);
            break;
        }
    }
    std::fflush(stdout);
}
