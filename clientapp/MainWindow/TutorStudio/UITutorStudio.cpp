/*
 * Adapts the shared live room to a booked lesson: it stores the lesson's values, supplies the
 * queue request and reacts to the steps the base class reports. A visit runs from enterRoom
 * through the group and the microphone queue to the tutor's agreement, which loads the room.
 */
#include "MainWindow/TutorStudio/UITutorStudio.h"

#include "MainWindow/RoomParts/UICamera.h"
#include "log/Logger.h"
#include "widgets/DialogMessage.h"

UITutorStudio::UITutorStudio(QWidget* parent)
    : LiveStudio(QStringLiteral("专职家教直播间"), Requests::Room::Tutor, parent)
{
}

void UITutorStudio::enterRoom(QString channel, QString lessonId, QString roomId, QString teacherNickName)
{
    // A visit still running is ended before its channel, lesson and room are overwritten.
    endRunningVisit();
    m_channel = channel;
    m_lessonId = lessonId;
    m_roomId = roomId;
    m_teacherName = teacherNickName;
    LOG_INFO(L"enter room : lesson %s, room %s", W(m_lessonId).c_str(), W(m_roomId).c_str());
    beginVisit();
}

NetMessage UITutorStudio::joinMicQueueRequest() const
{
    return Requests::joinMicQueueTutor(m_channel, m_lessonId);
}

void UITutorStudio::showEndingNotice(const QString& text)
{
    DialogMessage::showMessage(text, DialogMessage::OkButton);
}

void UITutorStudio::onGroupJoined()
{
    statusLine(MsgProgress, QStringLiteral("登录成功"));
}

void UITutorStudio::onJoinedMicQueue(bool ok, const QString& text)
{
    // The tutor's streams start only with the tutor's "agreeMic".
    if (ok)
        return;
    // The flag is set before endVisit, so it already holds while the visit is being ended.
    m_closingFlag = true;
    endVisit(text);
}

void UITutorStudio::onAgreeMic(bool own)
{
    getMicQueue();
    // Another student's agreement changes only the queue; the room's data and messages are fetched
    // for our own.
    if (!own)
        return;
    getRoomInfo();
    camera()->placeOverlays();
    getMessage();
}
