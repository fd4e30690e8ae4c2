#pragma once
// The device names of the layer. They are the very strings the device check
// (Perivo) stores in "config/deviceCfg.ini", because both take them from
// here: cameras from GStreamer's device monitor, speakers and microphones
// from the sound server (platform::AudioDevices).
//
// Test-pattern camera: a GStreamer device provider that only the tests build
// (tests/support/testcamera, plugin "kobalutestcamera") lists one camera
// named kTestCameraName. Tests register it by putting the plugin's folder on
// GST_PLUGIN_PATH (KOBALU_TEST_GST_PLUGIN_DIR at build time); every program
// started with that environment, Perivo and the client alike, then lists it.
// No installed program carries the plugin, so users never see it.

#include <QList>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace liveav {

constexpr const char* kTestCameraName = "Kobalu Test Pattern Camera";

struct LiveCamera {
    QString name;        // the monitor's display name
    QString devicePath;  // "/dev/videoN" for a V4L2 camera, else empty
};

QList<LiveCamera> cameras();
QStringList cameraNames();
QStringList speakerNames();
QStringList microphoneNames();

// A device list as a count call read it, for the name and select calls after it.
class DeviceList {
public:
    int refresh(const QStringList& names);
    // Writes entry `index` as UTF-8 into kDeviceNameBytes bytes (whole
    // characters only); an empty text and false for a bad index.
    bool name(int index, char* out) const;
    bool contains(int index) const { return index >= 0 && index < int(m_names.size()); }
    // The entry's UTF-8 name; empty for a bad index.
    std::string at(int index) const { return contains(index) ? m_names[size_t(index)] : std::string(); }

private:
    std::vector<std::string> m_names;
};

// Initialises GStreamer once for the process (safe from any thread).
void ensureGstreamer();

} // namespace liveav
