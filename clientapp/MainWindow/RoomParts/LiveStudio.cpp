#include "MainWindow/RoomParts/LiveStudio.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "MainWindow/LiveView/UIIllustrate.h"
#include "MainWindow/RoomParts/UICamera.h"
#include "MainWindow/RoomParts/UIChat.h"
#include "MainWindow/RoomParts/UIMicQueue.h"
#include "MainWindow/RoomParts/UIToolBar.h"
#include "MainWindow/RoomParts/VideoStack.h"
#include "NetWorkLayer/FileTransfer.h"
#include "NetWorkLayer/NetWork.h"
#include "Socket/SslEchoWebSocket.h"
#include "Utils/Session.h"
#include "Utils/Utils.h"
#include "log/Logger.h"
#include "widgets/DialogMessage.h"
#include "web/CtrlWebView.h"
#include "widgets/UIImageViewer.h"

namespace {

#ifdef KOBALU_TEST_HOOKS
LiveStudio::PictureChooser& pictureChooser()
{
    static LiveStudio::PictureChooser chooser;
    return chooser;
}
#endif

QString choosePicture()
{
#ifdef KOBALU_TEST_HOOKS
    if (pictureChooser())
        return pictureChooser()();
#endif
    return QFileDialog::getOpenFileName(nullptr, QStringLiteral("选择图像"), QString(),
                                        QStringLiteral("Images (*.png *.jpeg *.jpg)"));
}

QString imagesFolder()
{
    const QString folder = Utils::appDir() + QStringLiteral("/TempFiles/Images");
    QDir().mkpath(folder);
    return folder;
}

} // namespace

#ifdef KOBALU_TEST_HOOKS
void LiveStudio::setPictureChooser(PictureChooser chooser)
{
    pictureChooser() = std::move(chooser);
}
#endif

LiveStudio::LiveStudio(const QString& title, Requests::Room room, QWidget* parent)
    : QMainWindow(parent)
    , m_room(room)
    , m_bridge(new Bridge(this))
    , m_fileTransfer(new FileTransfer(this))
    , m_closeWait(new QTimer(this))
{
    m_closeWait->setSingleShot(true);
    m_closeWait->setInterval(500);
    connect(m_closeWait, &QTimer::timeout, this, &LiveStudio::closeAfterWait);
    buildWindow(title);
    connectWidgets();
    connectReplies();
    // A client that quits from the room takes no published stream with it,
    // and begins no visit that was still waiting.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        m_nextPending = false;
        m_leave = nullptr;
        if (m_state != State::Closed && !m_cleanedUp) {
            dropEcho();
            stopMedia();
        }
    });
}

LiveStudio::~LiveStudio()
{
    // The players and the pusher stop before their widgets go.
    dropEcho();
    if (m_state != State::Closed && !m_cleanedUp)
        stopMedia();
}

// ---- Window ------------------------------------------------------------------

void LiveStudio::buildWindow(const QString& title)
{
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/mainwindow/main_logo")));
    resize(1280, 618);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QStringLiteral("#EEEEEE")));
    setPalette(pal);
    setAutoFillBackground(true);
    setMouseTracking(true);

    auto* central = new QFrame(this);
    central->setMouseTracking(true);
    setCentralWidget(central);
    m_camera = new UICamera(central);
    QWidget* centre = buildCentre();
    m_chat = new UIChat(central);
    m_toolBar = new UIToolBar(central);

    auto* top = new QHBoxLayout;
    top->setSpacing(5);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_camera);
    top->addWidget(centre);
    top->addWidget(m_chat);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(m_toolBar);
    auto* box = new QVBoxLayout(central);
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(top);
    box->addLayout(bottom);
}

QWidget* LiveStudio::buildCentre()
{
    m_illustrate = new UIIllustrate;
    m_centre = new VideoStack(
        m_illustrate, QStringLiteral("QStackedWidget{border-image: url(:/mainwindow/camera_bk_big);}"), centralWidget());
    return m_centre;
}

void LiveStudio::connectWidgets()
{
    connect(m_camera, &UICamera::sigPushStatus, this, [this](MsgType type, QString text) { onPushStatus(type, text); });
    connect(m_camera, &UICamera::sigLabelAndBtn, m_toolBar, &UIToolBar::setNetSpeed);
    connect(m_camera, &UICamera::sigCameraFlag, m_toolBar, &UIToolBar::setCameraFlag);
    connect(m_camera, &UICamera::sigCancelMic, this, [this] {
        askLeave(QStringLiteral("是否要取消连麦并退出直播间？"), Requests::unregMic(m_room, m_channel));
    });
    connect(m_camera, &UICamera::sigCloseMic, this, [this] {
        askLeave(QStringLiteral("是否要挂断连麦并退出直播间？"), Requests::closeMic(m_room, m_channel));
    });
    connect(m_chat, &UIChat::sigAskAction, this, [this](QString text) { send(Requests::askAction(m_channel, text)); });
    connect(m_chat, &UIChat::sigImageAction, this, &LiveStudio::sendPicture);
    connect(m_chat, &UIChat::sigImageView, this, &LiveStudio::viewPicture);
    connect(m_toolBar, &UIToolBar::sigSpeakerVolume, m_camera, &UICamera::setSpeakerVolume);
    connect(m_toolBar, &UIToolBar::sigMicVolume, m_camera, &UICamera::setMicVolume);
    connect(m_illustrate, &UIIllustrate::sigStartLoad, this, &LiveStudio::startLoading);
    connect(m_illustrate, &UIIllustrate::sigStartPlay, this, &LiveStudio::stopLoading);
    connect(m_illustrate, &UIIllustrate::sigStopPlay, this, &LiveStudio::on_stop_play);
    // Both cameras start again from the last address the room was given, not
    // once the visit ends (its 500 ms wait still takes clicks).
    connect(m_centre->reloadButton(), &QPushButton::clicked, this, [this] {
        if (m_documentAddress.isEmpty())
            startLoading();
        else if (visitAlive())
            m_illustrate->startPlay(m_documentAddress);
    });
    // The panel shows its loading page itself.
    connect(m_camera->reloadButton(), &QPushButton::clicked, this, [this] {
        if (!m_teacherCameraAddress.isEmpty() && visitAlive())
            m_camera->playTeacher(m_teacherCameraAddress);
    });
    connect(m_fileTransfer, &FileTransfer::sigUpLoadFinished, this, &LiveStudio::on_upload_finished);
    connect(m_fileTransfer, &FileTransfer::sigDownLoadFinished, this, &LiveStudio::on_download_finished);
}

void LiveStudio::connectReplies()
{
    BusinessLogicManager* m = m_bridge->businessLogicManager();
    connect(m, &BusinessLogicManager::sigReLogin, this, &LiveStudio::on_relogin);
    connect(m, &BusinessLogicManager::sigLoginCheck, this, &LiveStudio::on_login_check);
    connect(m, &BusinessLogicManager::sigLoginVerification, this, &LiveStudio::on_login_account);
    connect(m, &BusinessLogicManager::sigJoinMicQueue, this, &LiveStudio::on_join_mic_queue);
    connect(m, &BusinessLogicManager::sigGetMicQueue, this, &LiveStudio::on_get_mic_queue);
    connect(m, &BusinessLogicManager::sigGetIsMicQueue, this, &LiveStudio::on_is_mic_queue);
    connect(m, &BusinessLogicManager::sigGetWatchQueue, this, &LiveStudio::on_get_watch_queue);
    connect(m, &BusinessLogicManager::sigGetMessage, this, &LiveStudio::on_get_message);
    connect(m, &BusinessLogicManager::sigGetRoomInfo, this, &LiveStudio::on_get_room_info);
    connect(m, &BusinessLogicManager::sigAskAction, this, &LiveStudio::on_ask_action);
    connect(m, &BusinessLogicManager::sigCloseMic, this, &LiveStudio::on_close_mic);
    connect(m, &BusinessLogicManager::sigUnRegMic, this, &LiveStudio::on_unreg_mic);
}

void LiveStudio::connectEcho()
{
    SslEchoWebSocket* echo = SslEchoWebSocket::instance();
    m_echo = {
        connect(echo, &SslEchoWebSocket::sigLoginSuccess, this, &LiveStudio::on_login_websocket),
        connect(echo, &SslEchoWebSocket::sigJoinSuccess, this, &LiveStudio::on_join_group),
        connect(echo, &SslEchoWebSocket::sigEchoMessage, this, &LiveStudio::on_message),
        connect(echo, &SslEchoWebSocket::sigEchoCommand, this, &LiveStudio::on_command),
        connect(echo, &SslEchoWebSocket::sigEchoDisConnect, this, &LiveStudio::on_websocket_disconnect),
        connect(echo, &SslEchoWebSocket::sigEchoReconnect, this, &LiveStudio::on_websocket_reconnect),
        connect(echo, &SslEchoWebSocket::sigTimerSec, this, &LiveStudio::on_echo_server_sec),
        connect(echo, &SslEchoWebSocket::sigReconnectFailed, this, &LiveStudio::on_echo_server_reconnect_failed),
    };
}

void LiveStudio::dropEcho()
{
    for (const QMetaObject::Connection& connection : m_echo)
        disconnect(connection);
    m_echo.clear();
}

// ---- Visit ---------------------------------------------------------------------

void LiveStudio::beginVisit()
{
    ++m_visit;
    // The service gives the place of the visit before back first: the next
    // one queues once the leave has its answer.
    m_nextPending = m_leave != nullptr;
    if (m_nextPending)
        LOG_INFO(L"next visit waits for the leave of the one before");
    else
        startVisit();
}

void LiveStudio::startVisit()
{
    m_nextPending = false;
    m_state = State::InRoom;
    m_inRoom = true;
    m_closingFlag = false;
    m_cleanedUp = false;
    m_offAir = false;
    m_hideEmitted = false;
    m_teacherCameraAddress.clear();
    m_documentAddress.clear();
    m_pushAddress.clear();
    renewBridge();
    if (!m_chat->view()) {
        refuseVisit();
        return;
    }
    prepareVisit();
    m_camera->placeOverlays();
    m_chat->clearMessages();
    dropEcho();
    connectEcho();
    beforeJoinGroup();
    SslEchoWebSocket::instance()->joinGroup(m_channel);
}

// A reply to the visit before, slower than its leave, reaches no slot of this
// one. The old bridge goes once each of its requests has its answer, which the
// HTTP layer gives within its time-out.
void LiveStudio::renewBridge()
{
    disconnect(m_bridge->businessLogicManager(), nullptr, this, nullptr);
    QTimer::singleShot(NetWork::timeoutMs() + 1000, m_bridge, &QObject::deleteLater);
    m_bridge = new Bridge(this);
    connectReplies();
    m_micRefresh = {};
    m_watchRefresh = {};
}

void LiveStudio::endRunningVisit()
{
    if (m_state == State::Closed)
        return;
    // Still in the room: the old room's queue place is given up as a confirmed
    // leave gives it up. Leaving already: its leave, if it owes one, is on its way.
    const bool leaveOwed = m_state == State::InRoom;
    beginLeaving();
    cleanUp();
    if (leaveOwed)
        sendLeave(leaveRequest());
}

// Without its chat the room cannot run: nothing of the visit starts, and once
// the opener has shown the room, it says so and lets the student go back.
void LiveStudio::refuseVisit()
{
    LOG_INFO(L"chat view cannot start, %s: the room is left", W(m_chat->viewRefusal()).c_str());
    beginLeaving();
    m_cleanedUp = true; // nothing was joined, played or published
    const int visit = m_visit;
    QTimer::singleShot(0, this, [this, visit] {
        DialogMessage::showMessage(QStringLiteral("聊天窗口无法启动，无法进入直播间！"), DialogMessage::OkButton);
        if (visit == m_visit)
            close();
    });
}

void LiveStudio::send(NetMessage msg)
{
    logRequest(msg);
    m_bridge->businessLogicManager()->netRequest(msg);
}

void LiveStudio::logRequest(const NetMessage& msg)
{
    if (msg.type == QLatin1String("login_check"))
        return;
    const QString word = msg.type == QLatin1String("unreg_mic") ? QStringLiteral("unReg_mic") : msg.type;
    LOG_INFO(L"%s : begin", W(word).c_str());
}

void LiveStudio::getMicQueue()
{
    if (m_micRefresh.ask())
        send(Requests::getMicQueue(m_room, m_channel));
}

void LiveStudio::getWatchQueue()
{
    if (m_watchRefresh.ask())
        send(Requests::getWatchQueue(m_room, m_channel));
}

bool LiveStudio::QueueRefresh::ask()
{
    if (onItsWay) {
        again = true;
        return false;
    }
    onItsWay = true;
    return true;
}

bool LiveStudio::QueueRefresh::answered()
{
    onItsWay = false;
    return std::exchange(again, false);
}

void LiveStudio::getRoomInfo()
{
    send(Requests::getRoomInfo(m_roomId));
}

void LiveStudio::getMessage()
{
    send(Requests::getMessage(m_channel));
}

void LiveStudio::beginLeaving()
{
    m_state = State::Leaving;
    m_inRoom = false;
}

void LiveStudio::closeRoom()
{
    beginLeaving();
    close();
}

void LiveStudio::endVisit(const QString& notice, bool tell)
{
    const int visit = m_visit;
    beginLeaving();
    stopMedia();
    if (tell)
        showEndingNotice(notice);
    if (visit == m_visit)
        closeRoom();
}

bool LiveStudio::showBox(const QString& text)
{
    const int visit = m_visit;
    DialogMessage::showMessage(text, DialogMessage::OkButton);
    return visit == m_visit && visitAlive();
}

void LiveStudio::statusLine(MsgType type, const QString& text)
{
    m_chat->appendSystem(type, text);
}

// ---- Echo server -----------------------------------------------------------------

void LiveStudio::on_login_websocket()
{
    if (!visitAlive())
        return;
    beforeJoinGroup();
    SslEchoWebSocket::instance()->joinGroup(m_channel);
}

void LiveStudio::on_join_group()
{
    if (!visitAlive())
        return;
    onGroupJoined();
    send(Requests::loginCheck());
    send(Requests::isMicQueue(m_room, m_channel));
}

void LiveStudio::on_message(MessageFormat& _message)
{
    if (!visitAlive() || _message.type != QLatin1String("msg_message"))
        return;
    MessageFormat message = _message;
    if (message.description == QLatin1String("image")) {
        // Anyone in the room names the picture: only a web address is shown.
        if (Requests::webAddressOnly(message.value).isEmpty())
            return;
        message.value = CtrlWebView::pictureElement(message.value);
    } else if (message.description != QLatin1String("text")) {
        return;
    }
    m_chat->appendMessage(message);
}

void LiveStudio::on_command(QString _commands, QString _param_f, QString _param_s)
{
    if (!visitAlive())
        return;
    if (_commands == QLatin1String("joinMicQueue")) {
        getMicQueue();
        getWatchQueue();
    } else if (_commands == QLatin1String("joinWatchQueue") || _commands == QLatin1String("logoutWatchQueue")) {
        getWatchQueue();
    } else if (_commands == QLatin1String("agreeMic")) {
        onAgreeMic(_param_f == currentUserId);
    } else if (_commands == QLatin1String("closeMic")) {
        getMicQueue();
        if (_param_f != currentUserId)
            return;
        endVisit(QStringLiteral("老师已结束辅导"), _param_s != currentUserId);
        afterTutorEnded();
    } else if (_commands == QLatin1String("unRegMic")) {
        getMicQueue();
    } else if (_commands == QLatin1String("removeMic")) {
        endVisit(QStringLiteral("已被老师移除直播间"));
    } else if (_commands == QLatin1String("homeworkClose")) {
        if (m_closingFlag)
            return;
        getMicQueue();
        m_closingFlag = true;
        endVisit(QStringLiteral("辅导房间已关闭"));
    }
}

void LiveStudio::on_websocket_disconnect()
{
    if (visitAlive())
        statusLine(MsgNotice, QStringLiteral("通讯服务器连接失败  重新连接中..."));
}

void LiveStudio::on_websocket_reconnect()
{
    on_websocket_disconnect();
}

void LiveStudio::on_echo_server_sec(QString) {}

void LiveStudio::on_echo_server_reconnect_failed()
{
    if (visitAlive())
        statusLine(MsgNotice, QStringLiteral("通讯服务器连接失败  重连失败！"));
}

// ---- Session -----------------------------------------------------------------------

void LiveStudio::on_relogin()
{
    if (!visitAlive())
        return;
    statusLine(MsgNotice, QStringLiteral("账号已退出，正在重新登录..."));
    send(Requests::login(currentUserName, currentUserPwdHash));
}

void LiveStudio::on_login_check(bool ok, QString text, int)
{
    if (visitAlive() && !ok && text == QStringLiteral("未登录"))
        on_relogin();
}

void LiveStudio::on_login_account(bool ok, QString, int)
{
    if (!visitAlive())
        return;
    if (ok) {
        statusLine(MsgNotice, QStringLiteral("账号登录成功！"));
        return;
    }
    endVisit(QStringLiteral("账号重新登录失败，重新进入直播间！"));
}

// ---- Queues, room and push -------------------------------------------------------

void LiveStudio::on_is_mic_queue(bool ok, QString text, std::vector<MicElement>& list, int)
{
    if (!visitAlive())
        return;
    if (!ok) {
        showBox(text);
        return;
    }
    for (const MicElement& element : list) {
        if (element.student_user_id != currentUserId)
            continue;
        if (!element.agree_talk_time.isEmpty()) {
            getMicQueue();
            getWatchQueue();
            getRoomInfo();
            m_camera->placeOverlays();
            getMessage();
        } else {
            onWaiting();
            m_camera->placeOverlays();
        }
        return;
    }
    send(joinMicQueueRequest());
    afterJoinMicQueueSent();
}

void LiveStudio::on_join_mic_queue(bool ok, QString text, int)
{
    if (visitAlive())
        onJoinedMicQueue(ok, text);
}

void LiveStudio::on_get_mic_queue(bool ok, QString text, std::vector<MicElement>& list, int)
{
    // A command asked meanwhile: its refresh goes now, also when that command ended the visit.
    if (m_micRefresh.answered())
        getMicQueue();
    if (!visitAlive())
        return;
    if (!ok) {
        showBox(text);
        return;
    }
    m_camera->setMicQueue(micQueueRows(list));
}

void LiveStudio::on_get_watch_queue(bool ok, QString text, std::vector<WatchElement>& list, int)
{
    if (m_watchRefresh.answered())
        getWatchQueue();
    if (!visitAlive())
        return;
    if (ok)
        m_camera->setWatchQueue(list);
    else
        showBox(text);
}

void LiveStudio::on_get_room_info(bool ok, QString text, RoomInfo _room_info, int)
{
    if (!visitAlive())
        return;
    if (!ok) {
        showBox(text);
        return;
    }
    m_teacherCameraAddress = _room_info.aliyun_rtmp_video_url;
    m_documentAddress = _room_info.aliyun_rtmp_url;
    m_camera->setTeacherName(m_teacherName);
    m_camera->setStudentName(currentNickName);
    m_camera->playTeacher(m_teacherCameraAddress);
    m_illustrate->startPlay(m_documentAddress);
}

void LiveStudio::on_get_message(bool ok, QString text, QString address, int)
{
    if (!visitAlive())
        return;
    if (ok) {
        m_pushAddress = address;
        startPush();
    } else if (text == QLatin1String("error")) {
        endVisit(QStringLiteral("直播间状态异常，获取推流地址为空!"));
    } else {
        showBox(text);
    }
}

void LiveStudio::startPush()
{
    m_camera->setCameraOn(cameraOnForPush());
    m_camera->startPush(m_pushAddress);
}

void LiveStudio::on_ask_action(bool ok, QString text, int)
{
    if (visitAlive() && !ok)
        statusLine(MsgNotice, text);
}

void LiveStudio::onPushStatus(MsgType type, const QString& text)
{
    m_toolBar->setStatusText(type, text);
}

// ---- Leaving -------------------------------------------------------------------------

void LiveStudio::askLeave(const QString& question, const NetMessage& request)
{
    if (!visitAlive())
        return;
    const int visit = m_visit;
    const int answer = DialogMessage::showMessage(question, DialogMessage::OkButton | DialogMessage::CancelButton);
    if (answer != 1 || visit != m_visit || !visitAlive())
        return;
    leave(request);
}

void LiveStudio::leave(const NetMessage& request)
{
    m_state = State::Leaving;
    m_toolBar->showStatusPopup(false);
    m_camera->stopPush();
    sendLeave(request);
}

void LiveStudio::sendLeave(NetMessage request)
{
    auto* bridge = new Bridge(this);
    m_leave = bridge;
    BusinessLogicManager* m = bridge->businessLogicManager();
    connect(m, &BusinessLogicManager::sigCloseMic, this, [this, bridge](bool ok, QString text, int code) {
        if (isLeaveAnswer(bridge))
            on_close_mic(ok, text, code);
    });
    connect(m, &BusinessLogicManager::sigUnRegMic, this, [this, bridge](bool ok, QString text, int code) {
        if (isLeaveAnswer(bridge))
            on_unreg_mic(ok, text, code);
    });
    connect(m, &BusinessLogicManager::sigReLogin, this, [this, bridge] {
        if (isLeaveAnswer(bridge))
            on_leave_session_lost();
    });
    logRequest(request);
    m->netRequest(request);
}

bool LiveStudio::isLeaveAnswer(Bridge* bridge)
{
    // Not at once: a time-out's own signal still follows the answer on this call.
    bridge->deleteLater();
    return bridge == m_leave && m_state == State::Leaving;
}

bool LiveStudio::takeLeaveAnswer()
{
    m_leave = nullptr;
    if (!m_nextPending)
        return false;
    startVisit();
    return true;
}

bool LiveStudio::quietCloseMicFailure(const QString& text) const
{
    return text == QStringLiteral("对方已退出连麦[close_mic]");
}

void LiveStudio::on_close_mic(bool ok, QString text, int)
{
    if (takeLeaveAnswer())
        return;
    endVisitOnReply(ok || quietCloseMicFailure(text), text);
}

void LiveStudio::on_unreg_mic(bool ok, QString text, int)
{
    if (takeLeaveAnswer())
        return;
    if (!ok && text == QStringLiteral("操作失败[unreg_mic]")) {
        // The room stays as it was, the student back on air; a later close
        // asks and sends again.
        m_state = State::InRoom;
        if (!m_pushAddress.isEmpty())
            startPush();
        showBox(text);
        return;
    }
    endVisitOnReply(ok, text);
}

// The service no longer knows the student: no place is left to give up, and
// the visit ends without a word.
void LiveStudio::on_leave_session_lost()
{
    if (!takeLeaveAnswer())
        endVisitOnReply(true, QString());
}

void LiveStudio::endVisitOnReply(bool quiet, const QString& text)
{
    endVisit(text, !quiet);
}

void LiveStudio::closeEvent(QCloseEvent* event)
{
    if (m_closeDue) {
        m_closeDue = false;
        const bool visited = m_state != State::Closed;
        m_state = State::Closed;
        m_inRoom = false;
        event->accept();
        if (visited && !m_hideEmitted) {
            m_hideEmitted = true;
            emit sigHideMainWnd(false);
        }
        return;
    }
    event->ignore();
    // No visit: nothing to end.
    if (m_state == State::Closed) {
        event->accept();
        return;
    }
    // A close asked again while this one's question is open is the same leaving.
    if (m_closeRunning)
        return;
    QScopedValueRollback<bool> running(m_closeRunning, true);
    if (asksBeforeClosing()) {
        const int visit = m_visit;
        const int answer =
            DialogMessage::showMessage(QStringLiteral("是否要退出直播间？"), DialogMessage::OkButton | DialogMessage::CancelButton);
        // The question was about a visit that another one replaced meanwhile.
        if (visit != m_visit)
            return;
        // Unless the room decided to close while the question was open, the answer decides.
        if (asksBeforeClosing()) {
            if (answer != 1)
                return;
            if (!m_nextPending) {
                leave(leaveRequest());
                return;
            }
            // The visit waiting for its turn had not begun: nothing of it to undo.
            LOG_INFO(L"the waiting visit is given up before it began");
            m_nextPending = false;
        }
    }
    // An answer still on its way changes nothing from here on.
    m_leave = nullptr;
    beginLeaving();
    cleanUp();
    m_closeVisit = m_visit;
    m_closeWait->start();
}

void LiveStudio::closeAfterWait()
{
    // A visit entered meanwhile runs in this window: it stays.
    if (m_closeVisit != m_visit || m_state != State::Leaving)
        return;
    m_closeDue = true;
    close();
}

void LiveStudio::cleanUp()
{
    if (m_cleanedUp || m_state == State::Closed)
        return;
    m_cleanedUp = true;
    m_camera->hideOverlays();
    dropEcho();
    // A picture still on its way belongs to this visit: none opens in the next.
    m_fileTransfer->abandonDownloads();
    stopMedia();
    SslEchoWebSocket::instance()->leaveGroup(m_channel);
    m_toolBar->showStatusPopup(false);
    afterCleanup();
}

void LiveStudio::stopMedia()
{
    // An ending stops the streams at its first step, and once.
    if (m_offAir)
        return;
    m_offAir = true;
    m_camera->stopVideo();
    m_illustrate->stopPlay(false);
}

// ---- Chat pictures -----------------------------------------------------------------

void LiveStudio::sendPicture()
{
    // The chooser waits for the student: a visit that began meanwhile gets
    // nothing chosen for the one before.
    const int visit = m_visit;
    const QString source = choosePicture();
    if (source.isEmpty() || visit != m_visit || !visitAlive())
        return;
    QString copy;
    const QString target = imagesFolder() + QLatin1Char('/') + QFileInfo(source).fileName();
    const bool copied = Utils::copyFileWithStamp(source, target, false, copy);
    m_fileTransfer->uploadMessageImage(copied && !copy.isEmpty() ? copy : source, m_channel);
}

void LiveStudio::viewPicture(const QString& url)
{
    if (visitAlive())
        m_fileTransfer->download(url, imagesFolder());
}

void LiveStudio::on_upload_finished(bool ok, QString text)
{
    if (visitAlive() && !ok)
        statusLine(MsgNotice, text);
}

void LiveStudio::on_download_readyread(QByteArray) {}

void LiveStudio::on_download_finished(bool ok, QString path)
{
    if (!visitAlive())
        return;
    if (!ok) {
        showBox(path);
        return;
    }
    // Checked and decoded off the GUI thread; a download that is no picture
    // (a page instead, say) does not stay.
    const bool check = checksDownloadedPicture();
    UIImageViewer::instance()->openFile(path, check, this, [this, path, check] {
        QFile::remove(path);
        if (check && visitAlive())
            showBox(QStringLiteral("图片加载异常"));
    });
}

// ---- Centre stack and window events ---------------------------------------------

void LiveStudio::startLoading()
{
    m_centre->startLoading();
}

void LiveStudio::stopLoading()
{
    m_centre->stopLoading();
}

void LiveStudio::on_stop_play()
{
    m_centre->showReload();
}

// The status popup is a window of its own at a fixed place on the screen: it
// goes when the room moves. The title bar belongs to the window manager,
// which tells nothing of a press on it, only of the move.
void LiveStudio::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    m_toolBar->showStatusPopup(false);
    // The captions follow the room while its visit runs; a visit that has
    // left (the window's last moments) or waits for its turn shows none.
    if (isVisible() && visitAlive())
        m_camera->placeOverlays();
}

void LiveStudio::mouseMoveEvent(QMouseEvent*) {}
