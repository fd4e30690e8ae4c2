#pragma once
// The live room of a booked one-to-one lesson with a full-time tutor. The
// lesson page creates one window and enters it for each lesson; the queue
// requests carry the lesson and "mic_type=1", and the room's failures that
// end a visit are told in message boxes.

#include "MainWindow/RoomParts/LiveStudio.h"

class UITutorStudio : public LiveStudio {
    Q_OBJECT
public:
    explicit UITutorStudio(QWidget* parent = nullptr);

    // Keeps the lesson's values and starts a visit: captions, chat, echo
    // connections, the channel's group. Does not show the window.
    void enterRoom(QString channel, QString lessonId, QString roomId, QString teacherNickName);

    bool isEntered() const { return isInRoom(); }
    QString lessonId() const { return m_lessonId; }
    QString teacherNickName() const { return teacherName(); }

protected:
    NetMessage joinMicQueueRequest() const override;
    void showEndingNotice(const QString& text) override;
    void onGroupJoined() override;
    void onJoinedMicQueue(bool ok, const QString& text) override;
    void onAgreeMic(bool own) override;

private:
    QString m_lessonId;
};
