#pragma once
// Fonts and the look of the common widgets.

#include <QString>

namespace widgets {

// "微软雅黑" and "Microsoft YaHei" are drawn with Noto Sans CJK, also where a
// style sheet puts a keyword after the size ("font: 12px normal ..."). Call once,
// after the application object exists and before the first window is built.
void installFontSubstitutions();

// Qt's own Chinese texts (standard buttons, the file chooser), then the
// client's translation of the edit menus (":/qss/widgets_zh"), whose texts
// win where both have one. Call once, after the application object exists.
void installTranslations();

// The style sheet of the message box, the lesson dialogs and the viewer's
// buttons (the resource ":/qss/widgets"); part of the application style sheet.
QString commonStyleSheet();

// A text from the service as it may be shown: no message, name or notice of
// the service comes near this length, while laying out millions of characters
// would hold the window for seconds.
constexpr int kMaxShownChars = 2000;
// The text, or its first kMaxShownChars - 1 characters followed by "…".
QString shownText(const QString& text);

} // namespace widgets
