#include "MainWindow/HomeWorkTimeStudio/HomeWorkTimeStudio.h"

#include "MainWindow/RoomParts/UICamera.h"
#include "MainWindow/RoomParts/UIChat.h"
#include "Utils/ApiLog.h"
#include "Utils/Session.h"
#include "Utils/Utils.h"
#include "widgets/UIToast.h"

#include <QTimer>

namespace {
constexpr int kToastMs = 3000;
const char* const kVoiceOnly = "3";
} // namespace

// A window without a parent widget. With the owner hidden while the room
// shows, a child window would leave no main window on screen, and every
// other window that closes (the picture preview, the file dialog) would end
// the loop, which closes the room, which asks the student whether to leave.
// And the videos draw into native windows: Qt makes every widget of a native
// window's parent widget native too, so the main window's widgets would
// become native children of a top-level window whose X window the main
// window makes anew for each invitation.
HomeWorkTimeStudio::HomeWorkTimeStudio(QWidget* owner)
    : LiveStudio(QStringLiteral("作业辅导直播间"), Requests::Room::HomeworkHelp, nullptr), m_owner(owner)
{
}

void HomeWorkTimeStudio::setUserInfo(const CoachFormat& coach, const QString& pageName)
{
    m_coach = coach;
    m_pageName = pageName;
}

void HomeWorkTimeStudio::enterRoom(QString stream, QString roomKey, QString questionId, QString fromId,
                                   QString fromName, QString status)
{
    endRunningVisit();
    m_channel = stream;
    m_roomId = roomKey;
    m_questionId = questionId;
    m_teacherUserId = fromId;
    m_teacherName = fromName;
    m_videoType = status;
    m_micState = 1;
    beginVisit();
}

void HomeWorkTimeStudio::prepareVisit()
{
    camera()->refreshDevices();
}

NetMessage HomeWorkTimeStudio::joinMicQueueRequest() const
{
    return Requests::joinMicQueueHomework(m_channel, m_videoType, m_questionId);
}

NetMessage HomeWorkTimeStudio::leaveRequest() const
{
    return m_micState == 2 ? Requests::closeMic(m_room, m_channel) : Requests::unregMic(m_room, m_channel);
}

void HomeWorkTimeStudio::showEndingNotice(const QString& text)
{
    UIToast::showToast(text, m_owner, kToastMs);
}

void HomeWorkTimeStudio::debugLog(const QString& word)
{
    NetMessage msg;
    Utils::apiLogDebug(msg, word, m_pageName, m_coach.fromId, m_coach.stream, m_coach.questionId, currentUserName);
    send(msg);
}

void HomeWorkTimeStudio::pushStreamLog(const QStringList& states, bool afterLeaving)
{
    const int visit = visitNumber();
    QTimer::singleShot(100, this, [this, states, afterLeaving, visit, roomId = m_roomId, channel = m_channel,
                                   camera = m_teacherCameraAddress, document = m_documentAddress,
                                   push = m_pushAddress, teacherId = m_teacherUserId, teacherName = m_teacherName] {
        // A visit that ended meanwhile logs nothing more, unless the log is of its end.
        if (!afterLeaving && (visit != visitNumber() || !visitAlive()))
            return;
        for (const QString& state : states) {
            NetMessage msg;
            Utils::apiLogPushStream(msg, state, roomId, channel, camera, document, push, teacherId, teacherName);
            send(msg);
        }
    });
}

void HomeWorkTimeStudio::beforeJoinGroup()
{
    debugLog(QStringLiteral("join_group"));
}

void HomeWorkTimeStudio::afterJoinMicQueueSent()
{
    debugLog(QStringLiteral("join_mic"));
}

void HomeWorkTimeStudio::onWaiting()
{
    // The tutor's camera and the document camera play while the student waits.
    getRoomInfo();
}

void HomeWorkTimeStudio::onJoinedMicQueue(bool ok, const QString& text)
{
    if (ok) {
        getRoomInfo();
        camera()->placeOverlays();
        return;
    }
    endVisit(text);
}

void HomeWorkTimeStudio::onAgreeMic(bool own)
{
    getMicQueue();
    if (own) {
        getMessage();
        UIToast::showToast(QStringLiteral("连麦成功"), this, kToastMs);
        m_micState = 2;
    }
    pushStreamLog({QStringLiteral("agree")});
}

void HomeWorkTimeStudio::afterTutorEnded()
{
    pushStreamLog({QStringLiteral("discon"), QStringLiteral("end")}, true);
}

bool HomeWorkTimeStudio::quietCloseMicFailure(const QString& text) const
{
    return LiveStudio::quietCloseMicFailure(text) || text == QStringLiteral("该学生已退出[close_mic]");
}

bool HomeWorkTimeStudio::cameraOnForPush() const
{
    return m_videoType != QLatin1String(kVoiceOnly);
}

void HomeWorkTimeStudio::onPushStatus(MsgType type, const QString& text)
{
    LiveStudio::onPushStatus(type, text);
    if (type == MsgProgress && text.contains(QStringLiteral("连接成功")))
        pushStreamLog({QStringLiteral("success")});
    else if (type == MsgError)
        pushStreamLog({QStringLiteral("failed")});
}

void HomeWorkTimeStudio::afterCleanup()
{
    // The chat page starts empty on the next visit.
    chat()->reloadView();
}
