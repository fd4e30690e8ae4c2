/*
 * Builds the dark bar of the room and turns clicks and slider moves into volume signals. Speaker
 * and microphone each have a Device record with a button, a slider, an off flag and a timer, and
 * the same methods serve both by reference. A click runs through toggleDevice and a slider move
 * through sliderMoved; both use setDeviceOff for the state and emitVolume for the signal. Hovering
 * arrives through eventFilter, which opens the status popup or a volume slider, and a timer closes
 * the slider.
 */
#include "MainWindow/RoomParts/UIToolBar.h"

#include "MainWindow/RoomParts/DeviceLook.h"
#include "MainWindow/RoomParts/NetStatusUi.h"
#include "widgets/UISliderVolume.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>

using roomparts::deviceLook;
using roomparts::disabledTip;

namespace {

// The plain icon, used at the start and again when setNetSpeed gets an empty text with flag 1.
const char* const kNetIcon = "QPushButton{border-image: url(:/mianwindow_tutor/netspeed);}";

} // namespace

UIToolBar::UIToolBar(QWidget* parent)
    : QWidget(parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor("#323232"));
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedHeight(48);

    m_statusPopup = new NetStatusUi(this);
    m_statusPopup->hide();

    m_netButton = new QPushButton(this);
    m_netButton->setFixedSize(20, 20);
    m_netButton->setCursor(Qt::PointingHandCursor);
    m_netButton->setStyleSheet(QString::fromLatin1(kNetIcon));
    m_netText = new QLabel(this);
    m_netText->setFixedSize(40, 25);
    m_netText->setStyleSheet(QStringLiteral("QLabel{font: 14px 微软雅黑; color: #FFFFFF;}"));

    buildDevice(m_speaker, UISliderVolume::Speaker, "speakerButton", QStringLiteral("扬声器"));
    buildDevice(m_mic, UISliderVolume::Microphone, "micButton", QStringLiteral("麦克风"));
    // A local record is enough for the camera: it has no slider or timer to remember, and its
    // button belongs to the bar.
    Device camera;
    buildDevice(camera, -1, "cameraButton", QStringLiteral("摄像头"));
    m_cameraButton = camera.button;
    m_cameraButton->hide();

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setFixedSize(300, 35);
    m_statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_statusLabel->setTextFormat(Qt::PlainText);

    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addSpacing(10);
    box->addWidget(m_netButton);
    box->addWidget(m_netText);
    box->addSpacing(10);
    box->addWidget(m_speaker.button);
    box->addSpacing(10);
    box->addWidget(m_mic.button);
    box->addSpacing(10);
    box->addWidget(m_cameraButton);
    box->addStretch();
    box->addWidget(m_statusLabel);
    box->addSpacing(20);

    m_netButton->installEventFilter(this);
    m_speaker.button->installEventFilter(this);
    m_mic.button->installEventFilter(this);
    connect(m_speaker.button, &QPushButton::clicked, this, [this] { toggleDevice(m_speaker); });
    connect(m_mic.button, &QPushButton::clicked, this, [this] { toggleDevice(m_mic); });
    connect(m_speaker.slider, &UISliderVolume::sigSpeakerVolume, this,
            [this](int previous, int current) { sliderMoved(m_speaker, previous, current); });
    connect(m_mic.slider, &UISliderVolume::sigMicVolume, this,
            [this](int previous, int current) { sliderMoved(m_mic, previous, current); });
    // This styles all three buttons, so it has to come after they are built.
    applyLooks();
}

// A kind below 0 builds the button alone (the camera has no volume).
void UIToolBar::buildDevice(Device& device, int kind, const char* name, const QString& tip)
{
    device.button = new QPushButton(this);
    device.button->setObjectName(QLatin1String(name));
    device.button->setFixedSize(35, 35);
    device.button->setToolTip(tip);
    device.button->setCursor(Qt::PointingHandCursor);
    auto* shadow = new QGraphicsDropShadowEffect(device.button);
    shadow->setOffset(-1, 1);
    shadow->setColor(Qt::black);
    shadow->setBlurRadius(8);
    device.button->setGraphicsEffect(shadow);
    // Kept apart from the button's tooltip, because setDeviceOff replaces that with the disabled
    // wording and needs the original to restore it.
    device.tip = tip;
    if (kind >= 0) {
        device.slider = new UISliderVolume(kind, this);
        device.slider->hide();
    }
}

void UIToolBar::applyLooks()
{
    m_speaker.button->setStyleSheet(deviceLook(QStringLiteral("speaker"), m_speaker.off));
    m_mic.button->setStyleSheet(deviceLook(QStringLiteral("mic"), m_mic.off));
    m_cameraButton->setStyleSheet(deviceLook(QStringLiteral("camera"), m_cameraOff));
}

void UIToolBar::setStatusText(const MsgType& type, const QString& text)
{
    m_statusLabel->setText(text);
    // A kind other than these three changes the text but keeps the colour set last.
    if (type == MsgProgress)
        m_statusLabel->setStyleSheet(QStringLiteral("QLabel{font: 14px 微软雅黑;color:#FFFFFF}"));
    else if (type == MsgNotice || type == MsgError)
        m_statusLabel->setStyleSheet(QStringLiteral("QLabel{font: 14px 微软雅黑;color:#FF0000}"));
}

void UIToolBar::setNetSpeed(const QString& text, int flag)
{
    // Both conditions are needed for the reset. An empty text with another flag, say 2, still
    // selects the icon netspeed_2 and leaves the text blank.
    if (text.isEmpty() && flag == 1) {
        m_netButton->setStyleSheet(QString::fromLatin1(kNetIcon));
        m_netText->clear();
        return;
    }
    m_netButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(:/mianwindow_tutor/netspeed_%1);}").arg(flag));
    m_netText->setText(text);
}

// The popup opens at once with the new flag, without waiting for the mouse. It stays until the
// mouse leaves the network icon or showStatusPopup hides it.
void UIToolBar::setCameraFlag(bool flag)
{
    m_cameraFlag = flag;
    fillAndShowPopup();
}

void UIToolBar::showStatusPopup(bool show)
{
    m_statusPopup->setVisible(show);
    placePopup();
}

// The popup is placed after it is shown, because placePopup subtracts its height and a widget's
// first show can still change its size.
void UIToolBar::fillAndShowPopup()
{
    m_statusPopup->netCameraTipFlag(m_cameraFlag);
    m_statusPopup->setAudioStatus(m_speaker.off, m_mic.off);
    m_statusPopup->show();
    placePopup();
}

QPoint UIToolBar::popupAnchor() const
{
    // The icon maps its own offset in the bar: the anchor lies that offset
    // beyond the icon's global origin, which the placement below allows for.
    return m_netButton->mapToGlobal(m_netButton->pos());
}

// The anchor is taken when the popup is placed, not at the last repaint: the
// room may have moved since the bar was painted.
void UIToolBar::placePopup()
{
    const QPoint anchor = popupAnchor();
    // With the bar at (100, 700) on screen and the icon at (10, 14) in it, the anchor is (120,
    // 728). A popup 80 high then moves to (115, 630) and ends at 710, 4 pixels above the icon's
    // top edge at 714.
    m_statusPopup->move(anchor.x() - 5, anchor.y() - m_statusPopup->height() - 18);
}

bool UIToolBar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Enter && type != QEvent::Leave)
        return QWidget::eventFilter(watched, event);
    if (watched == m_netButton) {
        if (type == QEvent::Enter) {
            setCursor(Qt::PointingHandCursor);
            fillAndShowPopup();
        } else {
            setCursor(Qt::ArrowCursor);
            m_statusPopup->hide();
        }
        // The event stops here and does not reach the icon button.
        return true;
    }
    if (watched == m_speaker.button)
        return deviceHover(m_speaker, type);
    if (watched == m_mic.button)
        return deviceHover(m_mic, type);
    return QWidget::eventFilter(watched, event);
}

// Entering shows the volume popup just above the button; leaving gives the
// mouse 100 ms to reach the popup before it closes.
bool UIToolBar::deviceHover(Device& device, QEvent::Type type)
{
    // A muted slider opens no popup and starts no timer; the event goes on to the button.
    if (device.slider->isMuted())
        return false;
    if (type == QEvent::Enter) {
        roomparts::showPopupAbove(device.slider, device.button);
    } else {
        // A timer already pending is replaced, so each device has at most one. If its id were just
        // overwritten, timerEvent could no longer match the old timer, and it would go on firing.
        if (device.timer)
            killTimer(device.timer);
        device.timer = startTimer(100, Qt::CoarseTimer);
    }
    return true;
}

void UIToolBar::timerEvent(QTimerEvent* event)
{
    for (Device* device : {&m_speaker, &m_mic}) {
        // Timer ids are not 0, so a device with no timer pending never matches.
        if (event->timerId() != device->timer)
            continue;
        // startTimer repeats until it is killed, so this makes it fire once.
        killTimer(device->timer);
        device->timer = 0;
        // If the mouse has reached the slider within the 100 ms, the slider stays open.
        if (!device->slider->isHovered())
            device->slider->close();
        return;
    }
    QWidget::timerEvent(event);
}

void UIToolBar::toggleDevice(Device& device)
{
    setDeviceOff(device, !device.off);
    device.slider->hide();
    // Switching off sends a fixed 0. Switching on asks the slider for its volume, after
    // setDeviceOff has unmuted it: if it reports 60, 60 goes out.
    if (device.off)
        emitVolume(device, 0);
    else
        emitVolume(device, &device == &m_speaker ? device.slider->speakerVolume() : device.slider->micVolume());
}

void UIToolBar::sliderMoved(Device& device, int previous, int current)
{
    // Only a move to or from zero changes the off state: 30 to 0 switches the device off, 0 to 30
    // switches it on, and 30 to 50 does neither. The volume goes out in each case.
    if (previous != 0 && current == 0)
        setDeviceOff(device, true);
    else if (previous == 0 && current != 0)
        setDeviceOff(device, false);
    emitVolume(device, current);
}

// Sets the state and sends no volume; both callers do that afterwards. The flag must be set before
// applyLooks, which reads it to choose the button's picture.
void UIToolBar::setDeviceOff(Device& device, bool off)
{
    device.off = off;
    applyLooks();
    device.slider->setMuted(off);
    device.button->setToolTip(off ? disabledTip(device.tip) : device.tip);
}

// The device is told by its address, so callers must pass the member itself: a copy of the
// speaker's record would be taken for the microphone.
void UIToolBar::emitVolume(const Device& device, int volume)
{
    if (&device == &m_speaker)
        emit sigSpeakerVolume(volume);
    else
        emit sigMicVolume(volume);
}
