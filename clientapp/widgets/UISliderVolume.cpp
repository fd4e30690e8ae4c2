/*
 * Shows a small frameless slider over 0 to 65535 and turns its movements into volume signals. The
 * kind given at construction selects which signal goes out, and each signal carries the previous
 * value beside the new one. The pop-up closes as soon as the pointer leaves it.
 */
#include "widgets/UISliderVolume.h"

#include <QSlider>

UISliderVolume::UISliderVolume(int kind, QWidget* parent)
    : QDialog(parent)
    , m_kind(kind)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(30, 130);

    m_slider = new QSlider(Qt::Vertical, this);
    m_slider->setGeometry(5, 5, 20, 120);
    m_slider->setRange(0, 65535);
    m_slider->setSingleStep(10);
    m_slider->setValue(32767);
    m_slider->setStyleSheet(QStringLiteral(
        "QSlider{background:transparent;}"
        "QSlider::groove:vertical{background:#cbcbcb;width:6px;border-radius:1px;}"
        "QSlider::add-page:vertical{background:#439cf4;width:10px;border-radius:2px;}"
        "QSlider::sub-page:vertical{background:#cbcbcb;}"
        "QSlider::handle:vertical{image:url(:/mianwindow_tutor/volume_thumb_normal);height:12px;margin:-4px;}"));
    // Connected after setValue, so setting the start value emits no volume signal.
    connect(m_slider, &QSlider::valueChanged, this, &UISliderVolume::on_slider_volume_activated);
}

void UISliderVolume::on_slider_volume_activated(int value)
{
    if (m_kind == Speaker)
        emit sigSpeakerVolume(m_speakerVolume, value);
    else if (m_kind == Microphone)
        emit sigMicVolume(m_micVolume, value);
    // Stored after the emit, so receivers get the old value as well: a first move to 40000 sends
    // (32767, 40000).
    m_speakerVolume = value;
    m_micVolume = value;
}

void UISliderVolume::enterEvent(QEvent* event)
{
    m_hovered = true;
    QDialog::enterEvent(event);
}

void UISliderVolume::leaveEvent(QEvent* event)
{
    m_hovered = false;
    QDialog::leaveEvent(event);
    close();
}
