#include "MainWindow/TutorStudio/UITutorStudio.h"

#include <QCloseEvent>
#include <QPalette>

#include "Socket/SslEchoWebSocket.h"
#include "Utils/Utils.h"
#include "log/Logger.h"
#include "widgets/DialogMessage.h"

UITutorStudio::UITutorStudio(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(tr("专职家教直播间"));
    resize(1280, 618);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QStringLiteral("#EEEEEE")));
    setPalette(pal);
    setAutoFillBackground(true);
}

void UITutorStudio::enterRoom(QString channel, QString lessonId, QString roomId, QString teacherNickName)
{
    m_channel = channel;
    m_lessonId = lessonId;
    m_roomId = roomId;
    m_teacherNickName = teacherNickName;
    m_entered = true;
    LOG_INFO(L"enter room : lesson %s, room %s", W(m_lessonId).c_str(), W(m_roomId).c_str());
    SslEchoWebSocket::instance()->joinGroup(m_channel);
}

void UITutorStudio::closeEvent(QCloseEvent* event)
{
    if (m_entered) {
        if (DialogMessage::showMessage(tr("是否要退出直播间？"), DialogMessage::OkButton | DialogMessage::CancelButton)
            != 1) {
            event->ignore();
            return;
        }
        m_entered = false;
        SslEchoWebSocket::instance()->leaveGroup(m_channel);
    }
    event->accept();
    // The group's leave frame goes out before the lesson page takes over again.
    Utils::waitMs(500);
    emit sigHideMainWnd(false);
}
