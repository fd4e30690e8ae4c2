#include "MainWindow/HomeWorkTimeStudio/HomeWorkTimeStudio.h"

#include "BusinessLogicLayer/Bridge.h"
#include "widgets/DialogMessage.h"

#include <QCloseEvent>

HomeWorkTimeStudio::HomeWorkTimeStudio(QWidget* parent)
    : QMainWindow(parent)
    , m_bridge(new Bridge(this))
{
    // A room is a window of its own even though the main window owns it.
    setWindowFlags(windowFlags() | Qt::Window);
    resize(1280, 618);
    setWindowTitle(QStringLiteral("作业辅导直播间"));
    setCentralWidget(new QWidget(this));
}

void HomeWorkTimeStudio::setUserInfo(const CoachFormat& coach, const QString& pageName)
{
    m_coach = coach;
    m_pageName = pageName;
}

void HomeWorkTimeStudio::enterRoom(QString stream, QString roomKey, QString questionId, QString fromId,
                                   QString fromName, QString status)
{
    m_stream = stream;
    m_roomKey = roomKey;
    m_questionId = questionId;
    m_fromId = fromId;
    m_fromName = fromName;
    m_status = status;
    m_inRoom = true;
}

void HomeWorkTimeStudio::closeEvent(QCloseEvent* event)
{
    if (m_inRoom && DialogMessage::showMessage(QStringLiteral("是否要退出直播间？"),
                                               DialogMessage::OkButton | DialogMessage::CancelButton) != 1) {
        event->ignore();
        return;
    }
    m_inRoom = false;
    event->accept();
    emit sigHideMainWnd(false);
}
