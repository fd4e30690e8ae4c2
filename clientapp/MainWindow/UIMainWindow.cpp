/*
 * Builds the main page and connects its parts: the tool bar chooses one of two stacked pages, the
 * status bar shows the state of the message connection, and the wait panel floats over the right
 * edge. start() requests the socket's address; the reply opens the socket, its success triggers
 * the login check, and a missing login triggers the login. Invitations from the socket ring, ask
 * the student and lead into the tutoring room, which is created once and reused. Several slots
 * open dialogs that keep handling events, so state may change, or the window may go, before they
 * return.
 */
#include "MainWindow/UIMainWindow.h"

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/NetMessage.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/FullTimeTutor/UIFullTimeTutor.h"
#include "MainWindow/HomeWorkTime/UIHomeWorkTime.h"
#include "MainWindow/HomeWorkTimeStudio/HomeWorkTimeStudio.h"
#include "MainWindow/UIAdsorption.h"
#include "MainWindow/UIStatusBar.h"
#include "MainWindow/UIToolControl.h"
#include "MainWindow/UIWndManager.h"
#include "Socket/SslEchoWebSocket.h"
#include "Utils/ApiLog.h"
#include "Utils/ServiceConfig.h"
#include "Utils/Session.h"
#include "Utils/Utils.h"
#include "launch/QuestionPage.h"
#include "launch/StartExternalProcess.h"
#include "log/Logger.h"
#include "widgets/DialogMessage.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGraphicsDropShadowEffect>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSoundEffect>
#include <QStackedWidget>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// An empty player means the built-in sound; a player set through the test hook takes its place.
UIMainWindow::RingPlayer& ringPlayer()
{
    static UIMainWindow::RingPlayer player;
    return player;
}

void playRing()
{
    if (ringPlayer()) {
        ringPlayer()();
        return;
    }
    // The sound is created at the first ring and kept for later ones. The application owns it, so
    // it outlives any single window.
    static QSoundEffect* effect = [] {
        auto* sound = new QSoundEffect(qApp);
        sound->setSource(QUrl(QStringLiteral("qrc:/sound/Resources/Sound/sound.wav")));
        return sound;
    }();
    effect->play();
}

QString inviteText(const CoachFormat& coach)
{
    // Status "3" is a voice invitation; every other value is announced as video.
    return (coach.status == QLatin1String("3") ? QStringLiteral("来自%1的语音邀请...")
                                                : QStringLiteral("来自%1的视频邀请..."))
        .arg(coach.fromName);
}
} // namespace

#ifdef KOBALU_TEST_HOOKS
void UIMainWindow::setRingPlayer(RingPlayer player)
{
    ringPlayer() = std::move(player);
}
#endif

UIMainWindow::UIMainWindow(QWidget* parent)
    : MainPage(parent)
    , m_scrollArea(new QScrollArea(this))
    , m_outerLayout(new QVBoxLayout(this))
    , m_toolRow(new QHBoxLayout)
    , m_statusRow(new QHBoxLayout)
    , m_contentLayout(new QVBoxLayout)
    , m_toolControl(new UIToolControl(this))
    , m_stack(new QStackedWidget(this))
    , m_statusBar(new UIStatusBar(this))
    , m_homeWorkTime(new UIHomeWorkTime(this))
    , m_fullTimeTutor(new UIFullTimeTutor(this))
    , m_adsorption(new UIAdsorption(this))
    , m_miniAdsorption(new UIMiniAdsorption(this))
{
    initUi();
}

// The room is a window of its own, not a child: it goes with its owner.
UIMainWindow::~UIMainWindow()
{
    delete m_room;
}

void UIMainWindow::initUi()
{
    m_toolRow->setContentsMargins(0, 0, 0, 0);
    m_toolRow->addWidget(m_toolControl);

    m_stack->addWidget(m_homeWorkTime);
    m_stack->addWidget(m_fullTimeTutor);
    m_stack->setCurrentWidget(m_homeWorkTime);

    m_statusRow->setContentsMargins(0, 0, 0, 0);
    m_statusRow->addWidget(m_statusBar);
    m_statusBar->setStatus(1, QStringLiteral("正在连接通讯服务器..."));

    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, QColor("#EEEEEE"));
    content->setPalette(palette);
    m_contentLayout->setSpacing(0);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->addLayout(m_toolRow);
    m_contentLayout->addWidget(m_stack);
    content->setLayout(m_contentLayout);

    m_scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->verticalScrollBar()->setStyleSheet(Utils::verticalScrollBarStyle());
    m_scrollArea->horizontalScrollBar()->setStyleSheet(Utils::horizontalScrollBarStyle());
    m_scrollArea->setWidget(content);

    m_outerLayout->setSpacing(0);
    m_outerLayout->setContentsMargins(0, 0, 0, 0);
    m_outerLayout->addWidget(m_scrollArea);
    m_outerLayout->addLayout(m_statusRow);

    // Pages change through this signal alone, so code that wants another page clicks the tool
    // bar's item instead of touching the stack. That keeps the highlighted item, the page and
    // m_currentPage in step.
    connect(m_toolControl, &UIToolControl::sigitemChanged, this, &UIMainWindow::on_item_changed);
    connect(m_homeWorkTime, &UIHomeWorkTime::sigQuestionInf, this, &UIMainWindow::on_question_inf);
    connect(m_fullTimeTutor, &UIFullTimeTutor::sigHideMainWnd, this, &UIMainWindow::sigHideMainWnd);
    connect(m_statusBar, &UIStatusBar::sigReConnect, this, &UIMainWindow::on_echo_server_reconnect);

    // The two panels are children outside every layout. They start hidden, and placeAdsorption
    // sets their position whenever one is shown or the window is resized.
    m_adsorption->hide();
    m_miniAdsorption->hide();
    setShadow(m_adsorption, 0);
    setShadow(m_miniAdsorption, 0);
    connect(m_adsorption, &UIAdsorption::sigSwitchToMiniWnd, this, &UIMainWindow::on_adsorb_mini_switched);
    connect(m_adsorption, &UIAdsorption::sigWndHideFinished, this, &UIMainWindow::on_adsorb_normal_hide);
    connect(m_adsorption, &UIAdsorption::sigAdsOperate, this, &UIMainWindow::on_adsorb_normal_operate);
    connect(m_miniAdsorption, &UIMiniAdsorption::sigSwitchToNormalWnd, this,
            &UIMainWindow::on_adsorb_normal_switched);
}

// With offset 0, as both callers use it, the shadow spreads evenly on all sides. The effect
// belongs to the widget it is set on.
void UIMainWindow::setShadow(QWidget* widget, int offset)
{
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setColor(Qt::black);
    shadow->setOffset(offset, offset);
    shadow->setBlurRadius(8);
    widget->setGraphicsEffect(shadow);
}

void UIMainWindow::start()
{
    m_homeWorkTime->refresh(2);
    // Until this point m_bridge is null, which is why loginAccount and acceptInvitation test it.
    // The reply signals are connected before the first request goes out.
    m_bridge = new Bridge(this);
    BusinessLogicManager* logic = m_bridge->businessLogicManager();
    connect(logic, &BusinessLogicManager::sigLoginCheck, this, &UIMainWindow::on_login_check);
    connect(logic, &BusinessLogicManager::sigLoginVerification, this, &UIMainWindow::on_login_account);
    connect(logic, &BusinessLogicManager::sigEchoServer, this, &UIMainWindow::on_echo_server);
    // The session check reports a lost session this way, not as "未登录".
    connect(logic, &BusinessLogicManager::sigReLogin, this, &UIMainWindow::loginAccount);
    onGetEchoServer();
    m_fullTimeTutor->checkOnceDetect();
}

void UIMainWindow::onGetEchoServer()
{
    LOG_INFO(L"echo_server : begin");
    NetMessage msg = Requests::echoServer();
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UIMainWindow::connectEchoServer(QString url)
{
    // The socket is one shared object, and this method may run again with a new address. Unique
    // connections keep each signal from reaching its slot twice, which would for instance show two
    // dialogs for one answer.
    SslEchoWebSocket* socket = SslEchoWebSocket::instance();
    socket->open(QUrl(url));
    connect(socket, &SslEchoWebSocket::sigLoginSuccess, this, &UIMainWindow::on_echo_server_success,
            Qt::UniqueConnection);
    connect(socket, &SslEchoWebSocket::sigEchoDisConnect, this, &UIMainWindow::on_echo_server_disconnect,
            Qt::UniqueConnection);
    connect(socket, &SslEchoWebSocket::sigTimerSec, this, &UIMainWindow::on_echo_server_sec, Qt::UniqueConnection);
    connect(socket, &SslEchoWebSocket::sigReconnectFailed, this, &UIMainWindow::on_echo_server_reconnect_failed,
            Qt::UniqueConnection);
    connect(socket, &SslEchoWebSocket::sigEchoCoach, this, &UIMainWindow::on_echo_server_coach,
            Qt::UniqueConnection);
    connect(socket, &SslEchoWebSocket::sigEchoAnswered, this, &UIMainWindow::on_echo_server_answered,
            Qt::UniqueConnection);
}

void UIMainWindow::loginCheck()
{
    NetMessage msg = Requests::loginCheck();
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UIMainWindow::loginAccount()
{
    if (!m_bridge)
        return;
    NetMessage msg = Requests::login(currentUserName, currentUserPwdHash);
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UIMainWindow::on_login_check(bool ok, QString text, int)
{
    // The service's message text is the criterion: only a failure that says exactly "未登录" starts a
    // login, and other failures are left alone.
    if (!ok && text == QStringLiteral("未登录"))
        loginAccount();
}

void UIMainWindow::on_login_account(bool, QString, int)
{
}

void UIMainWindow::openInBrowser(const QString& target)
{
    StartExternalProcessEx::instance()->start(QStringLiteral("Pagora.exe"), launch::loginRedirectAddress(target),
                                              currentUserName, currentUserPwdHash);
}

void UIMainWindow::on_item_changed(int item)
{
    switch (item) {
    case 1:
        // Item 1 opens the web site and leaves the current page and its number unchanged.
        openInBrowser(ServiceConfig::withScheme(ServiceConfig::mainWebHost(), "https") + QLatin1Char('/'));
        break;
    case 2:
        m_stack->setCurrentWidget(m_homeWorkTime);
        // Page numbers are one below the item numbers: item 2 is page 1 and item 3 is page 2. The
        // page's name goes along into the accept log and the room.
        m_currentPage = 1;
        m_currentPageName = QStringLiteral("作业辅导");
        if (!m_skipRefresh)
            m_homeWorkTime->refresh(2);
        // Cleared on every visit to this item, so the flag suppresses one refresh and no more.
        m_skipRefresh = false;
        break;
    case 3:
        m_stack->setCurrentWidget(m_fullTimeTutor);
        m_currentPage = 2;
        m_currentPageName = QStringLiteral("专职家教");
        m_fullTimeTutor->refresh();
        // The homework page is refreshed although it is hidden, because it is the source of
        // sigQuestionInf. m_currentPage is already 2 here, so a question it reports passes the
        // test in on_question_inf and brings up the wait panel.
        m_homeWorkTime->refresh(3);
        break;
    default:
        break;
    }
}

void UIMainWindow::on_echo_server(bool ok, QString url, int)
{
    // Without an address no socket is opened, and the status bar keeps its connecting text.
    if (ok)
        connectEchoServer(url);
}

void UIMainWindow::on_echo_server_success()
{
    m_statusBar->setStatus(2, QStringLiteral("通讯服务器连接成功"));
    // The check hangs on the socket's success, so it runs again after each successful
    // reconnection.
    loginCheck();
}

void UIMainWindow::on_echo_server_disconnect()
{
}

void UIMainWindow::on_echo_server_reconnect()
{
    SslEchoWebSocket::instance()->reconnect();
}

void UIMainWindow::on_echo_server_sec(QString seconds)
{
    m_statusBar->setStatus(3, seconds);
}

void UIMainWindow::on_echo_server_reconnect_failed()
{
    m_statusBar->setStatus(4, QStringLiteral("通讯服务器连接失败"));
}

void UIMainWindow::on_echo_server_coach(CoachFormat coach)
{
    // Once in the room, repeated invitations from the same teacher are dropped. m_lastInviter is
    // cleared when the room signals its close, so that teacher can invite again afterwards.
    if (m_room && m_room->isInRoom() && coach.fromId == m_lastInviter) {
        LOG_INFO(L"学生端点击接收之后开始进入直播间，且教师端未获取到连麦列表之前，再次接收到邀请请求则废弃掉");
        return;
    }
    // Other message types only record their sender and never open the dialog.
    if (coach.type != QLatin1String("msg_coach")) {
        m_lastInviter = coach.fromId;
        return;
    }
    if (m_inviting) {
        // The dialog is already open in an outer call: the newer invitation takes
        // its place, so the box, the ring and the answer all concern one invitation.
        if (m_pendingCoach.fromId != coach.fromId)
            SslEchoWebSocket::instance()->refuseInvitation(m_pendingCoach.fromId);
        m_pendingCoach = coach;
        DialogMessage* box = SingletonInviteDlg::instance()->box();
        box->setText(inviteText(coach));
        box->startCountdown(inviteSeconds);
        return;
    }

    m_inviting = true;
    m_pendingCoach = coach;
    // Ends a ring still running, so that m_ringTimer names the only ring timer. The first sound
    // comes one interval after the start, since only timerEvent plays it.
    stopRing();
    m_ringTimer = startTimer(ringIntervalMs);
    // The hint is raised once per invitation; each outcome below sets the flag again for the next
    // one.
    if (m_topHint) {
        m_topHint = false;
        emit sigSetTopHint();
    }
    // The dialog handles events until it is answered, and this window may be destroyed meanwhile.
    // The guarded pointer then becomes null, and no member may be touched any more.
    QPointer<UIMainWindow> self(this);
    const int result = SingletonInviteDlg::instance()->show(
        inviteText(coach), DialogMessage::OkButton | DialogMessage::CancelButton, QStringLiteral("接受"),
        QStringLiteral("拒绝"), inviteSeconds);
    if (!self)
        return;
    // The answer belongs to m_pendingCoach, not to the parameter: a newer invitation may have
    // replaced it while the box was open. It is copied before the member is reset.
    const CoachFormat answered = m_pendingCoach;
    m_inviting = false;
    m_pendingCoach = CoachFormat();

    if (result == 1) {
        acceptInvitation(answered);
    } else if (result == 2) {
        // Result 2 is the decline button. The ring stops before the notice opens, or it would go
        // on sounding behind it.
        m_topHint = true;
        stopRing();
        DialogMessage::showMessage(
            QStringLiteral("老师邀请了您，您未接受，稍后老师会把解答步骤发送给您，在[学习记录]注意查看。"),
            DialogMessage::OkButton);
        if (!self)
            return;
    } else {
        // Any result other than the two buttons counts as no answer, and the teacher is told
        // through the socket.
        m_topHint = true;
        stopRing();
        SslEchoWebSocket::instance()->refuseInvitation(answered.fromId);
    }
    // Remembered after every outcome; following an acceptance this is what makes the check at the
    // top drop the teacher's repeats.
    m_lastInviter = answered.fromId;
}

void UIMainWindow::acceptInvitation(const CoachFormat& coach)
{
    // Before start() there is no bridge; the log request is then skipped, but the room still
    // opens.
    if (m_bridge) {
        NetMessage msg;
        Utils::apiLogDebug(msg, QStringLiteral("accept_invite"), m_currentPageName, coach.fromId, coach.stream,
                           coach.questionId, currentUserName);
        m_bridge->businessLogicManager()->netRequest(msg);
    }
    stopRing();
    // A listening room or a player still open is closed before the tutoring room takes over.
    m_homeWorkTime->closeListenStudio();
    m_homeWorkTime->closePlayerShow();
    emit sigHideMainWnd(true);
    // The room is built at the first acceptance and reused. The connection is made inside this
    // branch, so it exists once however many visits follow.
    if (!m_room) {
        m_room = new HomeWorkTimeStudio(this);
        connect(m_room, &HomeWorkTimeStudio::sigHideMainWnd, this, [this](bool hide) {
            // The room's signal ends the visit for this window: the inviter is forgotten, the
            // homework page reloads, and the flag is passed on to whoever shows or hides the main
            // window.
            m_lastInviter.clear();
            m_homeWorkTime->refresh(2);
            emit sigHideMainWnd(hide);
        });
    }
    m_room->setUserInfo(coach, m_currentPageName);
    m_room->enterRoom(coach.stream, coach.roomKey, coach.questionId, coach.fromId, coach.fromName, coach.status);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centres the room on the primary screen: 1920 pixels with a room of 1200 give x = 360.
    m_room->move((screen.width() - m_room->width()) / 2, (screen.height() - m_room->height()) / 2);
    m_room->show();
    m_topHint = true;
}

void UIMainWindow::stopRing()
{
    if (m_ringTimer) {
        killTimer(m_ringTimer);
        // Zero marks the ring as stopped, so a second call does nothing.
        m_ringTimer = 0;
    }
}

void UIMainWindow::timerEvent(QTimerEvent* event)
{
    // Timers other than the ring belong to the base class.
    if (event->timerId() == m_ringTimer)
        playRing();
    else
        QWidget::timerEvent(event);
}

void UIMainWindow::on_echo_server_answered(AnsweredFormat answered)
{
    LOG_INFO(L"websocket msg : on_echo_server_answered(questionId:%s)", W(answered.questionId).c_str());
    QPointer<UIMainWindow> self(this);
    const int result = DialogMessage::showMessageSwapped(
        QStringLiteral("您的提问【%1】已被老师解答").arg(answered.questionTitle),
        DialogMessage::OkButton | DialogMessage::CancelButton, QStringLiteral("查看"), QStringLiteral("取消"));
    if (!self)
        return;
    if (result == 1)
        launch::openQuestionPage(answered.questionId);
    // Both buttons lead to the homework page; only "查看" also opens the question.
    m_toolControl->clickItem(2);
}

void UIMainWindow::on_question_inf(bool ok, SubmitQuestionInf question)
{
    // The panel belongs to the full-time tutor page alone. On the homework page, or without a
    // valid question, it is hidden.
    if (ok && m_currentPage == 2) {
        // The order matters: setQuestion fixes the height, show() makes the panel count as shown,
        // and only then can placeAdsorption centre it.
        m_adsorption->setQuestion(question);
        m_adsorption->show();
        placeAdsorption();
        m_miniAdsorption->setStartTime(question.start_time);
    } else {
        m_adsorption->hide();
    }
    // Hidden in both cases, so a new question always starts with the full panel and never with the
    // strip.
    m_miniAdsorption->hide();
}

void UIMainWindow::on_adsorb_mini_switched()
{
    m_adsorption->slideOut();
}

void UIMainWindow::on_adsorb_normal_hide()
{
    // Runs when the outward slide has ended. The strip has to be shown before placing, because
    // hidden panels are skipped.
    m_adsorption->hide();
    m_miniAdsorption->show();
    placeAdsorption();
}

void UIMainWindow::on_adsorb_normal_switched()
{
    m_adsorption->show();
    m_miniAdsorption->hide();
    // Placing comes before slideIn, which takes the current position as its target; the outward
    // slide had left the panel one width too far right.
    placeAdsorption();
    m_adsorption->slideIn();
}

void UIMainWindow::on_adsorb_normal_operate(OperateAdsType operate)
{
    // Set before the click, because on_item_changed reads it there. It spares the homework page a
    // refresh just before the command below is given to it.
    m_skipRefresh = true;
    m_toolControl->clickItem(2);
    m_homeWorkTime->waitPageCommand(operate);
    m_adsorption->hide();
}

void UIMainWindow::placeAdsorption()
{
    for (QWidget* panel : {static_cast<QWidget*>(m_adsorption), static_cast<QWidget*>(m_miniAdsorption)}) {
        // isHidden() looks at the panel itself, not at its parents, so a panel is placed even
        // while the main window is not on screen.
        if (panel->isHidden())
            continue;
        // The right edge lies two pixels beyond the window. In a window of 1200 by 800, a panel of
        // 480 by 145 gets x = 1200 - 480 + 2 = 722 and y = 400 - 72 = 328.
        panel->setGeometry(width() - panel->width() + 2, height() / 2 - panel->height() / 2, panel->width(),
                           panel->height());
        // The scroll area fills the same space, so the panel is lifted above it.
        panel->raise();
    }
}

void UIMainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAdsorption();
}

namespace {
// Runs when this part is loaded (or, in a program that links it, at start).
const bool g_factorySet = [] {
    // Registers how the page is made, so the code that creates it needs only the MainPage type.
    MainPage::setFactory([](QWidget* parent) -> MainPage* { return new UIMainWindow(parent); });
    return true;
}();
} // namespace

UIMainWindow* UIWndManager::mainWindow()
{
    // The cast is unchecked and relies on the factory above having made the page. A null page
    // stays null.
    return static_cast<UIMainWindow*>(mainPage());
}
