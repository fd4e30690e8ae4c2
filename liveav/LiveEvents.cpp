/*
 * A fact and a role go in, an event id comes out, looked up in one constant table that both roles
 * share. Because 0 stands for silence, no real event may use that id. A new fact needs a row here,
 * or it is silently dropped for both roles.
 */
#include "LiveEvents.h"

namespace liveav {
namespace {

// The table fills rows by position, so the order of these fields must match its columns.
struct Row {
    BusFact fact;
    // Some ids are the same for both roles and others differ: ConnectionLost gives 3004 to both,
    // while Reconnecting gives 2103 here and 1102 for a pusher.
    int player;
    int pusher;
};

// fact                               player                      pusher
constexpr Row kTable[] = {
    {BusFact::SourceFirstData,   PlayEvt::Connected,       0},
    {BusFact::StreamFound,       PlayEvt::PullStarted,     0},
    {BusFact::FirstPicture,      PlayEvt::FirstFrame,      0},
    {BusFact::Buffering,         PlayEvt::Loading,         0},
    {BusFact::PictureStalled,    PlayEvt::VideoLag,        0},
    {BusFact::VideoDecodeError,  PlayEvt::VideoDecodeFail, 0},
    {BusFact::AudioDecodeError,  PlayEvt::AudioDecodeFail, 0},
    {BusFact::ResolveFailed,     PlayEvt::DnsFail,         PushEvt::DnsFail},
    {BusFact::ConnectFailed,     PlayEvt::ConnectFail,     PushEvt::ConnectFail},
    {BusFact::HandshakeFailed,   PlayEvt::HandshakeFail,   PushEvt::HandshakeFail},
    {BusFact::ConnectionLost,    PlayEvt::ServerClosed,    PushEvt::ServerClosed},
    {BusFact::Reconnecting,      PlayEvt::Reconnecting,    PushEvt::Reconnecting},
    {BusFact::ReconnectsUsedUp,  PlayEvt::Disconnected,    PushEvt::Disconnected},
    {BusFact::ServerAnswered,    0,                        PushEvt::Connected},
    {BusFact::MediaSent,         0,                        PushEvt::PushBegin},
    {BusFact::CameraFirstFrame,  0,                        PushEvt::CameraStarted},
    {BusFact::CameraOpenFailed,  0,                        PushEvt::OpenCameraFail},
    {BusFact::CameraInUse,       0,                        PushEvt::CameraBusy},
    {BusFact::CameraGone,        0,                        PushEvt::CameraRemoved},
    {BusFact::CameraBack,        0,                        PushEvt::CameraAvailable},
    {BusFact::MicFailed,         0,                        PushEvt::OpenMicFail},
    {BusFact::VideoEncoderError, 0,                        PushEvt::VideoEncodeFail},
    {BusFact::AudioEncoderError, 0,                        PushEvt::AudioEncodeFail},
    {BusFact::SecondTick,        0,                        PushEvt::NetStatus},
};

} // namespace

int eventFor(Role role, BusFact fact)
{
    // The first matching row wins, so a second row for the same fact would have no effect.
    for (const Row& row : kTable)
        if (row.fact == fact)
            return role == Role::Player ? row.player : row.pusher;
    return 0;
}

} // namespace liveav
