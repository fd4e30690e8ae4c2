#pragma once
#include <QString>

namespace cinaro {

// Shared by the player window and its control bar; touched on the GUI thread only.
// paused: the start button offers to play (user paused, or the media ended).
extern bool g_paused;
// A restoring seek went out after a change of definition and has not landed yet.
extern bool g_seekIssued;

// The application folder, where "config.ini" lives: the program's own folder,
// unless a test points it elsewhere with setAppDir() or $CINARO_APP_DIR.
QString appDir();
void setAppDir(const QString& dir);
QString configIniPath();

} // namespace cinaro
