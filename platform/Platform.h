#pragma once
// The operating-system facilities of every Kobalu program, each behind a small
// interface. The Linux implementations are the defaults; tests may swap in fakes
// with setInstance() (pass nullptr to restore the real one).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>

namespace platform {

// ---- Program files -------------------------------------------------------

// The file of a program in the application folder: "Pagora" -> "Pagora" here
// (a ".exe" suffix only on Windows). Accepts names with or without ".exe".
QString programFileName(const QString& program);

// Full path of the running program, from /proc/self/exe.
QString currentProgramPath();

// File name of the binary (executable or shared object) that holds the given
// code address, found with dladdr; the program's own name for a static build.
QString moduleFileNameOf(const void* codeAddress);

// ---- Debugger output -----------------------------------------------------

// Writes text as UTF-8 to standard error, unbuffered, in one write.
void debugOutput(const QString& text);
void debugOutputUtf8(const char* text, size_t length);

// ---- File version --------------------------------------------------------

// The four numbers of the version compiled into this build.
std::array<int, 4> fileVersion();

// ---- Processes by image name --------------------------------------------

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // Pids of this user's live processes whose image is `imageName` (".exe" ignored);
    // never the calling process, never zombies.
    virtual QList<qint64> find(const QString& imageName) = 0;
    bool isRunning(const QString& imageName) { return !find(imageName).isEmpty(); }
    // SIGKILL to each such process, then waits (bounded by waitMs) until they are gone.
    // Returns true when none is left.
    virtual bool kill(const QString& imageName, int waitMs = 3000) = 0;

    static ProcessControl& instance();
    static void setInstance(ProcessControl* replacement);
};

// ---- Policy store (stands in for the registry) ---------------------------

// An INI file in the user's configuration folder ($KOBALU_POLICY_STORE overrides
// the path). Keys are registry-like paths, e.g.
// "HKEY_CURRENT_USER\\Software\\...\\Explorer\\RestrictRun". It only records.
class PolicyStore {
public:
    virtual ~PolicyStore() = default;
    virtual void setValue(const QString& key, const QString& name, const QVariant& value) = 0;
    virtual QVariant value(const QString& key, const QString& name, const QVariant& fallback = {}) = 0;
    virtual bool contains(const QString& key, const QString& name) = 0;
    virtual void removeValue(const QString& key, const QString& name) = 0;
    // Removes the key with all its values and sub-keys.
    virtual void removeKey(const QString& key) = 0;
    // Tells interested parties that policy settings changed (a no-op recorder here).
    virtual void broadcastSettingChange() = 0;
    virtual QString filePath() const = 0;

    static PolicyStore& instance();
    static void setInstance(PolicyStore* replacement);
};

// ---- Gamma ramp ----------------------------------------------------------

// Three channels of 256 entries each: red, green, blue.
struct GammaTable {
    std::array<uint16_t, 256> red{};
    std::array<uint16_t, 256> green{};
    std::array<uint16_t, 256> blue{};
};

class GammaBackend {
public:
    virtual ~GammaBackend() = default;
    // Loads the display library on demand; false when there is no display or no
    // gamma support (then nothing changes on screen).
    virtual bool load() = 0;
    virtual bool unload() = 0;
    virtual bool isLoaded() const = 0;
    // Applies the table to every output of the screen; false when refused.
    virtual bool setRamp(const GammaTable& table) = 0;

    static GammaBackend& instance();
    static void setInstance(GammaBackend* replacement);
};

// ---- Crash signals -------------------------------------------------------

struct CrashInfo {
    int signalNumber = 0;
    const void* faultAddress = nullptr;
    long threadId = 0;
};

// Installs handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an
// alternate stack. The handler runs once per process; a second crash (or one
// inside the handler) falls through to the default action. After it returns,
// the signal is re-raised with the default action.
using CrashHandler = std::function<void(const CrashInfo&)>;
void installCrashHandler(CrashHandler handler);
void uninstallCrashHandler();
bool debuggerAttached();
// Writes the dump body: signal, address, thread, backtrace and /proc/self/maps,
// into an already open file descriptor (async-signal-tolerant).
void writeCrashReport(int fd, const CrashInfo& info);

// ---- Single instance -----------------------------------------------------

// A named system semaphore guarding a one-byte shared-memory segment; the
// segment's existence marks a running instance. A segment left behind by a
// killed process is attached and detached first so it cannot block a start.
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
