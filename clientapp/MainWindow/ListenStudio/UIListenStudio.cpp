/*
 * Runs the window in which a student listens in on a live room, one visit at a time. enterRoom()
 * starts a visit with a bridge of its own and joins the echo group and the watch queue; the
 * queue's reply asks for the room info, whose stream address goes to the player. The player's
 * signals switch between the loading page and the picture. Closing, Escape, a failed room info and
 * the closeMic command all end in leave(), guarded by m_inRoom. The logout reply arrives after
 * that, so it works on its own copies of the bridge and the channel.
 */
#include "MainWindow/ListenStudio/UIListenStudio.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/ListenStudio/UIListenAreaPlay.h"
#include "MainWindow/ListenStudio/UIListenToolBar.h"
#include "Socket/SslEchoWebSocket.h"
#include "log/Logger.h"
#include "widgets/DialogMessage.h"

UIListenStudio::UIListenStudio(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("作业辅导旁听直播间"));
    setWindowIcon(QIcon(QStringLiteral(":/mainwindow/main_logo")));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);

    // The pages and the tool bar must exist before the window takes its fixed size from them.
    buildPages();
    m_toolBar = new UIListenToolBar(this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_stack);
    box->addWidget(m_toolBar);
    setFixedSize(m_player->width(), m_player->height() + m_toolBar->height());

    connect(m_player, &UIListenAreaPlay::sigStartLoad, this, &UIListenStudio::showLoading);
    connect(m_player, &UIListenAreaPlay::sigStartPlay, this, &UIListenStudio::showPlayer);
    // Stopping also leads to the player page, where the stack's background picture shows through
    // the idle player.
    connect(m_player, &UIListenAreaPlay::sigStopPlay, this, &UIListenStudio::showPlayer);
    connect(m_toolBar, &UIListenToolBar::sigSpeakerVolume, m_player, &UIListenAreaPlay::setSpeakerVolume);
}

void UIListenStudio::buildPages()
{
    m_stack = new QStackedWidget(this);
    m_player = new UIListenAreaPlay(m_stack);
    m_loadingPage = new QWidget(m_stack);
    auto* label = new QLabel(m_loadingPage);
    label->setFixedSize(112, 44);
    // The label does not own its movie, so the dialog does. It stands still until showLoading()
    // starts it.
    m_loadingMovie = new QMovie(QStringLiteral(":/mianwindow_tutor/loading"), QByteArray(), this);
    m_loadingMovie->setScaledSize(QSize(112, 44));
    label->setMovie(m_loadingMovie);
    auto* loadingBox = new QVBoxLayout(m_loadingPage);
    loadingBox->addWidget(label, 0, Qt::AlignCenter);
    m_stack->addWidget(m_player);
    m_stack->addWidget(m_loadingPage);
    m_stack->setCurrentWidget(m_loadingPage);
}

void UIListenStudio::showLoading()
{
    m_loadingMovie->start();
    m_stack->setCurrentWidget(m_loadingPage);
    m_stack->setStyleSheet(QStringLiteral("QStackedWidget{background-color: #000000;}"));
}

void UIListenStudio::showPlayer()
{
    // Stopped so that the animation does not run on behind the player page.
    m_loadingMovie->stop();
    m_stack->setCurrentWidget(m_player);
    m_stack->setStyleSheet(QStringLiteral("QStackedWidget{border-image: url(:/mainwindow/camera_bk_big);}"));
}

// ---- Visits ------------------------------------------------------------------------------

void UIListenStudio::enterRoom(const QString& channel, const QString& roomId)
{
    // A visit still on ends first, so the old group and listener place are left.
    leave();
    // Set before any request, because the reply slots ignore what comes while it is false.
    m_inRoom = true;
    m_closeMic = false;
    m_channel = channel;
    m_roomId = roomId;
    // Each visit gets a new bridge, as the last one may still be waiting for its logout reply.
    m_bridge = new Bridge(this);
    BusinessLogicManager* logic = m_bridge->businessLogicManager();
    connect(logic, &BusinessLogicManager::sigJoinWatchQueue, this, &UIListenStudio::on_join_watch_queue);
    connect(logic, &BusinessLogicManager::sigGetRoomInfo, this, &UIListenStudio::on_get_room_info);
    // The echo server's answers to joining and leaving the group tell a listener nothing.
    connect(SslEchoWebSocket::instance(), &SslEchoWebSocket::sigEchoCommand, this, &UIListenStudio::on_command,
            Qt::UniqueConnection);
    SslEchoWebSocket::instance()->joinGroup(channel);
    joinWatchQueue();
}

// Every way out of a visit comes here; a close asked again (by the opener,
// after a box, by Escape) finds the visit over and reports nothing more.
void UIListenStudio::leave()
{
    if (!m_inRoom)
        return;
    // Cleared first, so a call that comes back here during the steps below returns at once.
    m_inRoom = false;
    // The stream stops before anything else, so nothing draws into a window that goes.
    m_player->stopPlay();
    // This must precede logoutWatchQueue(): it cuts every connection from the manager to this
    // window, and would also cut the one made there for the logout reply.
    m_bridge->businessLogicManager()->disconnect(this);
    logoutWatchQueue();
    m_bridge = nullptr;
    disconnect(SslEchoWebSocket::instance(), &SslEchoWebSocket::sigEchoCommand, this, &UIListenStudio::on_command);
    // Sent last, when the visit is fully over and a handler may begin another. It also goes out
    // when enterRoom() ends a running visit.
    emit sigCloseListenStudio();
}

void UIListenStudio::closeEvent(QCloseEvent* event)
{
    // The base handler is not called, as it would call reject(), which leads back to close().
    // Accepting hides the dialog and so ends exec().
    leave();
    event->accept();
}

void UIListenStudio::reject()
{
    // Escape calls reject(), which by default hides the dialog without a close event; going
    // through close() makes sure leave() runs.
    close();
}

// ---- Requests ----------------------------------------------------------------------------

void UIListenStudio::joinWatchQueue()
{
    LOG_INFO(L"join_watch_queue : begin");
    NetMessage msg = Requests::joinWatchQueue(m_channel);
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UIListenStudio::getRoomInfo()
{
    LOG_INFO(L"get_room_info : begin");
    NetMessage msg = Requests::getRoomInfo(m_roomId);
    m_bridge->businessLogicManager()->netRequest(msg);
}

// The reply finds the room between visits or in the next one; it answers for
// the visit that sent it, whose bridge then goes.
void UIListenStudio::logoutWatchQueue()
{
    LOG_INFO(L"logout_watch_queue : begin");
    // A local copy, because leave() clears m_bridge right after this call and the next visit sets
    // a new one.
    Bridge* bridge = m_bridge;
    connect(bridge->businessLogicManager(), &BusinessLogicManager::sigLogoutWatchQueue, this,
            [this, bridge, channel = m_channel] {
                leaveGroupOf(channel);
                // Deferred, since this runs inside a signal of the bridge's own manager.
                bridge->deleteLater();
            });
    NetMessage msg = Requests::logoutWatchQueue(m_channel);
    bridge->businessLogicManager()->netRequest(msg);
}

// ---- Replies and echo frames -------------------------------------------------------------

void UIListenStudio::on_join_watch_queue(bool _ok, QString _text, int)
{
    if (!m_inRoom)
        return;
    // A refused queue leaves the window open, whereas failed room info closes it.
    if (_ok)
        getRoomInfo();
    else
        DialogMessage::showMessage(_text, DialogMessage::OkButton);
}

void UIListenStudio::on_get_room_info(bool _ok, QString _text, RoomInfo _room_info, int)
{
    if (!m_inRoom)
        return;
    if (_ok) {
        m_player->startPlay(_room_info.aliyun_rtmp_record_url);
        return;
    }
    // The box runs an event loop in which the window may be deleted.
    QPointer<UIListenStudio> self(this);
    DialogMessage::showMessage(_text, DialogMessage::OkButton);
    if (self)
        close();
}

// A visit to the same channel that began meanwhile keeps its group.
void UIListenStudio::leaveGroupOf(const QString& channel)
{
    // With a new visit to another channel, or none, the old group is left.
    if (!(m_inRoom && channel == m_channel))
        SslEchoWebSocket::instance()->leaveGroup(channel);
}

void UIListenStudio::on_command(QString _commands, QString, QString)
{
    if (_commands != QLatin1String("closeMic") || m_closeMic || !m_inRoom)
        return;
    // Set before close(), so a repeated command does nothing; enterRoom() clears it for the next
    // visit.
    m_closeMic = true;
    QPointer<UIListenStudio> self(this);
    close();
    // The box comes after closing, so the stream has already stopped, and only if the window
    // outlived the close.
    if (self)
        DialogMessage::showMessage(QStringLiteral("辅导已结束"), DialogMessage::OkButton);
}
