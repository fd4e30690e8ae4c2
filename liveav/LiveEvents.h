#pragma once
// The event ids the layer reports, and the one table that maps what the
// GStreamer pipelines tell (bus messages, pad probes, element statistics,
// device monitor messages) to them.

namespace liveav {

namespace PlayEvt {
constexpr int Connected = 2001;        // the network source delivers its first data
constexpr int PullStarted = 2002;      // a stream was found in it and is being decoded
constexpr int FirstFrame = 2004;       // the first picture reached the window
constexpr int End = 2006;              // not sent: a live stream that ends has lost its connection (3004)
constexpr int Loading = 2007;          // buffering
constexpr int VideoDecodeFail = 2101;
constexpr int AudioDecodeFail = 2102;
constexpr int VideoLag = 2105;         // the picture stands still while the stream plays (or sound plays without it)
constexpr int Reconnecting = 2103;
constexpr int DnsFail = 3001;
constexpr int ConnectFail = 3002;
constexpr int HandshakeFail = 3003;
constexpr int ServerClosed = 3004;
constexpr int Disconnected = -2301;    // reconnect attempts used up
constexpr int NetStatus = 200002;      // a player's periodic status (this layer sends none)
} // namespace PlayEvt

namespace PushEvt {
constexpr int Connected = 1001;        // the server answered the connection
constexpr int PushBegin = 1002;        // media bytes leave after the connection
constexpr int CameraStarted = 1003;
constexpr int CameraRemoved = 1009;
constexpr int CameraAvailable = 1010;
constexpr int Reconnecting = 1102;
constexpr int DnsFail = 3001;
constexpr int ConnectFail = 3002;
constexpr int HandshakeFail = 3003;
constexpr int ServerClosed = 3004;
constexpr int OpenCameraFail = -1301;
constexpr int OpenMicFail = -1302;
constexpr int VideoEncodeFail = -1303;
constexpr int AudioEncodeFail = -1304;
constexpr int Disconnected = -1307;    // reconnect attempts used up
constexpr int CameraBusy = -1308;
constexpr int NetStatus = 200001;      // parameter "NET_SPEED": kbit/s sent in the last second
} // namespace PushEvt

// What a pipeline told, as the backends classify it.
enum class BusFact {
    SourceFirstData,    // pad probe: first buffer out of the network source
    StreamFound,        // decodebin exposed a decoded pad
    FirstPicture,       // pad probe: first buffer at the video sink
    Buffering,          // GST_MESSAGE_BUFFERING below 100 %
    PictureStalled,     // no new picture for a while since the stream was found
    VideoDecodeError,   // GST_MESSAGE_ERROR/WARNING, STREAM domain, from a video decoder
    AudioDecodeError,   // the same from an audio decoder
    ResolveFailed,      // network element error, GResolverError (or RESOURCE NOT_FOUND), before any data
    ConnectFailed,      // network element error RESOURCE OPEN_READ/OPEN_WRITE (refused), or a socket
                        // error unreachable / timed out / host not found, before any data; or an
                        // address of a kind the layer does not open, also one named inside a
                        // stream, or a stream that is not what its address says (StreamGuard.h)
    HandshakeFailed,    // any other network element error before any data (refusals, bad answers)
    ConnectionLost,     // network element error after data flowed, or the end of the stream (a live
                        // stream ends only when its server or publisher goes)
    Reconnecting,       // the layer schedules another connection attempt
    ReconnectsUsedUp,   // ReconnectPolicy::attempts failed in a row
    ServerAnswered,     // rtmp2sink stats: in-bytes-total > 0
    MediaSent,          // rtmp2sink stats: out-bytes-total grew after the answer
    CameraFirstFrame,   // pad probe: first buffer out of the camera
    CameraOpenFailed,   // camera element error (not busy)
    CameraInUse,        // camera element error RESOURCE_ERROR_BUSY
    CameraGone,         // GST_MESSAGE_DEVICE_REMOVED for the chosen camera
    CameraBack,         // GST_MESSAGE_DEVICE_ADDED of a camera with its name
    MicFailed,          // microphone element error
    VideoEncoderError,  // video encoder element error
    AudioEncoderError,  // audio encoder element error
    SecondTick,         // once a second while pushing: NET_SPEED
};

enum class Role { Player, Pusher };

// The event id of a fact for a player or a pusher; 0 when it reports nothing.
int eventFor(Role role, BusFact fact);

} // namespace liveav
