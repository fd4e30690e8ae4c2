#pragma once
// Where Updater works: the application folder it updates, its private staging
// folder and the service host that takes failure reports. Each can be pointed
// elsewhere (environment or setter) so a test never touches a real installation.

#include <QString>
#include <functional>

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

// Bytes free for this user on the file system of `path`.
qint64 freeSpace(const QString& path);
#ifdef KOBALU_TEST_HOOKS
// Tests put a probe of their own in place (an empty function restores the real one).
void setFreeSpaceProbe(std::function<qint64(const QString&)> probe);
#endif
// Room left free on a disk the update writes to, for the system and the logs.
constexpr qint64 kFreeSpaceReserve = 64LL * 1024 * 1024;

// Makes the compiled-in pictures available (the library is static).
void initResources();

} // namespace updater
