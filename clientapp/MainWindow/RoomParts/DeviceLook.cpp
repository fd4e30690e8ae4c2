/*
 * Builds style sheets and tooltips as strings and places a popup by screen coordinates, keeping no
 * state.
 */
#include "MainWindow/RoomParts/DeviceLook.h"

#include <QWidget>

namespace roomparts {

namespace {

QString buttonLook(const QString& normal, const QString& hover, const QString& pressed)
{
    return QStringLiteral("QPushButton{background-color: transparent;border-style: none;outline: none;"
                          "border-image: url(:/mianwindow_tutor/%1);}"
                          "QPushButton::hover{border-image: url(:/mianwindow_tutor/%2)}"
                          "QPushButton::pressed{border-image: url(:/mianwindow_tutor/%3)}")
        .arg(normal, hover, pressed);
}

} // namespace

QString deviceLook(const QString& device, bool off)
{
    if (off) {
        // "mic" gives mic_mute for all three states, so hovering changes nothing.
        const QString mute = device + QStringLiteral("_mute");
        return buttonLook(mute, mute, mute);
    }
    return buttonLook(device + QStringLiteral("_normal"), device + QStringLiteral("_hover"),
                      device + QStringLiteral("_press"));
}

QString disabledTip(const QString& tip)
{
    return tip + QStringLiteral("（禁用）");
}

void showPopupAbove(QWidget* popup, const QWidget* button)
{
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    // A button at (100, 500) and a popup 80 high give (102, 414), leaving 6 px between them. The
    // height is read before show(), so the popup must already have its size.
    popup->move(origin.x() + 2, origin.y() - 6 - popup->height());
    popup->show();
}

} // namespace roomparts
