#pragma once
// What a stream may make the layer fetch, and how a stream that the layer
// refuses is told to the player that carries it.
//
// A stream's own addresses come from outside like its address: an HLS
// playlist names its fragments, keys and variant playlists, and the demuxer
// makes a source for each from its address, inside the pipeline or in a
// downloader of its own that no bin holds. Only web addresses (http, https)
// may be fetched there. So, once per process, every other kind of address
// that GStreamer could open (a file, a descriptor, data, a port, a device...)
// resolves to a source that opens nothing: it fails as a connection would,
// and tells so in a way that reaches the player's bus from either place. A
// stream that is not what its address says (FlvTags.h) is told the same way.

#include <gst/gst.h>

namespace liveav {

// Installs the refusing source for every address kind but http and https.
void fetchOnlyWebInsideStreams();

// Tells the pipeline that holds `element` (or the element a downloader works
// for) that the stream was refused: its address, or what it carries, is not
// what the layer plays. Callable from any thread.
void tellRefused(GstElement* element);
// True for the message tellRefused posts.
bool isRefusal(GstMessage* message);

} // namespace liveav
