#pragma once
// What the device switches of the rooms' tool bars share: the look of a
// switch on and off, its tooltip while off, and where its volume popup opens.

#include <QString>

class QWidget;

namespace roomparts {

// The style sheet of the switch of `device` ("speaker", "mic", "camera"):
// its normal, hover and pressed pictures, or the muted picture alone while off.
QString deviceLook(const QString& device, bool off);

// The tooltip of a switched-off device: "扬声器" reads "扬声器（禁用）".
QString disabledTip(const QString& tip);

// Shows `popup` in its own size just above `button`, 2 px in from its left edge.
void showPopupAbove(QWidget* popup, const QWidget* button);

} // namespace roomparts
