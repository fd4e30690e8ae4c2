/*
 * Camera names and handles come from a fresh GStreamer probe on each call, speaker and microphone
 * names from the platform's audio devices. An index means a position in such a list, so it holds
 * only as long as the devices stay the same between the call that listed them and the call that
 * uses it. DeviceList keeps one reading of names for that reason.
 */
#include "LiveDevices.h"

#include <gst/gst.h>

#include <algorithm>
#include <mutex>

#include "AudioDevices.h"
#include "GstCommon.h"
#include "LiveAv.h"

namespace liveav {

namespace {

// The cameras in the monitor's order, each a new reference.
GList* probeCameras()
{
    ensureGstreamer();
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    // The list holds its own references, so the devices outlive the monitor; the caller must
    // release both list and devices.
    gst_object_unref(monitor);
    return devices;
}

QString propertyText(GstDevice* device, const char* key)
{
    GstStructure* props = gst_device_get_properties(device);
    QString value;
    if (props) {
        // A missing key, or one whose value is not a string, gives null here and leaves the result
        // empty.
        if (const gchar* text = gst_structure_get_string(props, key))
            value = QString::fromUtf8(text);
        gst_structure_free(props);
    }
    return value;
}

QStringList audioNames(platform::AudioFlow flow)
{
    QStringList names;
    for (const auto& device : platform::AudioDevices::instance().devices(flow))
        names.append(device.name);
    return names;
}

} // namespace

int DeviceList::refresh(const QStringList& names)
{
    m_names.clear();
    for (const QString& name : names)
        m_names.push_back(name.toStdString());
    return int(m_names.size());
}

bool DeviceList::name(int index, char* out) const
{
    if (!out)
        return false;
    // Set first, so that a bad index leaves an empty text and not the buffer's old content.
    out[0] = 0;
    if (!contains(index))
        return false;
    const std::string& full = m_names[size_t(index)];
    // One byte is kept for the terminator. If a three-byte character starts at byte 510 of a
    // longer name, cut starts at 511, steps back to 510, and the character is left out whole.
    size_t cut = std::min(full.size(), size_t(kDeviceNameBytes - 1));
    // Never cut a UTF-8 sequence in half.
    while (cut > 0 && cut < full.size() && (static_cast<unsigned char>(full[cut]) & 0xC0) == 0x80)
        --cut;
    std::copy(full.begin(), full.begin() + long(cut), out);
    out[cut] = 0;
    return true;
}

void ensureGstreamer()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

QList<LiveCamera> cameras()
{
    QList<LiveCamera> list;
    GList* devices = probeCameras();
    for (GList* item = devices; item; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        gchar* name = gst_device_get_display_name(device);
        list.append({QString::fromUtf8(name), propertyText(device, "device.path")});
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    return list;
}

QStringList cameraNames()
{
    QStringList names;
    for (const LiveCamera& camera : cameras())
        names.append(camera.name);
    return names;
}

GstDevice* cameraDevice(int index)
{
    GList* devices = probeCameras();
    GstDevice* found = nullptr;
    // The clamp keeps a negative index from turning into a huge unsigned one; the second test then
    // rejects it. Past the end g_list_nth gives null.
    if (GList* item = g_list_nth(devices, guint(qMax(0, index))); item && index >= 0)
        found = GST_DEVICE(gst_object_ref(item->data));
    // This drops the list's references. The one taken above keeps the found device alive, and the
    // caller must unref it.
    g_list_free_full(devices, gst_object_unref);
    return found;
}

QStringList speakerNames()
{
    return audioNames(platform::AudioFlow::Playback);
}

QStringList microphoneNames()
{
    return audioNames(platform::AudioFlow::Recording);
}

} // namespace liveav
