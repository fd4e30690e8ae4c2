#include "StreamGuard.h"

#include "OutsideAddress.h"

#include <gst/base/gstbasesrc.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace liveav {

namespace {

// A need-context request is what a demuxer's own downloader passes on to the
// demuxer, and a bin to its pipeline; no element answers this one.
constexpr const char* kRefusedContext = "liveav.refused-stream";

bool isWebProtocol(const gchar* protocol)
{
    return outsideaddress::isWebAddress(QString::fromUtf8(protocol) + QStringLiteral("://"));
}

// Fixed before the refusing source is registered; GStreamer reads them then.
gchar** g_refusedProtocols = nullptr;
guint g_refusedRank = GST_RANK_PRIMARY;

struct RefusedSource {
    GstBaseSrc parent;
    gchar* uri;
};

struct RefusedSourceClass {
    GstBaseSrcClass parent;
};

GstURIType refusedUriType(GType)
{
    return GST_URI_SRC;
}

const gchar* const* refusedProtocols(GType)
{
    return g_refusedProtocols;
}

gchar* refusedGetUri(GstURIHandler* handler)
{
    return g_strdup(reinterpret_cast<RefusedSource*>(handler)->uri);
}

// Takes every address, so that no other source is tried for it.
gboolean refusedSetUri(GstURIHandler* handler, const gchar* uri, GError**)
{
    auto* self = reinterpret_cast<RefusedSource*>(handler);
    g_free(self->uri);
    self->uri = g_strdup(uri);
    return TRUE;
}

void refusedUriHandlerInit(gpointer iface, gpointer)
{
    auto* handler = static_cast<GstURIHandlerInterface*>(iface);
    handler->get_type = refusedUriType;
    handler->get_protocols = refusedProtocols;
    handler->get_uri = refusedGetUri;
    handler->set_uri = refusedSetUri;
}

gboolean refusedStart(GstBaseSrc* source)
{
    tellRefused(GST_ELEMENT(source));
    // The address may carry a key: it is not written down.
    GST_ELEMENT_ERROR(source, RESOURCE, OPEN_READ, ("Not a web address inside a stream; nothing was opened."),
                      (nullptr));
    return FALSE;
}

} // namespace

// GObject's type macros want a C name and these exact function names.
G_DEFINE_TYPE_WITH_CODE(RefusedSource, liveav_refused_source, GST_TYPE_BASE_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, refusedUriHandlerInit))

static void liveav_refused_source_finalize(GObject* object)
{
    g_free(reinterpret_cast<RefusedSource*>(object)->uri);
    G_OBJECT_CLASS(liveav_refused_source_parent_class)->finalize(object);
}

static void liveav_refused_source_class_init(RefusedSourceClass* klass)
{
    static GstStaticPadTemplate source = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
    G_OBJECT_CLASS(klass)->finalize = liveav_refused_source_finalize;
    gst_element_class_add_static_pad_template(GST_ELEMENT_CLASS(klass), &source);
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Refused address source", "Source",
                                          "Stands for every address but a web one inside a live stream; opens nothing",
                                          "Kobalu");
    GST_BASE_SRC_CLASS(klass)->start = refusedStart;
}

static void liveav_refused_source_init(RefusedSource* self)
{
    self->uri = nullptr;
}

namespace {

gboolean registerRefusedSource(GstPlugin* plugin)
{
    return gst_element_register(plugin, "liveavrefusedsrc", g_refusedRank, liveav_refused_source_get_type());
}

// Every address kind some source of this installation opens, but the web's;
// and a rank above all of those sources, so that the refusing one is chosen.
void collectRefusedProtocols()
{
    std::vector<std::string> protocols;
    guint rank = GST_RANK_PRIMARY;
    GList* factories = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_ANY, GST_RANK_NONE);
    for (GList* item = factories; item; item = item->next) {
        auto* factory = GST_ELEMENT_FACTORY(item->data);
        if (gst_element_factory_get_uri_type(factory) != GST_URI_SRC)
            continue;
        rank = std::max(rank, gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)));
        for (const gchar* const* p = gst_element_factory_get_uri_protocols(factory); p && *p; ++p) {
            gchar* down = g_ascii_strdown(*p, -1);
            if (!isWebProtocol(down) && std::find(protocols.begin(), protocols.end(), down) == protocols.end())
                protocols.emplace_back(down);
            g_free(down);
        }
    }
    gst_plugin_feature_list_free(factories);
    g_refusedProtocols = g_new0(gchar*, protocols.size() + 1);
    for (size_t i = 0; i < protocols.size(); ++i)
        g_refusedProtocols[i] = g_strdup(protocols[i].c_str());
    g_refusedRank = rank + 1;
}

} // namespace

void fetchOnlyWebInsideStreams()
{
    static std::once_flag once;
    std::call_once(once, [] {
        collectRefusedProtocols();
        gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "liveavguard",
                                   "Opens nothing but web addresses inside live streams", registerRefusedSource, "1.0",
                                   "Proprietary", "Kobalu", "Kobalu", "Kobalu");
    });
}

void tellRefused(GstElement* element)
{
    gst_element_post_message(element, gst_message_new_need_context(GST_OBJECT(element), kRefusedContext));
}

bool isRefusal(GstMessage* message)
{
    const gchar* type = nullptr;
    return GST_MESSAGE_TYPE(message) == GST_MESSAGE_NEED_CONTEXT && gst_message_parse_context_type(message, &type)
        && std::strcmp(type, kRefusedContext) == 0;
}

} // namespace liveav
