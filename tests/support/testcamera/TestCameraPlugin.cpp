// A GStreamer plugin that only the tests build: a device provider listing one
// camera, "Kobalu Test Pattern Camera", whose element is a live moving test
// pattern with a clock. Tests put this folder's build output on
// GST_PLUGIN_PATH; then the live layer and the device check list the camera
// like any other. Tests may take it away and bring it back with
// gst_device_provider_device_remove/add on the provider
// (gst_device_provider_factory_get_by_name("kobalutestcamera")).
#include <gst/gst.h>

#define KOBALU_TEST_CAMERA_NAME "Kobalu Test Pattern Camera"

G_BEGIN_DECLS

#define KOBALU_TYPE_TEST_CAMERA (kobalu_test_camera_get_type())
G_DECLARE_FINAL_TYPE(KobaluTestCamera, kobalu_test_camera, KOBALU, TEST_CAMERA, GstDevice)
#define KOBALU_TYPE_TEST_CAMERA_PROVIDER (kobalu_test_camera_provider_get_type())
G_DECLARE_FINAL_TYPE(KobaluTestCameraProvider, kobalu_test_camera_provider, KOBALU, TEST_CAMERA_PROVIDER,
                     GstDeviceProvider)

G_END_DECLS

struct _KobaluTestCamera {
    // The parent must stay the first member: GObject casts the same pointer between both types.
    GstDevice parent;
};

struct _KobaluTestCameraProvider {
    GstDeviceProvider parent;
};

// These macros generate the get_type functions and refer to the class_init and init functions by
// name, so even the empty init functions below must exist.
G_DEFINE_TYPE(KobaluTestCamera, kobalu_test_camera, GST_TYPE_DEVICE)
G_DEFINE_TYPE(KobaluTestCameraProvider, kobalu_test_camera_provider, GST_TYPE_DEVICE_PROVIDER)

static GstElement* test_camera_create_element(GstDevice*, const gchar* name)
{
    GError* error = nullptr;
    // TRUE exposes the unlinked source pad of clockoverlay as a pad of the bin, so an application
    // can link the bin like a single camera source.
    GstElement* bin = gst_parse_bin_from_description(
        "videotestsrc is-live=true pattern=ball ! video/x-raw,width=640,height=480,framerate=15/1 "
        "! clockoverlay time-format=\"%H:%M:%S\" font-desc=\"Sans 28\"",
        TRUE, &error);
    if (!bin) {
        g_warning("test camera: %s", error ? error->message : "?");
        g_clear_error(&error);
        return nullptr;
    }
    // Without a name the bin keeps the one GStreamer generated.
    if (name)
        gst_object_set_name(GST_OBJECT(bin), name);
    return bin;
}

static void kobalu_test_camera_class_init(KobaluTestCameraClass* klass)
{
    GST_DEVICE_CLASS(klass)->create_element = test_camera_create_element;
}

static void kobalu_test_camera_init(KobaluTestCamera*)
{
}

static GstDevice* make_camera()
{
    // Keep these caps equal to those in test_camera_create_element(), or the device would
    // advertise a format its element does not deliver.
    GstCaps* caps = gst_caps_from_string("video/x-raw,width=640,height=480,framerate=15/1");
    GstStructure* props = gst_structure_new("kobalu-test-camera-properties", "device.api", G_TYPE_STRING,
                                            "test-pattern", nullptr);
    // The device keeps its own reference to the caps and its own copy of the properties, so both
    // locals are released below. The returned reference is still floating.
    auto* device = GST_DEVICE(g_object_new(KOBALU_TYPE_TEST_CAMERA, "display-name", KOBALU_TEST_CAMERA_NAME,
                                           "device-class", "Video/Source", "caps", caps, "properties", props,
                                           nullptr));
    gst_caps_unref(caps);
    gst_structure_free(props);
    return device;
}

static GList* provider_probe(GstDeviceProvider*)
{
    // The caller owns the list and its devices, so the floating reference is turned into a real
    // one here.
    return g_list_append(nullptr, gst_object_ref_sink(make_camera()));
}

static gboolean provider_start(GstDeviceProvider* provider)
{
    // The provider takes over the floating reference, so no sink or unref is needed. This also
    // announces the camera on the provider's bus.
    gst_device_provider_device_add(provider, make_camera());
    return TRUE;
}

// Nothing to shut down: the base class drops the listed devices itself after this returns.
static void provider_stop(GstDeviceProvider*)
{
}

static void kobalu_test_camera_provider_class_init(KobaluTestCameraProviderClass* klass)
{
    GstDeviceProviderClass* provider = GST_DEVICE_PROVIDER_CLASS(klass);
    provider->probe = provider_probe;
    provider->start = provider_start;
    provider->stop = provider_stop;
    // The class string "Source/Video" and the device's "Video/Source" both match a monitor's
    // filter, since GStreamer compares the parts between slashes, whatever their order.
    gst_device_provider_class_set_static_metadata(provider, "Kobalu test pattern camera", "Source/Video",
                                                  "A test pattern camera for the Kobalu tests", "Kobalu");
}

static void kobalu_test_camera_provider_init(KobaluTestCameraProvider*)
{
}

static gboolean plugin_init(GstPlugin* plugin)
{
    // Lookups by factory name use this string, so tests that fetch the provider depend on it. A
    // FALSE result makes loading the plugin fail.
    return gst_device_provider_register(plugin, "kobalutestcamera", GST_RANK_PRIMARY,
                                        KOBALU_TYPE_TEST_CAMERA_PROVIDER);
}

// GST_PLUGIN_DEFINE expands to PACKAGE, so it must be defined before the macro is used.
#define PACKAGE "kobalu-tests"
// The loader derives the descriptor's symbol from the library's file name, so the built file must
// carry the plugin name, as in libgstkobalutestcamera.so.
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, kobalutestcamera, "Kobalu test pattern camera", plugin_init,
                  "1.0", "Proprietary", "Kobalu", "Kobalu")
