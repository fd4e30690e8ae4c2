#pragma once
// The homework-help live room. Its live video, queues and chat come later; for
// now it keeps what the main window hands it and only closes.

#include <QMainWindow>

#include "Socket/EchoFormats.h"

class Bridge;

class HomeWorkTimeStudio : public QMainWindow {
    Q_OBJECT
public:
    explicit HomeWorkTimeStudio(QWidget* parent = nullptr);

    void setUserInfo(const CoachFormat& coach, const QString& pageName);
    void enterRoom(QString stream, QString roomKey, QString questionId, QString fromId, QString fromName,
                   QString status);
    // True from enterRoom until the room ends.
    bool isInRoom() const { return m_inRoom; }

    const CoachFormat& coach() const { return m_coach; }
    QString pageName() const { return m_pageName; }
    QString stream() const { return m_stream; }
    QString roomKey() const { return m_roomKey; }
    QString questionId() const { return m_questionId; }
    QString fromId() const { return m_fromId; }
    QString fromName() const { return m_fromName; }
    QString status() const { return m_status; }

signals:
    void sigHideMainWnd(bool hide);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Bridge* m_bridge;
    CoachFormat m_coach;
    QString m_pageName;
    QString m_stream;
    QString m_roomKey;
    QString m_questionId;
    QString m_fromId;
    QString m_fromName;
    QString m_status;
    bool m_inRoom = false;
};
