/*
 * Stands in for the platform's sound devices: tests fill the public lists and defaults, and code
 * that asks through the interface gets them back by flow.
 */
#pragma once
// Audio devices held in memory; records every default switch.

#include <QPair>
#include <QStringList>

#include "AudioDevices.h"

class FakeAudioDevices : public platform::AudioDevices {
public:
    QStringList playback;
    QStringList recording;
    QString playbackDefault;
    QString recordingDefault;
    QList<QPair<platform::AudioFlow, QString>> switches;
    bool reachable = true; // false: no sound server answers

    // Only this call looks at the flag; lists and defaults answer the same either way.
    bool available() override { return reachable; }
    QList<platform::AudioDevice> devices(platform::AudioFlow flow) override
    {
        QList<platform::AudioDevice> list;
        for (const QString& name : flow == platform::AudioFlow::Playback ? playback : recording)
            list.append({name, name});
        return list;
    }
    QString defaultDevice(platform::AudioFlow flow) override
    {
        return flow == platform::AudioFlow::Playback ? playbackDefault : recordingDefault;
    }
    bool setDefaultDevice(platform::AudioFlow flow, const QString& name) override
    {
        // Each request is logged, even one naming the current default.
        switches.append({flow, name});
        (flow == platform::AudioFlow::Playback ? playbackDefault : recordingDefault) = name;
        return true;
    }
};
