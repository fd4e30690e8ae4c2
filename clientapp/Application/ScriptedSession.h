#pragma once
// A test hook: when $KOBALU_TEST_SCRIPT names a file, the client plays the
// steps in it, one per line, each once its condition holds:
//   login <user> <password>   fill the login form and press "登录" (window shown)
//   wait-main                 until the main window is the current page
//   wait-connected            until the status bar reports the echo server connected
//   sleep <ms>
//   shot <png path>           save the top-level window as drawn
//   quit <code>               Application::quit(code)
//   close                     close the top-level window as the window system would
//   mark <path>               create the file; if it exists already, stop the script here
// Used by the process tests and by scripts/run's screenshot mode; without the
// variable nothing of this runs. Compiled only into a build with
// KOBALU_TEST_HOOKS: a release build ignores the variable.

class UIWndManager;

namespace ScriptedSession {
void startIfRequested(UIWndManager* window);
}
