/*
 * Gathers log lines in memory and writes them in batches from a detached thread. add() appends
 * under m_mutex and wakes the writer, which waits briefly and then calls writeWaiting(); flush()
 * takes the same path on the caller's thread. Locks are taken in the order m_writeMutex, m_mutex,
 * and add() never takes the first, so a slow write does not block it.
 */
#include "DebuggerOutput.h"

#include "Platform.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace logdetail {

namespace {

// Lines of a burst gather for this long before they are written together.
constexpr auto kGatherTime = std::chrono::milliseconds(20);
constexpr int64_t kRecheckMs = 1000;

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void flushAtExit()
{
    DebuggerOutput::instance().flush();
}

} // namespace

DebuggerOutput& DebuggerOutput::instance()
{
    // Leaked on purpose: threads may still log while static destructors run.
    static DebuggerOutput* output = new DebuggerOutput;
    return *output;
}

bool DebuggerOutput::wanted()
{
    const int64_t checked = m_checkedAtMs.load(std::memory_order_relaxed);
    // An answer 999 ms old is reused; at 1000 ms the system is asked again.
    if (checked < 0 || steadyMs() - checked >= kRecheckMs)
        recheck();
    return m_wanted.load(std::memory_order_relaxed);
}

void DebuggerOutput::recheck()
{
    m_wanted.store(!platform::debugOutputDiscarded(), std::memory_order_relaxed);
    m_checkedAtMs.store(steadyMs(), std::memory_order_relaxed);
}

void DebuggerOutput::add(const char* utf8, size_t length)
{
    // fork() copies m_writerStarted but not the thread, so a differing process id shows that lines
    // queued here would find no writer.
    std::unique_lock<std::mutex> lock(m_mutex);
    // A forked child has no writer thread: it writes its lines itself.
    if (m_writerStarted && m_writerProcess != platform::processId()) {
        lock.unlock();
        platform::debugOutputUtf8(utf8, length);
        return;
    }
    // A line that exactly fills the limit still fits; one byte more and the whole line is dropped
    // and counted, never cut.
    if (m_pending.size() + length > heldLimit) {
        ++m_leftOut;
        return;
    }
    m_pending.append(utf8, length);
    // One wake serves a whole batch: the flag stays set until writeWaiting() takes the lines.
    if (m_wakeSent)
        return;
    m_wakeSent = true;
    if (!m_writerStarted)
        startWriter();
    lock.unlock();
    m_wake.notify_one();
}

// With m_mutex held.
void DebuggerOutput::startWriter()
{
    m_writerStarted = true;
    m_writerProcess = platform::processId();
    m_pending.reserve(64 * 1024);
    // The detached thread ends with the process, so lines still gathering at a normal exit need
    // this last flush.
    std::atexit(flushAtExit);
    std::thread([this] {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // Testing the flag also catches a wake sent before this thread began to wait.
                m_wake.wait(lock, [this] { return m_wakeSent; });
            }
            // Sleeps without m_mutex, so that other threads can keep adding to the batch.
            std::this_thread::sleep_for(kGatherTime);
            writeWaiting();
        }
    }).detach();
}

void DebuggerOutput::writeWaiting()
{
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    unsigned long long leftOut = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping keeps the time under m_mutex short and lets the two buffers reuse their
        // capacity.
        m_writing.swap(m_pending);
        m_pending.clear();
        leftOut = m_leftOut;
        m_leftOut = 0;
        m_wakeSent = false;
    }
    if (leftOut > 0)
        m_writing += "[" + std::to_string(leftOut) + " lines left out: standard error was not read fast enough]\n";
    if (!m_writing.empty())
        platform::debugOutputUtf8(m_writing.data(), m_writing.size());
    m_writing.clear();
}

void DebuggerOutput::flush()
{
    recheck();
    writeWaiting();
}

} // namespace logdetail
