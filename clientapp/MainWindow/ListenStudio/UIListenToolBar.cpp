/*
 * Draws a fixed-height dark bar with one speaker button and ties its muted state to a hidden
 * volume popup. Clicks and slider moves both go through setMuted, which keeps the button's look,
 * its tooltip and the popup in step but emits nothing itself; the two handlers then report the
 * volume. Hovering reaches the bar through an event filter on the button, and a single timer
 * delays closing the popup.
 */
#include "MainWindow/ListenStudio/UIListenToolBar.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimerEvent>

#include "MainWindow/RoomParts/DeviceLook.h"
#include "widgets/UISliderVolume.h"

namespace {

const char* const kSpeakerTip = "扬声器";

} // namespace

UIListenToolBar::UIListenToolBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(48);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QStringLiteral("#323232")));
    setPalette(pal);
    setAutoFillBackground(true);

    m_speakerButton = new QPushButton(this);
    m_speakerButton->setObjectName(QStringLiteral("speakerButton"));
    m_speakerButton->setFixedSize(35, 35);
    m_speakerButton->setToolTip(QString::fromUtf8(kSpeakerTip));
    m_speakerButton->setCursor(Qt::PointingHandCursor);
    auto* shadow = new QGraphicsDropShadowEffect(m_speakerButton);
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::black);
    shadow->setBlurRadius(8);
    m_speakerButton->setGraphicsEffect(shadow);

    m_popup = new UISliderVolume(UISliderVolume::Speaker, this);
    m_popup->hide();

    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addSpacing(50);
    box->addWidget(m_speakerButton);
    box->addStretch();

    m_speakerButton->installEventFilter(this);
    connect(m_speakerButton, &QPushButton::clicked, this, &UIListenToolBar::onSpeakerClicked);
    connect(m_popup, &UISliderVolume::sigSpeakerVolume, this, &UIListenToolBar::onSpeakerVolume);
    updateSpeakerStyle();
}

void UIListenToolBar::updateSpeakerStyle()
{
    m_speakerButton->setStyleSheet(roomparts::deviceLook(QStringLiteral("speaker"), m_muted));
}

void UIListenToolBar::setMuted(bool muted)
{
    m_muted = muted;
    updateSpeakerStyle();
    m_popup->setMuted(muted);
    // Both tips are built from the plain text, so repeated muting does not stack the disabled
    // wording.
    const QString tip = QString::fromUtf8(kSpeakerTip);
    m_speakerButton->setToolTip(muted ? roomparts::disabledTip(tip) : tip);
}

// Unmuting gives back the popup's last volume, which may itself be 0.
void UIListenToolBar::onSpeakerClicked()
{
    setMuted(!m_muted);
    m_popup->hide();
    emit sigSpeakerVolume(m_muted ? 0 : m_popup->speakerVolume());
}

void UIListenToolBar::onSpeakerVolume(int previous, int current)
{
    // Only crossing zero changes the switch: 40 to 0 mutes, 0 to 25 unmutes, 40 to 25 leaves it
    // alone.
    if (previous == 0 && current != 0)
        setMuted(false);
    else if (previous != 0 && current == 0)
        setMuted(true);
    emit sigSpeakerVolume(current);
}

// Entering shows the popup above the button; leaving gives the mouse 100 ms
// to reach the popup before it closes.
bool UIListenToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // While the popup is muted, hovering does not open it.
    if (watched != m_speakerButton || m_popup->isMuted())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Enter) {
        roomparts::showPopupAbove(m_popup, m_speakerButton);
        return true;
    }
    if (event->type() == QEvent::Leave) {
        // A pending timer is killed first, since overwriting its id would leave it firing with
        // nothing able to stop it.
        if (m_hideTimer != -1)
            killTimer(m_hideTimer);
        m_hideTimer = startTimer(100);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void UIListenToolBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_hideTimer) {
        QWidget::timerEvent(event);
        return;
    }
    // startTimer repeats every 100 ms, so the timer is killed at its first tick; -1 marks that
    // none is pending.
    killTimer(m_hideTimer);
    m_hideTimer = -1;
    if (!m_popup->isHovered())
        m_popup->close();
}
