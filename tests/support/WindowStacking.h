#pragma once
// Whether one window lies above another on the screen, asked of the X server:
// by the order of the screen's top-level windows, which are the frames of a
// window manager where one runs and the windows themselves where none does.
// False when either window is gone.

bool stackedAbove(unsigned long upper, unsigned long lower);
