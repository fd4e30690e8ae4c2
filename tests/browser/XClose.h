#pragma once
// Asks an X11 top-level window of another process to close, as a window
// manager's close button does (WM_DELETE_WINDOW).
bool askWindowToClose(unsigned long window);
