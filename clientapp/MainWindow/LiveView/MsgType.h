#pragma once
// The kind of a room status line. The pusher and the camera panel report with
// it (sigPushStatus), the chat panel and the toolbar show it: the chat panel
// writes 0, 2 and 3 as system lines, the toolbar shows 0 in white and 2 and 3
// in red.

#include <QMetaType>

enum MsgType {
    MsgProgress = 0,     // a step of the push ("连接成功" and the like)
    MsgPushStopped = 1,  // the push was stopped; shown nowhere
    MsgNotice = 2,
    MsgError = 3,
};

Q_DECLARE_METATYPE(MsgType)
