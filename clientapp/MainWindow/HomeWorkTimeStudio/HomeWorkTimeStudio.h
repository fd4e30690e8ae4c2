#pragma once
// The live room in which a tutor helps the student with a homework question
// after an accepted invitation. Beside the tutor room's visit it writes the
// remote room logs, tells most failures in toasts, can be a voice-only help
// (the camera stays closed), leaves the queue instead of hanging up while the
// student was not yet on the microphone, and applies the chosen devices again
// on every entry.

#include "MainWindow/RoomParts/LiveStudio.h"
#include "Socket/EchoFormats.h"

class HomeWorkTimeStudio : public LiveStudio {
    Q_OBJECT
public:
    // The owner (the main window) is the parent of the room's toasts, not of
    // the room; it deletes the room when it goes.
    explicit HomeWorkTimeStudio(QWidget* owner = nullptr);

    void setUserInfo(const CoachFormat& coach, const QString& pageName);
    // stream, room key, question id, tutor id, tutor name, status ("3": voice only).
    void enterRoom(QString stream, QString roomKey, QString questionId, QString fromId, QString fromName,
                   QString status);

    const CoachFormat& coach() const { return m_coach; }
    QString pageName() const { return m_pageName; }
    QString stream() const { return channel(); }
    QString roomKey() const { return roomId(); }
    QString questionId() const { return m_questionId; }
    QString fromId() const { return m_teacherUserId; }
    QString fromName() const { return teacherName(); }
    QString status() const { return m_videoType; }
    // 1 queued or waiting (the leave sends "unreg_mic"), 2 on the microphone ("close_mic").
    int state() const { return m_micState; }

protected:
    void prepareVisit() override;
    NetMessage joinMicQueueRequest() const override;
    NetMessage leaveRequest() const override;
    void showEndingNotice(const QString& text) override;
    void beforeJoinGroup() override;
    void afterJoinMicQueueSent() override;
    void onWaiting() override;
    void onJoinedMicQueue(bool ok, const QString& text) override;
    void onAgreeMic(bool own) override;
    void afterTutorEnded() override;
    bool quietCloseMicFailure(const QString& text) const override;
    bool cameraOnForPush() const override;
    void onPushStatus(MsgType type, const QString& text) override;
    bool checksDownloadedPicture() const override { return false; }
    void afterCleanup() override;

private:
    void debugLog(const QString& word);
    // Sent 100 ms later, as the service's log expects the steps apart, with
    // the values of the visit that asked, whatever begins meanwhile.
    void pushStreamLog(const QStringList& states, bool afterLeaving = false);

    QWidget* m_owner;
    CoachFormat m_coach;
    QString m_pageName;
    QString m_questionId;
    QString m_teacherUserId;
    QString m_videoType;
    int m_micState = 1;
};
