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
// last line. (The debugger output gets every line at once.)
void flushLogFiles();

// Closes both channels' files and forgets their paths: the next line of a
// channel opens a new file. Used by tests to start a fresh "run".
void resetLogFiles();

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

class LogTrace {
public:
    LogTrace(const std::wstring& file, const std::wstring& function, int line);
    ~LogTrace();
    LogTrace(const LogTrace&) = delete;
    LogTrace& operator=(const LogTrace&) = delete;

private:
    std::wstring m_file;
    std::wstring m_function;
    int m_line;
};

namespace logdetail {
std::wstring widen(const char* s);
}

#define KOBALU_LOG_FILE_ ::logdetail::widen(__FILE__)
#define KOBALU_LOG_FUNC_ ::qualifiedFunctionName(__PRETTY_FUNCTION__)

// Level-1 line from the calling place: LOG_INFO(L"%s : begin", W(type).c_str());
#define LOG_INFO(...) ::logPrint(1, KOBALU_LOG_FILE_, KOBALU_LOG_FUNC_, __LINE__, __VA_ARGS__)
#define LOG_RAW(...) ::logPrintRaw(1, KOBALU_LOG_FILE_, KOBALU_LOG_FUNC_, __LINE__, __VA_ARGS__)
#define LOG_ECHO(...) ::echoLogPrint(1, KOBALU_LOG_FILE_, KOBALU_LOG_FUNC_, __LINE__, __VA_ARGS__)
#define LOG_TRACE_SCOPE() ::LogTrace kobaluLogTrace_(KOBALU_LOG_FILE_, KOBALU_LOG_FUNC_, __LINE__)
