#pragma once
// Where Updater works: the application folder it updates, its private staging
// folder and the service host that takes failure reports. Each can be pointed
// elsewhere (environment or setter) so a test never touches a real installation.

#include <QString>

namespace updater {

// The application folder: setAppDir(), else $KOBALU_UPDATER_APP_DIR, else the
// folder of the running program.
QString appDir();
void setAppDir(const QString& dir);

// The staging folder: setTempDir(), else $KOBALU_UPDATER_TEMP_DIR, else the
// system's temporary folder + "/Kobalu/UpdateTemp".
QString tempDir();
void setTempDir(const QString& dir);

// The application folder's "config.ini", shared with the client.
QString configFilePath();

// "Service/MainWebHost" of the application folder's "config.ini", without a
// trailing "/"; "http://127.0.0.1:8080" when unset.
QString mainWebHost();

// Makes the compiled-in pictures available (the library is static).
void initResources();

} // namespace updater
