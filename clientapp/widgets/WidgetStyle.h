#pragma once
// Fonts and the look of the common widgets.

#include <QString>

namespace widgets {

// "微软雅黑" and "Microsoft YaHei" are drawn with Noto Sans CJK. Call once,
// after the application object exists and before the first window is built.
void installFontSubstitutions();

// The style sheet of the message box, the lesson dialogs and the viewer's
// buttons (the resource ":/qss/widgets"); part of the application style sheet.
QString commonStyleSheet();

} // namespace widgets
