#include "WindowStacking.h"

// Xlib only here: its names (Window, None, Bool) clash with the tests'.
#include <X11/Xlib.h>

namespace {

// One connection for the whole run: tests ask many times a second.
Display* display()
{
    static Display* const connection = XOpenDisplay(nullptr);
    return connection;
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// The child of the root window that holds `window` (itself, or its frame); 0 when gone.
::Window topLevelOf(Display* d, ::Window window)
{
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    while (XQueryTree(d, window, &root, &parent, &children, &count)) {
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

} // namespace

bool stackedAbove(unsigned long upper, unsigned long lower)
{
    Display* const d = display();
    if (!d)
        return false;
    XSync(d, False);
    const auto previous = XSetErrorHandler(ignoreErrors);
    const ::Window upperTop = topLevelOf(d, upper);
    const ::Window lowerTop = topLevelOf(d, lower);
    int upperAt = -1;
    int lowerAt = -1;
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (upperTop && lowerTop && XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) { // bottom to top
            upperAt = children[i] == upperTop ? int(i) : upperAt;
            lowerAt = children[i] == lowerTop ? int(i) : lowerAt;
        }
        XFree(children);
    }
    XSync(d, False);
    XSetErrorHandler(previous);
    return lowerAt >= 0 && upperAt > lowerAt;
}
