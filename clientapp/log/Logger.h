#pragma once
// The file logger shared by Kobalu and Updater.
//
// One call writes one line of fixed-width columns and a printf-style message
// to the debugger output and to this run's log file (UTF-16LE, no BOM, LF).
// Files are created new (never reused) and stay open for the whole run.
// Formats are wide; "%s" takes a wide string (wchar_t*), as "%ls" does, so the
// same format texts work on every platform. Use W(qstring).c_str() to pass a QString.

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

// Which variant of the logger this program carries: the client's folders
// ("LogFile/NetRequest", "LogFile/Echo") or Updater's ("LogFile/UpdateExe").
enum class LogVariant { Client, Updater };
void setLogVariant(LogVariant variant);

// The folder the log folders live in; defaults to the running program's folder.
// Tests point it elsewhere.
void setLogBaseDir(const QString& dir);

// Local wall-clock time as the logger reads it; tests inject a clock.
struct LogTime {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
using LogClock = std::function<LogTime()>;
#ifdef KOBALU_TEST_HOOKS
// Pass an empty function to restore the real clock.
void setLogClock(LogClock clock);
#endif

// Writes the lines still held in memory to both files. Lines are buffered
// like a file stream's and reach the file when the buffer is full, here, at
// resetLogFiles() and at process exit; a crash handler calls this after its
// last line. The debugger output's lines are written in batches a moment
// later; this writes them too, and looks again at where standard error goes.
void flushLogFiles();

// Closes both channels' files and forgets their paths: the next line of a
// channel opens a new file. Used by tests to start a fresh "run".
void resetLogFiles();

// The place of a log call with its names in the form a line shows them,
// worked out once: the LOG_ macros keep one per call site for the whole run.
struct LogSite {
    // From __FILE__ and __PRETTY_FUNCTION__ ("int Foo::Bar::run(int&)" -> "Foo::Bar::run").
    LogSite(const char* file, const char* prettyFunction);
    LogSite(std::wstring file, std::wstring function);

    std::wstring file;
    std::wstring function;
    size_t fileNameFrom = 0;       // where the file column's name begins in `file`
    size_t shortFunctionFrom = 0;  // where the function column begins in `function`
};

void logPrint(int level, const LogSite& site, int line, const wchar_t* format, ...);
void logPrintRaw(int level, const LogSite& site, int line, const wchar_t* format, ...);
void echoLogPrint(int level, const LogSite& site, int line, const wchar_t* format, ...);
// The same for a place named on the spot; its names are worked out per call.
void logPrint(int level, const std::wstring& file, const std::wstring& function, int line,
              const wchar_t* format, ...);
void logPrintRaw(int level, const std::wstring& file, const std::wstring& function, int line,
                 const wchar_t* format, ...);
void echoLogPrint(int level, const std::wstring& file, const std::wstring& function, int line,
                  const wchar_t* format, ...);

// Cuts a qualified name to its last two "::" components.
std::wstring shortFunctionName(const std::wstring& name);
// "int Foo::Bar::run(int&, char**) const" -> "Foo::Bar::run" (GCC's __PRETTY_FUNCTION__).
std::wstring qualifiedFunctionName(const char* prettyFunction);

std::wstring netLogFilePath();
std::wstring echoLogFilePath();

void LogOut(const QStringList& lines);
void LogOut(const QString& line);

inline std::wstring W(const QString& s) { return s.toStdWString(); }

// Writes an "[IN]" line now and an "[OUT]" line when the scope ends; the
// site must outlive it.
class LogTrace {
public:
    LogTrace(const LogSite& site, int line);
    ~LogTrace();
    LogTrace(const LogTrace&) = delete;
    LogTrace& operator=(const LogTrace&) = delete;

private:
    const LogSite& m_site;
    int m_line;
};

namespace logdetail {
std::wstring widen(const char* s);
}

#define KOBALU_LOG_FILE_ ::logdetail::widen(__FILE__)
#define KOBALU_LOG_FUNC_ ::qualifiedFunctionName(__PRETTY_FUNCTION__)
// Made on the first pass and never destroyed: other threads may still log
// while static destructors run.
#define KOBALU_LOG_SITE_ static const ::LogSite& kobaluLogSite_ = *new ::LogSite(__FILE__, __PRETTY_FUNCTION__)
#define KOBALU_LOG_AT_SITE_(print, ...) \
    do { \
        KOBALU_LOG_SITE_; \
        print(1, kobaluLogSite_, __LINE__, __VA_ARGS__); \
    } while (false)

// Level-1 line from the calling place: LOG_INFO(L"%s : begin", W(type).c_str());
#define LOG_INFO(...) KOBALU_LOG_AT_SITE_(::logPrint, __VA_ARGS__)
#define LOG_RAW(...) KOBALU_LOG_AT_SITE_(::logPrintRaw, __VA_ARGS__)
#define LOG_ECHO(...) KOBALU_LOG_AT_SITE_(::echoLogPrint, __VA_ARGS__)
#define LOG_TRACE_SCOPE() \
    KOBALU_LOG_SITE_; \
    ::LogTrace kobaluLogTrace_(kobaluLogSite_, __LINE__)
