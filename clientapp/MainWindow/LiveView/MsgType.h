#pragma once
// The kind of a room status line: carried by the pusher's and the camera
// panel's sigPushStatus, shown by the chat panel and the toolbar.

#include <QMetaType>

enum MsgType {
    MsgProgress = 0,     // progress notice
    MsgPushStopped = 1,  // the push was stopped (shown nowhere)
    MsgNotice = 2,
    MsgError = 3,
};

Q_DECLARE_METATYPE(MsgType)
