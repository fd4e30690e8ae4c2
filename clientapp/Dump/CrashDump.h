#pragma once
// The crash guard of the client. `main` keeps one CrashDump for
// the whole run. On a crash signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT)
// it, in this order:
// 1. does nothing more when a debugger is attached (the debugger takes it);
// 2. creates the dump file "<program folder>/dumpFile/<yyyy>_<MM>_<dd>_<hh>_<mm>_<ss>_<n>.dmp"
//    (exclusive create; the counter n goes up while the name is taken);
// 3. ends the companion programs (Utils::killChildPrograms);
// 4. writes the dump body (platform::writeCrashReport: signal, address,
//    thread, backtrace, memory map);
// 5. writes the notice to the debugger output and as a level-1 log line;
// 6. hands the paths to the watchdog (Daemon::sendCrash);
// 7. last, shows the notice through the notice hook, only when the crash
//    happened on the GUI thread and a hook is set (none by default);
// then the process ends through the signal's default action. Steps 2 to 6 run
// under a deadline (SIGALRM): a crash inside the heap or a lock cannot hang
// the process for ever.

#include <QString>

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

namespace platform {
struct CrashInfo;
}

// The dump folder inside the program folder.
extern const wchar_t dumpFolderName[];

// The formatted text, or the format itself when the text would not fit in 259
// characters or cannot be formatted. The format is glibc's wide printf: "%ls"
// takes a wide string, "%s" a narrow one.
std::wstring formatWString(const wchar_t* format, ...);

class CrashDump {
public:
    CrashDump();
    ~CrashDump();
    CrashDump(const CrashDump&) = delete;
    CrashDump& operator=(const CrashDump&) = delete;

    // Shows the crash notice to the user (the shell connects its message box);
    // called on the GUI thread only, after everything else is written.
    using NoticeHook = std::function<void(const QString& text)>;
#ifdef KOBALU_TEST_HOOKS
    static void setNoticeHook(NoticeHook hook);
#endif

    // Creates a new dump file in `folder` (ending in "/") for writing, never
    // reusing an existing name: the counter starts at 0 and goes up, with the
    // time read again, while the name is taken. Returns the open descriptor and
    // the path in `path` (NUL-terminated, at most 259 characters), or -1.
    // Allocates nothing, as it runs in the crash handler.
    using TimeSource = std::tm (*)();
    static int createDumpFile(const char* folder, char* path, size_t capacity, TimeSource now = localTimeNow);
    static std::tm localTimeNow();

    // Longest path of a dump file, terminating zero excluded.
    static constexpr size_t maxPathLength = 259;

private:
    static void handleCrash(const platform::CrashInfo& info);
};
