#pragma once
// The system's playback and recording devices and their defaults. On Linux the
// sound server is PulseAudio (PipeWire serves the same protocol); device names
// are the server's names, which are also the names Qt Multimedia reports.

#include <QList>
#include <QString>

namespace platform {

enum class AudioFlow { Playback = 0, Recording = 1 };

struct AudioDevice {
    QString name;         // the server's name, e.g. "alsa_output.pci-0000_00_1f.3.analog-stereo"
    QString description;  // the human-readable one
};

class AudioDevices {
public:
    virtual ~AudioDevices() = default;
    // False when no sound server answers (then every other call fails too).
    virtual bool available() = 0;
    // Devices of one direction in the server's order; monitors of playback
    // devices are not recording devices and are left out.
    virtual QList<AudioDevice> devices(AudioFlow flow) = 0;
    // Name of the current default device; a null string when it cannot be read.
    virtual QString defaultDevice(AudioFlow flow) = 0;
    // Makes the named device the default; false when the server refused or
    // could not be reached. The change is system-wide and outlives the program.
    virtual bool setDefaultDevice(AudioFlow flow, const QString& name) = 0;

    static AudioDevices& instance();
#ifdef KOBALU_TEST_HOOKS
    static void setInstance(AudioDevices* replacement);
#endif
};

} // namespace platform
