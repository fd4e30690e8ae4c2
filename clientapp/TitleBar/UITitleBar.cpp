/*
 * Runs the main window's title bar: window buttons, the popup menu, the account card and the
 * no-games lock. Before login just the version and the window buttons show; afterLogin() reveals
 * the rest, creates the Bridge and sends the first requests, whose replies return by signal.
 * m_lockState is the shared state: the replies and the lock dialog's signals set it, and the
 * close, logout and switch-user paths read it to choose between quitting and opening an unlock
 * page first. eventFilter() handles hover and focus for the child widgets, while the mouse
 * handlers drag the parent widget.
 */
#include "TitleBar/UITitleBar.h"

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/NetMessage.h"
#include "BusinessLogicLayer/Requests.h"
#include "TitleBar/ContactDlg.h"
#include "TitleBar/UITitleMenuAction.h"
#include "TitleBar/UITitleUserInfo.h"
#include "Utils/Session.h"
#include "Utils/Utils.h"
#include "log/Logger.h"
#include "widgets/DialogMessage.h"
#include "widgets/UIToast.h"
#include "widgets/WidgetStyle.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>


namespace {
// A function-local static is built on first use, so the handler can be set before a title bar
// exists and is shared by all of them.
UITitleBar::QuitHandler& quitHandler()
{
    static UITitleBar::QuitHandler handler;
    return handler;
}

// The order of the rules matters: a pressed button is hovered as well, both selectors weigh the
// same, and the later one wins.
QString buttonImages(const QString& normal, const QString& hover, const QString& pressed)
{
    return QStringLiteral("QPushButton{background: transparent;border: none;outline: none;border-image: url(%1);}"
                          "QPushButton:hover{border-image: url(%2);}"
                          "QPushButton:pressed{border-image: url(%3);}")
        .arg(normal, hover, pressed);
}
} // namespace

void UITitleBar::setQuitHandler(QuitHandler handler)
{
    quitHandler() = std::move(handler);
}

// A set handler takes the whole job, and QCoreApplication::exit() is not called after it. Setting
// an empty handler brings the plain exit back.
void UITitleBar::quitWith(int code)
{
    if (quitHandler()) {
        quitHandler()(code);
        return;
    }
    QCoreApplication::exit(code);
}

UITitleBar::UITitleBar(QWidget* parent)
    : QWidget(parent)
{
    initUi();
}

UITitleBar::~UITitleBar()
{
    // The menu is a window of its own, without a parent.
    delete m_menu;
}

void UITitleBar::initUi()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, QColor(QStringLiteral("#FFFFFF")));
    setPalette(pal);
    setFixedHeight(32);

    m_versionLabel = new QLabel(QStringLiteral("v") + Utils::getVersion(), this);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setFixedSize(70, 25);

    auto makeButton = [this](const char* name) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(18, 18);
        return button;
    };
    m_gameButton = makeButton("gameButton");
    m_contactButton = makeButton("contactButton");
    m_detectionButton = makeButton("detectionButton");
    m_eyeHelpButton = makeButton("eyeHelpButton");
    m_menuButton = makeButton("menuButton");
    m_menuButton->setToolTip(QStringLiteral("菜单"));
    m_minButton = makeButton("minButton");
    m_maxButton = makeButton("maxButton");
    m_closeButton = makeButton("closeButton");

    m_userLabel = new QLabel(this);
    m_userLabel->setObjectName(QStringLiteral("UserHeadLabel"));
    m_userLabel->setAlignment(Qt::AlignCenter);
    m_separator = new QLabel(QStringLiteral("|"), this);
    m_separator->setObjectName(QStringLiteral("separatorLabel"));

    m_userInfo = new UITitleUserInfo(this);
    m_userInfo->setAttribute(Qt::WA_ShowWithoutActivating);
    m_userInfo->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 15, 0);
    layout->setSpacing(0);
    layout->addWidget(m_versionLabel);
    layout->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{m_gameButton, m_contactButton, m_detectionButton, m_eyeHelpButton,
                                                      m_menuButton, m_userLabel, m_separator, m_minButton, m_maxButton}) {
        layout->addWidget(w);
        layout->addSpacing(10);
    }
    layout->addWidget(m_closeButton);

    // These stay hidden until afterLogin(); the version and the minimise, maximise and close
    // buttons are there without it.
    for (QWidget* w : std::initializer_list<QWidget*>{m_gameButton, m_contactButton, m_detectionButton, m_eyeHelpButton,
                                                      m_menuButton, m_userLabel, m_separator})
        w->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{m_gameButton, m_eyeHelpButton, m_contactButton, m_detectionButton,
                                                      m_menuButton, m_userLabel})
        w->setCursor(Qt::PointingHandCursor);
    // Hover and focus events of these children go to eventFilter() first. The user label is a
    // QLabel without a clicked signal, so it reacts through the filter alone.
    for (QWidget* w : std::initializer_list<QWidget*>{m_menuButton, m_userLabel, m_gameButton, m_eyeHelpButton,
                                                      m_contactButton, m_detectionButton, m_minButton, m_maxButton,
                                                      m_closeButton})
        w->installEventFilter(this);

    connect(m_gameButton, &QPushButton::clicked, this, &UITitleBar::on_btnGameMode_clicked);
    connect(m_menuButton, &QPushButton::clicked, this, &UITitleBar::on_btnMenu_clicked);
    connect(m_contactButton, &QPushButton::clicked, this, &UITitleBar::on_btnContact_clicked);
    connect(m_detectionButton, &QPushButton::clicked, this, &UITitleBar::on_btnDetection_clicked);
    connect(m_eyeHelpButton, &QPushButton::clicked, this, &UITitleBar::on_btnEyeHelpMode_clicked);
    for (QPushButton* b : {m_minButton, m_maxButton, m_closeButton})
        connect(b, &QPushButton::clicked, this, &UITitleBar::on_button_clicked);

    // Button images live in titlebar.qss; the two that change at run time
    // carry their own style from then on.
    m_gameButton->setStyleSheet(buttonImages(QStringLiteral(":/titlebar/game_on"), QStringLiteral(":/titlebar/game_on"),
                                             QStringLiteral(":/titlebar/game_on")));
}

UITitleMenuAction* UITitleBar::menu()
{
    // Like the lock dialog, made when first needed.
    if (!m_menu) {
        m_menu = new UITitleMenuAction(nullptr);
        m_menu->setAttribute(Qt::WA_ShowWithoutActivating);
        m_menu->hide();
        // The connections sit inside the first-use branch, so later calls return the same menu
        // without connecting it twice.
        connect(m_menu, &UITitleMenuAction::sigGameModeUnlock, this, &UITitleBar::on_switchUser_clicked);
        connect(m_menu, &UITitleMenuAction::sigBtnLogoutClicked, this, &UITitleBar::on_quitLogout_clicked);
        connect(m_menu, &UITitleMenuAction::sigBtnSettingClicked, this, &UITitleBar::on_UISetting_clicked);
    }
    return m_menu;
}

UITitleNoGames* UITitleBar::noGamesDialog()
{
    // Made when first opened: it is most of the title bar's building time,
    // which would otherwise delay the first window.
    if (!m_noGames) {
        m_noGames = new UITitleNoGames(this);
        m_noGames->hide();
        connect(m_noGames, &UITitleNoGames::sigUnlock, this, &UITitleBar::on_noGameDlg_unlock);
        connect(m_noGames, &UITitleNoGames::sigLock, this, &UITitleBar::on_noGameDlg_lock);
    }
    return m_noGames;
}

void UITitleBar::afterLogin()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_gameButton, m_contactButton, m_detectionButton, m_eyeHelpButton,
                                                      m_menuButton, m_userLabel, m_separator})
        w->show();
    if (!m_bridge)
        m_bridge = new Bridge(this);
    // Both calls use m_bridge without a null check, so they have to come after it is made.
    getPersonlaCenterCode();
    sendCheckLockStatusRequest();
    BusinessLogicManager* manager = m_bridge->businessLogicManager();
    connect(manager, &BusinessLogicManager::sigPersonalCenterCode, this,
            [this](bool ok, QStringList values, int) { on_personal_center_code(ok, values); }, Qt::UniqueConnection);
    // This connection and the two below target member slots, so UniqueConnection refuses a
    // duplicate when afterLogin() runs again on the same manager; otherwise each reply would be
    // handled twice.
    connect(manager, &BusinessLogicManager::sigUserTutorTime, this, &UITitleBar::on_userTutorInfo_enter,
            Qt::UniqueConnection);
    connect(manager, &BusinessLogicManager::sigGameCheckLockStatus, this, &UITitleBar::on_gameCheckLockStatus_reply,
            Qt::UniqueConnection);
    connect(manager, &BusinessLogicManager::sigGameLockStatus, this, &UITitleBar::on_gameLockStatus_reply,
            Qt::UniqueConnection);
}

void UITitleBar::showUpdateSucceeded(const QString& version)
{
    menu()->showUpdateSucceeded(version);
}

// ---- Requests ------------------------------------------------------------------

void UITitleBar::getPersonlaCenterCode()
{
    LOG_INFO(L"%s", L"personal_center_code : begin");
    NetMessage msg = Requests::personalCenterCode();
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UITitleBar::sendCheckLockStatusRequest()
{
    LOG_INFO(L"%s", L"UITitleBar::sendCheckLockStatusRequest - 第一次检查锁状态 : begin");
    // Undetermined until the service answers: a reply that never comes or
    // cannot be read must not pass for "unlocked".
    m_lockState = Undetermined;
    NetMessage msg = Requests::gameCheckLockStatus();
    m_bridge->businessLogicManager()->netRequest(msg);
}

// Asks on a click of the game button; the reply lands in on_gameLockStatus_reply(), which opens
// the matching page. The check made at login is a different request, whose reply opens no dialog.
// Before afterLogin() there is no Bridge, and the call does nothing.
void UITitleBar::requestLockStatus()
{
    if (!m_bridge)
        return;
    LOG_INFO(L"%s", L"UITitleBar::requestLockStatus - 检查锁状态 : begin");
    m_lockState = Undetermined;
    NetMessage msg = Requests::gameLockStatus();
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UITitleBar::getUserTutorTime()
{
    if (!m_bridge)
        return;
    NetMessage msg = Requests::userTutorTime();
    m_bridge->businessLogicManager()->netRequest(msg);
}

// ---- Lock ------------------------------------------------------------------------

void UITitleBar::applyLockState()
{
    // Unlocked and Undetermined share the other branch, which changes just the picture. The
    // restriction set here is lifted in on_noGameDlg_unlock(), so an unclear answer from the
    // service does not remove it.
    if (m_lockState == Locked) {
        m_gameButton->setStyleSheet(buttonImages(QStringLiteral(":/titlebar/game_off"),
                                                 QStringLiteral(":/titlebar/game_off"),
                                                 QStringLiteral(":/titlebar/game_off")));
        Utils::setRestrictRun();
    } else {
        m_gameButton->setStyleSheet(buttonImages(QStringLiteral(":/titlebar/game_on"),
                                                 QStringLiteral(":/titlebar/game_on"),
                                                 QStringLiteral(":/titlebar/game_on")));
    }
}

// status counts only when ok is true: "1" is then Locked and "0" Unlocked, while a failed request
// or some other text ends as Undetermined.
void UITitleBar::on_gameCheckLockStatus_reply(bool ok, QString& status, QString message, int _error_code)
{
    Q_UNUSED(message);
    Q_UNUSED(_error_code);
    if (ok && status == QLatin1String("1"))
        m_lockState = Locked;
    else if (ok && status == QLatin1String("0"))
        m_lockState = Unlocked;
    else
        m_lockState = Undetermined;
    applyLockState();
}

// A clear answer opens the dialog on the matching page: "1" leads to unlocking, "0" to the lock
// settings. An unclear one opens nothing and tells the user with a toast.
void UITitleBar::on_gameLockStatus_reply(bool ok, QString& status, QString message, int _error_code)
{
    Q_UNUSED(message);
    Q_UNUSED(_error_code);
    if (ok && status == QLatin1String("1")) {
        m_lockState = Locked;
        applyLockState();
        noGamesDialog()->showPage(PageUnlock);
    } else if (ok && status == QLatin1String("0")) {
        m_lockState = Unlocked;
        noGamesDialog()->showPage(PageSetting);
    } else {
        UIToast::showToast(QStringLiteral("开启“禁止游戏模式”失败"), this, 2000);
        m_lockState = Undetermined;
    }
}

// A known lock goes straight to the unlock page; Unlocked and Undetermined both ask the service
// first, so a lock set since the last answer is found.
void UITitleBar::on_btnGameMode_clicked()
{
    if (m_lockState == Locked)
        noGamesDialog()->showPage(PageUnlock);
    else
        requestLockStatus();
}

void UITitleBar::on_noGameDlg_lock()
{
    m_lockState = Locked;
    applyLockState();
}

void UITitleBar::on_noGameDlg_unlock(StackedType type)
{
    // State and restriction are dealt with before a possible quit, since quitWith() may end the
    // program. type tells what the unlock was for: PageUnlockSwitchUser ends with code 996,
    // PageUnlockQuit with 0, and other types keep the program running.
    m_lockState = Unlocked;
    applyLockState();
    Utils::removeRestrictRun();
    if (m_noGames)
        m_noGames->hide();
    if (type == PageUnlockSwitchUser)
        quitWith(996);
    else if (type == PageUnlockQuit)
        quitWith(0);
}

// While locked, quitting waits until sigUnlock arrives with this page type, which
// on_noGameDlg_unlock() turns into the same code 996. on_quitLogout_clicked() works alike with
// code 0.
void UITitleBar::on_switchUser_clicked()
{
    if (m_lockState == Locked)
        noGamesDialog()->showPage(PageUnlockSwitchUser);
    else
        quitWith(996);
}

void UITitleBar::on_quitLogout_clicked()
{
    if (m_lockState == Locked)
        noGamesDialog()->showPage(PageUnlockQuit);
    else
        quitWith(0);
}

void UITitleBar::on_UISetting_clicked()
{
    if (m_lockState == Locked)
        menu()->showForbidGameMode();
    else
        UIToast::showToast(QStringLiteral("请先设置禁止游戏模式"), this, 2000);
}

// ---- Replies -------------------------------------------------------------------

void UITitleBar::on_personal_center_code(bool ok, QStringList values)
{
    // Only the first value is shown. The empty test has to come before first(), which needs a
    // non-empty list; a failed request or an empty list falls back to currentNickName.
    if (ok && !values.isEmpty())
        m_userLabel->setText(widgets::shownText(values.first()));
    else
        m_userLabel->setText(currentNickName);
}

void UITitleBar::on_userTutorInfo_enter(bool ok, QString text, std::vector<UserTutorTime> _vec_tutorTime)
{
    // Three outcomes: a failed request shows its text in a message box and no card; success with
    // empty text fills the card with the tutor times; success with some text shows the card in its
    // other form, without passing the times on.
    if (!ok) {
        DialogMessage::showMessage(text, DialogMessage::OkButton);
        return;
    }
    if (text.isEmpty()) {
        m_userInfo->setTutorTime(_vec_tutorTime);
        m_userInfo->setUserInfo(true);
    } else {
        m_userInfo->setUserInfo(false);
    }
    // Global coordinates, because the card is placed on the screen and not inside the bar. For a
    // label at (1000, 100) that is 25 px high the card goes to (862, 111), overlapping the label's
    // lower edge by 14 px.
    const QPoint corner = m_userLabel->mapToGlobal(QPoint(0, 0));
    m_userInfo->move(corner.x() - 138, corner.y() + m_userLabel->height() - 14);
    m_userInfo->show();
}

// ---- Buttons -------------------------------------------------------------------

void UITitleBar::toggleMaximized()
{
    QWidget* w = window();
    if (w->isMaximized()) {
        w->showNormal();
        m_maxButton->setStyleSheet(buttonImages(QStringLiteral(":/titlebar/btn_max_normal"),
                                                QStringLiteral(":/titlebar/btn_max_hover"),
                                                QStringLiteral(":/titlebar/btn_max_hover")));
    } else {
        w->showMaximized();
        m_maxButton->setStyleSheet(buttonImages(QStringLiteral(":/titlebar/max_button_hover"),
                                                QStringLiteral(":/titlebar/max_button_hover"),
                                                QStringLiteral(":/titlebar/max_button_hover")));
    }
}

void UITitleBar::on_button_clicked()
{
    // One slot serves three buttons, told apart by sender(), so it must be reached through a
    // signal; called directly, sender() is null and no branch applies.
    auto* button = qobject_cast<QPushButton*>(sender());
    if (button == m_closeButton) {
        if (m_lockState == Locked)
            noGamesDialog()->showPage(PageUnlockQuit);
        else
            quitWith(0);
        return;
    }
    QWidget* w = window();
    if (!w->isWindow())
        return;
    if (button == m_minButton)
        w->showMinimized();
    else if (button == m_maxButton)
        toggleMaximized();
}

void UITitleBar::on_btnDetection_clicked()
{
    m_detection.start(QString(), QString(), QString(), QStringLiteral("Perivo.exe"));
}

void UITitleBar::on_btnEyeHelpMode_clicked()
{
    // The flag holds the current state and not the wanted one: true means eye care is off, so a
    // click turns it on. The tool tip in eventFilter() reads it the same way.
    if (m_eyeCareOff) {
        Utils::setEyeCare(true);
        m_eyeHelpButton->setStyleSheet(buttonImages(QStringLiteral(":/titlebar/eyehelp_clicked"),
                                                    QStringLiteral(":/titlebar/eyehelp_clicked"),
                                                    QStringLiteral(":/titlebar/eyehelp_clicked")));
        m_eyeCareOff = false;
    } else {
        Utils::setEyeCare(false);
        m_eyeHelpButton->setStyleSheet(buttonImages(QStringLiteral(":/titlebar/eyehelp_normal"),
                                                    QStringLiteral(":/titlebar/eyehelp_hover"),
                                                    QStringLiteral(":/titlebar/eyehelp_hover")));
        m_eyeCareOff = true;
    }
}

void UITitleBar::on_btnContact_clicked()
{
    // Made on the heap because ContactDlg deletes itself on closing. exec() blocks until then, so
    // box must not be used after it returns.
    auto* box = new ContactDlg(this);
    box->exec();
}

void UITitleBar::on_btnMenu_clicked()
{
    if (m_menuHidden) {
        const QPoint corner = m_menuButton->mapToGlobal(QPoint(0, 0));
        // The popup is centred below the button: with the button at (800, 10), 18 px high, and a
        // popup 120 px wide, it goes to (750, 28), which puts its middle at x 810.
        UITitleMenuAction* popup = menu();
        popup->move(corner.x() - popup->width() / 2 + 10, corner.y() + m_menuButton->height());
        popup->show();
        m_menuHidden = false;
    } else {
        // m_menuHidden is set to false only above, after menu() has made the popup, so this branch
        // can use m_menu directly.
        m_menu->hide();
        m_menuHidden = true;
    }
}

// ---- Events --------------------------------------------------------------------

bool UITitleBar::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here, so the watched widget does not see it; false passes it
    // on.
    const QEvent::Type type = event->type();
    // A click into the menu or the card activates that window and takes the
    // focus from the button or the label; that must not close it before the
    // click lands.
    if (watched == m_menuButton && type == QEvent::FocusOut) {
        // When the whole application loses activation, activeWindow() is null and the menu closes
        // as well.
        if (m_menu && QApplication::activeWindow() != m_menu) {
            m_menu->hide();
            m_menuHidden = true;
        }
        return true;
    }
    if (watched == m_userLabel) {
        if (type == QEvent::Enter) {
            // The label takes the focus on hover so that a later FocusOut can hide the card again.
            m_userLabel->setFocus(Qt::OtherFocusReason);
            getUserTutorTime();
            return true;
        }
        if (type == QEvent::FocusOut) {
            if (QApplication::activeWindow() != m_userInfo)
                m_userInfo->hide();
            return true;
        }
        return false;
    }
    if (type != QEvent::Enter)
        return false;
    // Chosen anew on each entry, since the toggling buttons name what a click would do now. An
    // Undetermined lock reads like an unlocked one.
    QString tip;
    if (watched == m_gameButton)
        tip = m_lockState == Locked ? QStringLiteral("关闭禁止游戏模式") : QStringLiteral("开启禁止游戏模式");
    else if (watched == m_eyeHelpButton)
        tip = m_eyeCareOff ? QStringLiteral("开启护眼模式") : QStringLiteral("关闭护眼模式");
    else if (watched == m_contactButton)
        tip = QStringLiteral("联系客服");
    else if (watched == m_detectionButton)
        tip = QStringLiteral("设备检测");
    else if (watched == m_minButton)
        tip = QStringLiteral("最小化");
    else if (watched == m_maxButton)
        tip = window()->isMaximized() ? QStringLiteral("还原") : QStringLiteral("最大化");
    else if (watched == m_closeButton)
        tip = QStringLiteral("关闭");
    else
        return false;
    QToolTip::showText(QCursor::pos(), tip, this);
    return true;
}

void UITitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_userInfo->hide();
    // The flag has to follow the hide, or the next click on the menu button would hide a hidden
    // menu instead of opening it.
    if (!m_menuHidden && m_menu) {
        m_menu->hide();
        m_menuHidden = true;
    }
    m_dragging = true;
    m_lastX = event->globalX();
    m_lastY = event->globalY();
}

void UITitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_dragging = false;
}

void UITitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    // The base handler, which would call mousePressEvent() and start a drag, is not called, so
    // moving during the second press leaves the window in place.
    setFocus();
    toggleMaximized();
}

void UITitleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // Global positions are needed because the bar moves along with its parent. From (500, 300) to
    // (512, 295) the parent moves by (12, -5); the last point is then updated so that the next
    // event adds just its own step. Without a parent nothing moves.
    const int x = event->globalX();
    const int y = event->globalY();
    if (QWidget* w = parentWidget()) {
        w->move(w->pos() + QPoint(x - m_lastX, y - m_lastY));
        m_lastX = x;
        m_lastY = y;
    }
}

void UITitleBar::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    QPen pen(QColor(240, 240, 240));
    pen.setWidth(2);
    painter.setPen(pen);
    // The frame has three sides, top, left and right; none is drawn along the bottom.
    painter.drawLine(0, 0, width(), 0);
    painter.drawLine(0, 0, 0, height());
    painter.drawLine(width(), 0, width(), height());
}
