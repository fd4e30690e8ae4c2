#pragma once
// The operating-system facilities of every Kobalu program, each behind a small
// interface. The Linux implementations are the defaults; in a build with
// KOBALU_TEST_HOOKS tests may swap in fakes with setInstance() (pass nullptr
// to restore the real one).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

namespace platform {

// ---- Program files -------------------------------------------------------

// The file of a program in the application folder: "Pagora" -> "Pagora" here
// (a ".exe" suffix only on Windows). Accepts names with or without ".exe".
QString programFileName(const QString& program);

// Full path of the running program, from /proc/self/exe.
QString currentProgramPath();

// File name (without folder) of the binary, executable or shared object, that
// holds the given code address, found with dladdr; the running program's own
// file name when the address lies in the executable or cannot be resolved.
QString moduleFileNameOf(const void* codeAddress);

// ---- Qt's own texts --------------------------------------------------------

// Installs on the running application Qt's own Chinese texts (standard
// buttons, the file chooser) from the system's translations of Qt, Debian's
// qttranslations5-l10n. A program installs its own translation afterwards, so
// that its texts win where both have one. False when they are not installed.
bool installQtChineseTexts();

// ---- Process and thread ------------------------------------------------------

// The id of this process, read once and again in a forked child.
long processId();
// The kernel's id of the calling thread, read once per thread.
long threadId();
// Names the calling thread for debuggers and process lists (at most 15 bytes kept).
void nameThisThread(const char* name);

// ---- Plain files (safe in a signal handler) -----------------------------

// Creates the folder (mode 0755); true when it exists afterwards. Parents must exist.
bool makeDirectory(const char* path);
// Creates a new file for writing (mode 0644, closed on exec); never opens one
// that exists. The descriptor, or -1 with nameTaken telling whether the name
// was the reason.
int createNewFile(const char* path, bool& nameTaken);
// Writes all of data, across short writes and interruptions; false on an error.
bool writeAll(int fd, const char* data, size_t size);
void closeFile(int fd);

// ---- Time ------------------------------------------------------------------

// Reads the time zone once, so localTime() reads no files afterwards.
void loadTimeZone();
// The local calendar time of a moment, without a shared buffer.
std::tm localTime(std::time_t moment);
// Ends the process with SIGALRM's default action after `seconds`, unless
// disarmed first: a bound on work that may hang, such as a crash report.
void armDeadline(unsigned seconds);
void disarmDeadline();

// ---- Standard input and termination -------------------------------------

// The descriptor of standard input.
int standardInput();
// Reads from fd until `lines` line ends have arrived, the input ends or
// timeoutMs have passed; what arrived, whole lines or not.
QByteArray readLines(int fd, int lines, int timeoutMs);
// SIGTERM, SIGINT and SIGHUP end the Qt event loop with 0 instead of the
// process on the spot, so the program's normal end still runs. Needs the
// application object; a second call does nothing.
void endEventLoopOnTermination();
// A program whose output nobody reads any more (a closed terminal, a log
// reader that stopped) goes on: its writes there fail and are dropped
// instead of ending the process with SIGPIPE, without a word.
void ignoreClosedOutput();

// ---- Private folders -------------------------------------------------------

// Creates a folder only its owner may enter (mode 0700); true when it exists
// already. The error text of a failure goes to `error`.
bool makePrivateFolder(const QString& path, QString* error);
enum class FolderCheck { Ok, Unreadable, NotPlainFolder, OtherOwner, CannotTighten };
// That `path` itself (a link is not followed) is a folder of this user, its
// mode tightened to 0700 when it was looser. The system's error text of
// Unreadable and CannotTighten goes to `error`.
FolderCheck checkPrivateFolder(const QString& path, QString* error);
// True when no other user can swap entries of the folder: it exists, belongs
// to this user or the superuser, and others may not write to it unless it is sticky.
bool isSafeParentFolder(const QString& path);

// ---- Entries of the file system (links never followed) -------------------

enum class EntryKind { Missing, Folder, SymbolicLink, Other, Unreadable };
// What stands at `path` itself: Missing when nothing does, Unreadable (the
// system's error text in `error`) when that cannot be told.
EntryKind entryKind(const QString& path, QString* error = nullptr);
// Renames an entry within one file system, replacing what stands at `to` in
// one step; the system's error text of a failure goes to `error`.
bool moveEntry(const QString& from, const QString& to, QString* error);
// True when this user may add and remove entries in `folder`; the system's
// error text of a refusal goes to `error`.
bool canWriteIn(const QString& folder, QString* error);
// Gives the entry at `from` (a link itself, not what it points to) a second
// name `to` in the same file system, where nothing stands yet: a hard link.
// False with the system's error text where the file system has none.
bool linkEntry(const QString& from, const QString& to, QString* error);
#ifdef KOBALU_TEST_HOOKS
// linkEntry fails as on a file system without hard links (false: links again).
void refuseHardLinks(bool refuse);
#endif

// ---- Browser engine sandbox -------------------------------------------------

// What the browser engine's sandbox asks of the system: it refuses to run for
// the superuser, and it runs its pages in a user namespace of their own.
struct SandboxFacts {
    bool superuser = false;     // the real user id is 0
    bool userNamespaces = true; // this user may make a new user namespace
};
// Asks the system; whether a user namespace can be made is tried once per
// process, in a short-lived child.
SandboxFacts sandboxFacts();
#ifdef KOBALU_TEST_HOOKS
// Facts that sandboxFacts() reports instead of the system's (nullptr: the system's again).
void setSandboxFacts(const SandboxFacts* facts);
#endif

// ---- Debugger output -----------------------------------------------------

// Writes text as UTF-8 to standard error, unbuffered, in one write (a partial
// write is completed). debugOutputUtf8 allocates nothing and is safe in a
// signal handler.
void debugOutput(const QString& text);
void debugOutputUtf8(const char* text, size_t length);
// True when nothing can read the debugger output: standard error is closed or
// is the null device. Asks the system on every call.
bool debugOutputDiscarded();

// ---- File version --------------------------------------------------------

// The four numbers of the version compiled into this build.
std::array<int, 4> fileVersion();

// ---- Processes by image name --------------------------------------------

// A process's image is the file name of its /proc/<pid>/exe link (a replaced
// binary's " (deleted)" mark left out), or its "comm" name when that link
// cannot be read. "This user" is the real user id of the calling process.
// A folder, where given, narrows the processes to those whose program file
// lies directly in it (one whose link cannot be read is then left out): the
// programs of one installation, not another copy's of the same name.
class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // Pids of this user's live processes whose image is `imageName` (".exe" ignored);
    // never the calling process, never zombies.
    virtual QList<qint64> find(const QString& imageName, const QString& folder = QString()) = 0;
    bool isRunning(const QString& imageName, const QString& folder = QString())
    {
        return !find(imageName, folder).isEmpty();
    }
    // SIGKILL to each such process, then waits (bounded by waitMs) until they are gone.
    // Returns true when none is left.
    static constexpr int killWaitMs = 3000;
    virtual bool kill(const QString& imageName, int waitMs = killWaitMs, const QString& folder = QString()) = 0;

    static ProcessControl& instance();
#ifdef KOBALU_TEST_HOOKS
    static void setInstance(ProcessControl* replacement);
#endif
};

// ---- Policy store (stands in for the registry) ---------------------------

// An INI file in the user's configuration folder ("Kobalu/policy.ini" there;
// $KOBALU_POLICY_STORE overrides the path). Keys are registry-like paths, e.g.
// "HKEY_CURRENT_USER\\Software\\...\\Explorer\\RestrictRun" ("/" works as well as
// "\\", a trailing separator is ignored); each key is one INI section, so a
// value and a sub-key of the same name are separate, as in the registry. Value
// names must not contain "/". It only records: nothing on the desktop changes.
class PolicyStore {
public:
    virtual ~PolicyStore() = default;
    virtual void setValue(const QString& key, const QString& name, const QVariant& value) = 0;
    virtual QVariant value(const QString& key, const QString& name, const QVariant& fallback = {}) = 0;
    virtual bool contains(const QString& key, const QString& name) = 0;
    virtual void removeValue(const QString& key, const QString& name) = 0;
    // Removes the key with all its values and sub-keys.
    virtual void removeKey(const QString& key) = 0;
    // Tells interested parties that policy settings changed. Nothing listens on
    // Linux: the INI store counts the calls in its section "Broadcast", key "count".
    virtual void broadcastSettingChange() = 0;
    virtual QString filePath() const = 0;

    static PolicyStore& instance();
#ifdef KOBALU_TEST_HOOKS
    static void setInstance(PolicyStore* replacement);
#endif
};

// ---- Gamma ramp ----------------------------------------------------------

// Three channels of 256 entries each: red, green, blue.
struct GammaTable {
    std::array<uint16_t, 256> red{};
    std::array<uint16_t, 256> green{};
    std::array<uint16_t, 256> blue{};
};

// The real one drives the CRTC gamma of XRandR (1.2 or later) through libX11
// and libXrandr, opened with dlopen on load(): the program has no link-time
// dependency on them. Without $DISPLAY, the libraries or RandR it does nothing.
class GammaBackend {
public:
    virtual ~GammaBackend() = default;
    // Loads the display library on demand; false when there is no display or no
    // gamma support (then nothing changes on screen). True when already loaded.
    virtual bool load() = 0;
    // Frees what load() took; false when nothing was loaded.
    virtual bool unload() = 0;
    virtual bool isLoaded() const = 0;
    // Applies the table to every CRTC of the screen; false when not loaded, when
    // no CRTC takes a ramp or the display refuses it. CRTCs whose ramp is not
    // 256 entries long get the table resampled (resampleGammaChannel).
    virtual bool setRamp(const GammaTable& table) = 0;

    static GammaBackend& instance();
#ifdef KOBALU_TEST_HOOKS
    static void setInstance(GammaBackend* replacement);
#endif
};

// The table of the levels (0..255 each; 128 is the display's normal ramp).
GammaTable gammaTable(uint16_t red, uint16_t green, uint16_t blue);

// One channel stretched or squeezed to `size` entries by linear interpolation;
// entry 0 and the last entry keep the channel's first and last values. A size
// of 256 gives the channel unchanged; a size below 1 an empty list.
std::vector<uint16_t> resampleGammaChannel(const std::array<uint16_t, 256>& channel, int size);

// ---- Crash signals -------------------------------------------------------

struct CrashInfo {
    int signalNumber = 0;
    const void* faultAddress = nullptr;
    long threadId = 0;
};

// Installs handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT with
// sigaction, on an alternate stack of the installing thread (1 MiB, enough for
// the logger's line buffer). The handler runs once per process, on the thread
// that crashed: a crash inside the handler falls through to the default action
// at once; a crash on another thread meanwhile waits (at most 30 s) for the
// first to finish, which ends the process. After the handler returns, the
// signal is re-raised with the default action, so the process ends as it would
// have without the guard (exit status, core dump). Installing again replaces
// the handler; uninstalling restores the actions in force before.
using CrashHandler = std::function<void(const CrashInfo&)>;
void installCrashHandler(CrashHandler handler);
void uninstallCrashHandler();
// True while a tracer (a debugger, strace) is attached: TracerPid in
// /proc/self/status. Safe in a signal handler.
bool debuggerAttached();
// Writes the dump body: signal, address, thread, program, a backtrace and
// /proc/self/maps, into an already open file descriptor. Uses only write(),
// read() and backtrace() (warmed up by installCrashHandler), so it may run in
// the crash handler. False when a write failed.
bool writeCrashReport(int fd, const CrashInfo& info);

// ---- Single instance -----------------------------------------------------

// A named system semaphore guarding a one-byte shared-memory segment; the
// segment's existence marks a running instance. A segment left behind by a
// killed process is attached and detached first so it cannot block a start:
// System V segments outlive their creator, and Qt removes one at detach when
// no process is attached any more. Every single-instance program uses this.
// The keys are Qt's, so QDir::tempPath() ($TMPDIR) is part of the name.
class SingleInstance {
public:
    SingleInstance(const QString& semaphoreKey, const QString& segmentKey);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // True when this process now holds the segment.
    bool acquire();
    // Gives the segment up (a restarted copy can then take it).
    void release();
    bool held() const;

private:
    struct Private;
    Private* d;
};

} // namespace platform
