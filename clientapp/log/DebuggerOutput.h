#pragma once
// The logger's copy of every line for a debugger or a terminal (standard
// error). The thread that logs only appends the line to memory; a thread of
// its own writes what gathered in one go, so a reader that falls behind never
// holds up the client. Nothing is kept while standard error is closed or the
// null device. The log files get every line either way.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <mutex>
#include <string>

namespace logdetail {

class DebuggerOutput {
public:
    static DebuggerOutput& instance();

    // Whether anything can read the output; asks the system again when the
    // last answer is older than a second, since standard error may be moved.
    bool wanted();
    // Queues one line. Past `heldLimit` bytes waiting, lines are left out
    // and a note says how many.
    void add(const char* utf8, size_t length);
    // Writes what waits, on the calling thread, after asking the system again
    // where standard error goes.
    void flush();

    static constexpr size_t heldLimit = 1024 * 1024;

private:
    DebuggerOutput() = default;
    void recheck();
    void startWriter();
    void writeWaiting();

    std::atomic<bool> m_wanted{false};
    std::atomic<int64_t> m_checkedAtMs{-1};  // steady clock; -1: never asked
    std::mutex m_mutex;  // guards everything below up to m_writeMutex
    std::condition_variable m_wake;
    std::string m_pending;
    unsigned long long m_leftOut = 0;
    bool m_wakeSent = false;
    bool m_writerStarted = false;
    long m_writerProcess = 0;
    // Held while a batch is written, so batches keep their order.
    std::mutex m_writeMutex;
    std::string m_writing;
};

} // namespace logdetail
