#include "Desktop.h"

#include <QtTest>

// Xlib only here: its names (Window, None, Bool) clash with the test's.
#include <X11/Xlib.h>

namespace {

const int kStartMs = 20000;

// One connection for the whole run: the test asks for places many times a second.
Display* display()
{
    static Display* const connection = XOpenDisplay(nullptr);
    return connection;
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// A window manager holds the screen's "WM_S0" selection while it runs, a
// compositing manager its "_NET_WM_CM_S0".
bool selectionOwned(const char* selection)
{
    Display* const d = display();
    return d && XGetSelectionOwner(d, XInternAtom(d, selection, False)) != None;
}

bool startAndWait(QProcess& process, const QString& program, const QStringList& args, const char* selection,
                  QString* error)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForStarted()) {
        *error = program + QStringLiteral(" did not start: run scripts/install-deps");
        return false;
    }
    if (!QTest::qWaitFor([selection] { return selectionOwned(selection); }, kStartMs)) {
        *error = program + QStringLiteral(" did not take the screen");
        return false;
    }
    return true;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

Desktop::~Desktop()
{
    stop(m_compositor);
    stop(m_windowManager);
}

bool Desktop::start(QString* error)
{
    // The session manager is left out: the suite's X server has none.
    return startAndWait(m_windowManager, QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, "WM_S0", error)
        && startAndWait(m_compositor, QStringLiteral("picom"),
                        {QStringLiteral("--backend"), QStringLiteral("xrender"), QStringLiteral("--config"),
                         QStringLiteral("/dev/null")},
                        "_NET_WM_CM_S0", error);
}

QRect screenRectOf(unsigned long window)
{
    Display* const d = display();
    if (!d)
        return {};
    // A window that goes meanwhile is an error of the server, not of the test.
    XSync(d, False);
    const auto previous = XSetErrorHandler(ignoreErrors);
    XWindowAttributes attributes;
    int x = 0;
    int y = 0;
    ::Window child;
    const bool known = XGetWindowAttributes(d, window, &attributes)
        && XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XSync(d, False);
    XSetErrorHandler(previous);
    return known ? QRect(x, y, attributes.width, attributes.height) : QRect();
}
