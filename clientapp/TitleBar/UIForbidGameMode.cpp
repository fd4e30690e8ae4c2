/*
 * Lets the user tick whether the lock applies again at the next login and sends that choice to the
 * service. loadNextStart() first brings the check box in line with the stored value; from then on
 * each change of the box passes through saveNextStart(), which keeps the value in m_nextStart. The
 * OK button sends m_nextStart and hides the dialog, and the reply arrives later by signal.
 * m_changed separates a change reported by the box's signal from a value loaded silently, and
 * decides whether the reply is shown.
 */
#include "TitleBar/UIForbidGameMode.h"

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "TitleBar/UITitleNoGames.h"
#include "log/Logger.h"
#include "widgets/ScaledPixmap.h"
#include "widgets/UIToast.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

UIForbidGameMode::UIForbidGameMode(QWidget* parent)
    : QDialog(parent)
{
    setFixedSize(495, 220);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    m_bridge = new Bridge(this);

    m_title = new QLabel(QStringLiteral("设 置"), this);
    m_title->setObjectName(QStringLiteral("setting_label"));
    m_title->setStyleSheet(QStringLiteral("QLabel{font: 18px \"微软雅黑\";color: #333333;}"));
    m_closeButton = nogames::newCloseButton(this);
    auto* top = nogames::titleRow(m_title, m_closeButton);

    m_checkBox = new QCheckBox(this);
    m_checkBox->setObjectName(QStringLiteral("next_start_checkBox"));
    m_checkBox->setStyleSheet(nogames::nextStartBoxStyle(false));
    m_checkLabel = new QLabel(nogames::nextStartLabelText(), this);
    m_checkLabel->setObjectName(QStringLiteral("tip_label"));
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addStretch();
    middle->addWidget(m_checkBox);
    middle->addWidget(m_checkLabel);
    middle->addStretch();

    m_okButton = new QPushButton(QStringLiteral("确 定"), this);
    m_okButton->setObjectName(QStringLiteral("sure_define_button"));
    m_okButton->setFixedSize(118, 35);
    m_okButton->setCursor(Qt::PointingHandCursor);
    m_okButton->setFocusPolicy(Qt::NoFocus);
    m_okButton->setStyleSheet(QStringLiteral(
        "QPushButton{font: 16px \"微软雅黑\";color: #FFFFFF;background-color: #CE3D3A;"
        "border: 2px solid #CE3D3A;border-radius: 5px;outline: none;}"));

    auto* layout = new QVBoxLayout(this);
    layout->addSpacing(10);
    layout->addLayout(top);
    layout->addSpacing(50);
    layout->addLayout(middle);
    layout->addSpacing(40);
    layout->addWidget(m_okButton, 0, Qt::AlignHCenter);
    layout->addSpacing(25);

    connect(m_checkBox, &QCheckBox::stateChanged, this, &UIForbidGameMode::on_checkBox_stateChanged);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::hide);
    // Sends m_nextStart even when the box was not touched; the close button hides the dialog
    // without sending.
    connect(m_okButton, &QPushButton::clicked, this, [this] {
        nextLockRequest();
        hide();
    });
    connect(m_bridge->businessLogicManager(), &BusinessLogicManager::sigGameNextLoginLock, this,
            [this](bool ok, QString& status, QString message, int code) { on_nextLoginLock_reply(ok, status, message, code); });
}

void UIForbidGameMode::loadNextStart()
{
    // Starts from 0 and unchanged, so a stored value other than 0 or 1 leaves the box as it was
    // and m_nextStart at 0.
    m_nextStart = 0;
    m_changed = false;
    m_fileValue = nogames::readNextStartStatus();
    if (m_fileValue == 1) {
        {
            // Without the blocker, ticking the box would run on_checkBox_stateChanged() and mark a
            // loaded value as a change. The inner braces end the blocking before the save below.
            const QSignalBlocker blocker(m_checkBox);
            m_checkBox->setChecked(true);
        }
        // No signal came through, so the save is done by hand; m_nextStart would otherwise stay 0
        // and the OK button would send that.
        saveNextStart(Qt::Checked);
    } else if (m_fileValue == 0) {
        // With signals: a box left checked reports the change as the user's.
        m_checkBox->setChecked(false);
    }
}

void UIForbidGameMode::on_checkBox_stateChanged(int state)
{
    m_changed = true;
    saveNextStart(state);
}

void UIForbidGameMode::saveNextStart(int state)
{
    // state is a Qt::CheckState as an int, 0 for unchecked and 2 for checked; the value sent later
    // is what the helper returns for it.
    m_nextStart = nogames::saveNextStart(m_checkBox, state);
}

void UIForbidGameMode::nextLockRequest()
{
    nogames::requestNextLock(m_bridge, m_nextStart);
}

void UIForbidGameMode::on_nextLoginLock_reply(bool success, QString& status, QString message, int _error_code)
{
    Q_UNUSED(_error_code);
    LOG_INFO(L"%s UIForbidGameMode::on_nextLoginLock_reply %s", W(status).c_str(), W(message).c_str());
    // A reply to a value that was only loaded is logged but not announced.
    if (!m_changed)
        return;
    UIToast::showToast(success ? QStringLiteral("设置成功") : QStringLiteral("设置失败"), this, 1000);
}

void UIForbidGameMode::mousePressEvent(QMouseEvent* event)
{
    // The right 30 px are left out of the handle: at the fixed width of 495, a press at x 465
    // still drags and one at x 466 does not.
    if (event->button() == Qt::LeftButton && event->pos().y() <= 50 && event->pos().x() <= width() - 30) {
        m_dragging = true;
        m_pressPoint = event->pos();
    }
}

void UIForbidGameMode::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_dragging = false;
}

void UIForbidGameMode::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(pos() + event->pos() - m_pressPoint);
}

void UIForbidGameMode::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawScaled(painter, rect(), QPixmap(QStringLiteral(":/titlebar/game_bg")));
}
