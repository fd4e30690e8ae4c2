#pragma once
// Routines the whole client shares. Everything here runs on the GUI thread
// unless said otherwise.

#include "Utils/Session.h"

#include <QByteArray>
#include <QString>
#include <string>

namespace Utils {

// ---- Paths and files -----------------------------------------------------

// The folder of the running program ("/" separators, no trailing separator).
QString appDir();
#ifdef KOBALU_TEST_HOOKS
// Tests point the application folder elsewhere; an empty text restores it.
void setAppDirOverride(const QString& dir);
#endif
// The file of a companion program ("Pagora", "Pagora.exe") in the application folder.
QString programPath(const QString& program);

bool fileExists(const QString& path);
// Whether an existing file or folder lies inside the application folder, links
// resolved. Only such files are ever renamed, written or deleted; those
// outside (the student's own photos) are read and nothing else.
bool isInAppDir(const QString& path);
// True when the folder exists, else creates it with all missing parents.
bool makePath(const QString& dir);
bool removeFile(const QString& path);
// Removes the folder with everything in it. Symbolic links are removed as links
// (their targets stay), hidden entries and this run's open log files stay, and
// a folder that still holds something stays; the result is then false.
// An empty path gives false, a missing folder true.
bool removeDir(const QString& dir);
// Copies one file; with overwrite an existing target is removed first.
// Equal paths give true; a missing source false.
bool copyFileOverwrite(const QString& source, QString target, bool overwrite);
// Copies one file without replacing an existing target: when the target exists
// (removed first with removeExisting) the copy goes to
// "<target folder>/<seconds since 1970><target file name>". outPath gets the
// path used; it is untouched when the paths are equal or the source is missing.
bool copyFileWithStamp(const QString& source, QString target, bool removeExisting, QString& outPath);

// ---- Companion processes (this user's only) ------------------------------

// Only processes whose program file lies in the application folder count.
bool isProcessRunning(const QString& imageName);
void killProcess(const QString& imageName);
// Ends Pagora, Perivo, Cinaro and Updater, in this order, where they run.
void killChildPrograms();

// ---- Version -------------------------------------------------------------

// "%1.%2.%3.%4" of the program's own file version.
QString getVersion();
// -1, 0 or 1 as a is older than, equal to or newer than b, comparing the four
// numbers one by one (a missing or non-numeric part counts as 0): 1.10.0.6 is
// newer than 1.2.0.16.
int compareVersions(const QString& a, const QString& b);
// The four parts' digits run together as one decimal number; 0 when that is
// not a number or does not fit a signed 32-bit integer. So 1.10.0.6 < 1.2.0.16.
int versionToInt(const QString& version);

// ---- Text conversion and URL encoding ------------------------------------

// Letters, digits and "-_.~" stay, a blank becomes "+", every other byte %XX.
std::string urlEncode(const std::string& bytes);
// Bytes read as UTF-8 and written back (invalid sequences become U+FFFD).
std::string toStdString(const QByteArray& bytes);
std::string toLocal8BitStdString(const QString& text);
QString fromLocal8BitStdString(const std::string& bytes);
std::string intToStdString(int value);
// The leading decimal number (after blanks, optional sign); 0 when there is none.
int stdStringToInt(const std::string& text);

// ---- Style sheets --------------------------------------------------------

// The texts of the style sheets listed under "StyleSheet/1", "StyleSheet/2", ...
// of an INI file (resource paths allowed), joined; stops at the first empty key.
QString loadStyleSheets(const QString& iniPath);
QString horizontalScrollBarStyle();
QString verticalScrollBarStyle();

// ---- The no-games lock's desktop policy ----------------------------------

// Records "RestrictRun" = 1 under explorerPolicyKey and the client's file name
// under its "RestrictRun\" sub-key, then broadcasts the change.
void setRestrictRun();
// Removes both again, then broadcasts the change.
void removeRestrictRun();

// ---- Other ---------------------------------------------------------------

// Eye care on: the blue channel of the display's gamma lowered; off: identity.
// Returns the result of unloading the gamma backend.
int setEyeCare(bool on);
// Returns after ms milliseconds, processing the GUI thread's events meanwhile.
void waitMs(int ms);

} // namespace Utils

// Writes texts as general log lines (function "LogOut", file "Utils\Utils");
// declared with the logger in "log/Logger.h".
