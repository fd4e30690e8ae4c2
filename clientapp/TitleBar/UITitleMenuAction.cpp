/*
 * Shows a small frameless menu of five buttons and turns each click into a request, a dialog or a
 * signal. The update check goes out through the menu's own Bridge, and its answer comes back later
 * in on_program_update, which picks what the update dialog shows. Feedback opens a dialog kept by
 * the menu. The other three buttons just emit signals, so they do nothing until a receiver is
 * connected. The dialogs are built once in the constructor and reused for each opening.
 */
#include "TitleBar/UITitleMenuAction.h"

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/NetMessage.h"
#include "BusinessLogicLayer/Requests.h"
#include "TitleBar/FeedbackDlg.h"
#include "TitleBar/UIForbidGameMode.h"
#include "TitleBar/UITitleUpdateVersion.h"
#include "Utils/Utils.h"
#include "log/Logger.h"
#include "widgets/DialogMessage.h"
#include "widgets/ScaledPixmap.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

UITitleMenuAction::UITitleMenuAction(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(92, 150);

    m_layout = new QVBoxLayout(this);
    m_layout->addSpacing(10);
    m_upgradeButton = new QPushButton(QStringLiteral("软件升级"), this);
    m_upgradeButton->setObjectName(QStringLiteral("upgrade_button"));
    m_feedbackButton = new QPushButton(QStringLiteral("意见反馈"), this);
    m_feedbackButton->setObjectName(QStringLiteral("feedback_button"));
    m_userButton = new QPushButton(QStringLiteral("切换用户"), this);
    m_userButton->setObjectName(QStringLiteral("user_button"));
    m_settingButton = new QPushButton(QStringLiteral("设  置"), this);
    m_settingButton->setObjectName(QStringLiteral("setting_button"));
    m_logoutButton = new QPushButton(QStringLiteral("退出登录"), this);
    m_logoutButton->setObjectName(QStringLiteral("logout_button"));
    for (QPushButton* button : {m_upgradeButton, m_feedbackButton, m_userButton, m_settingButton, m_logoutButton}) {
        button->setFixedSize(65, 20);
        button->setCursor(Qt::PointingHandCursor);
        m_layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    m_layout->addSpacing(15);

    // The buttons have no background of their own, so the picture drawn in paintEvent shows
    // through; hover and press only lay a grey tint over it.
    setStyleSheet(QStringLiteral(
        "QPushButton{font: 12px \"微软雅黑\";color: #333333;background: transparent;border: none;}"
        "QPushButton:hover{background: rgba(63, 63, 65, 25%);}"
        "QPushButton:pressed{background: rgba(63, 63, 65, 50%);}"));

    // These four are children of the menu, so Qt deletes them together with it. The Bridge has to
    // exist before the sigUpdate connection below asks it for its manager.
    m_bridge = new Bridge(this);
    m_updateDialog = new UITitleUpdateVersion(this);
    m_feedback = new FeedbackDlg(this);
    m_forbidGameMode = new UIForbidGameMode(this);

    connect(m_upgradeButton, &QPushButton::clicked, this, &UITitleMenuAction::on_btnUpgrade_clicked);
    connect(m_feedbackButton, &QPushButton::clicked, this, &UITitleMenuAction::on_btnFeedback_clicked);
    connect(m_userButton, &QPushButton::clicked, this, &UITitleMenuAction::on_btnUser_clicked);
    connect(m_settingButton, &QPushButton::clicked, this, &UITitleMenuAction::on_btnSetting_clicked);
    connect(m_logoutButton, &QPushButton::clicked, this, &UITitleMenuAction::on_btnLogout_clicked);
    connect(m_bridge->businessLogicManager(), &BusinessLogicManager::sigUpdate, this,
            &UITitleMenuAction::on_program_update);
}

void UITitleMenuAction::showForbidGameMode()
{
    m_forbidGameMode->loadNextStart();
    m_forbidGameMode->show();
}

// The update dialog is shared by three cases told apart by the number passed to showMode: 0 offers
// a newer version, 1 reports a finished update, 2 says that nothing newer exists. The texts are
// set before the mode is shown, because the dialog may still hold those of an earlier use.
void UITitleMenuAction::showUpdateSucceeded(const QString& version)
{
    m_updateDialog->setVersionInfo(QString(), version);
    m_updateDialog->showMode(1);
}

// Only sends the request; the result arrives through sigUpdate in on_program_update.
void UITitleMenuAction::on_btnUpgrade_clicked()
{
    NetMessage msg = Requests::update();
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UITitleMenuAction::on_btnFeedback_clicked()
{
    m_feedback->show();
}

// Despite its name, sigGameModeUnlock is what the switch-user button emits.
void UITitleMenuAction::on_btnUser_clicked()
{
    emit sigGameModeUnlock();
}

void UITitleMenuAction::on_btnSetting_clicked()
{
    emit sigBtnSettingClicked();
}

void UITitleMenuAction::on_btnLogout_clicked()
{
    emit sigBtnLogoutClicked();
}

void UITitleMenuAction::on_program_update(bool ok, QString version, QString updateMode, QString info, QString path)
{
    Q_UNUSED(updateMode);
    if (!ok) {
        // On failure the version argument carries the message for the user instead of a version
        // number, so it must not reach compareVersions.
        LOG_INFO(L"%s", L"Update : request fail");
        DialogMessage::showMessage(version, DialogMessage::OkButton);
        LOG_INFO(L"%s", L"--------------------------Update End-----------------------------");
        return;
    }
    const QString local = Utils::getVersion();
    LOG_INFO(L"Update(new version) : %s", W(version).c_str());
    LOG_INFO(L"Update(local version) : %s", W(local).c_str());
    LOG_INFO(L"Update(update url) : %s", W(path).c_str());
    // Only a result above 0 offers the download; an equal or older version from the service falls
    // through to mode 2. The path is needed only in this branch.
    if (Utils::compareVersions(version, local) > 0) {
        m_updateDialog->setUpdatePath(path);
        m_updateDialog->setVersionInfo(info, version);
        m_updateDialog->showMode(0);
        return;
    }
    LOG_INFO(L"%s", L"Update : no update file");
    m_updateDialog->setVersionInfo(QString(), version);
    m_updateDialog->showMode(2);
    LOG_INFO(L"%s", L"--------------------------Update End-----------------------------");
}

void UITitleMenuAction::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawScaled(painter, rect(), QPixmap(QStringLiteral(":/titlebar/user_info_menu")));
}
