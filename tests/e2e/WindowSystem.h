#pragma once
// What a window manager would do for the student, done from outside: the
// suite's X server runs none, so nobody else asks a window to close.

namespace windowsystem {

// Sends the window the window manager's close request (WM_DELETE_WINDOW), as
// its title bar's close button would. False when the display cannot be opened.
bool askToClose(unsigned long windowId);

} // namespace windowsystem
