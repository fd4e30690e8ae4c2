#pragma once
// A student's desktop on the suite's X server, for the end-to-end test's
// second pass: openbox manages the windows (frames with title bars, placing,
// stacking, focus) and picom composites them (its xrender backend needs no
// GL, and Xvfb has the Composite extension). Both stop with the object.

#include <QProcess>
#include <QRect>
#include <QString>

class Desktop {
public:
    Desktop() = default;
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Starts both and waits until they have taken the screen; false, with
    // the reason in `error`, when either does not.
    bool start(QString* error);

private:
    QProcess m_windowManager;
    QProcess m_compositor;
};

// Where a window's own area lies on the screen, asked of the X server here
// (xdotool's geometry counts the frame of a window manager twice); empty
// for a window that is gone.
QRect screenRectOf(unsigned long window);

