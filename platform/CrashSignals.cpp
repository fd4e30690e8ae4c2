// The crash signals: handlers, the dump body and the debugger check.
//
// Everything that runs inside the handler here uses only async-signal-safe
// calls (write, read, open, nanosleep, tgkill) plus backtrace(), whose lazy
// loading of the unwinder is done once at installation.

#include "Platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// g_previous is sized from this list and shares its indexes.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Room for the report's buffers: writeCrashReport alone holds a 4096-byte path and 128 frame
// pointers, and copyFile adds another 4096 bytes.
constexpr size_t kAltStackSize = 1024 * 1024;
constexpr int kOtherThreadWaitSeconds = 30;

CrashHandler* g_handler = nullptr;
// Zero while no thread has crashed. It is never reset, so the first thread to claim it stays the
// only one that reports.
std::atomic<long> g_handlingThread{0};
struct sigaction g_previous[sizeof(kCrashSignals) / sizeof(kCrashSignals[0])];
bool g_installed = false;
void* g_altStack = nullptr;

// The kernel's thread id, which is what tgkill expects.
long currentThreadId()
{
    return static_cast<long>(::syscall(SYS_gettid));
}

// The process ends the way it would have without the guard: the default action
// of the same signal, delivered to this thread once the handler returns.
void reraiseWithDefaultAction(int signalNumber)
{
    // The default action must be in place before the signal is sent. The signal is blocked while
    // its own handler runs, so it stays pending until the return; with the old action it would
    // enter onCrashSignal again.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
    ::syscall(SYS_tgkill, ::getpid(), currentThreadId(), signalNumber);
}

// The first thread to crash swaps its id in for 0 and reports. If thread 500 did so and 501
// crashes, the exchange fails with expected set to 500, and 501 waits. If 500 crashes again with
// another of the signals, expected equals its own id and the process ends without a second report.
void onCrashSignal(int signalNumber, siginfo_t* info, void*)
{
    const long thread = currentThreadId();
    long expected = 0;
    if (!g_handlingThread.compare_exchange_strong(expected, thread)) {
        // Either the handler itself crashed (fall through now) or another
        // thread is writing its report, which will end the process.
        if (expected != thread) {
            // Sleeping in one-second pieces means that an interrupting signal shortens one piece,
            // not the whole wait.
            for (int i = 0; i < kOtherThreadWaitSeconds; ++i) {
                struct timespec second {1, 0};
                ::nanosleep(&second, nullptr);
            }
        }
        reraiseWithDefaultAction(signalNumber);
        return;
    }
    CrashInfo crash;
    crash.signalNumber = signalNumber;
    // A memory address only for real faults; a signal that was sent, as by abort(), carries no
    // such address.
    crash.faultAddress = info ? info->si_addr : nullptr;
    crash.threadId = thread;
    if (g_handler && *g_handler)
        (*g_handler)(crash);
    reraiseWithDefaultAction(signalNumber);
}

bool writeText(int fd, const char* text)
{
    return writeAll(fd, text, std::strlen(text));
}

// Unsigned number in the given base, without printf (not async-signal-safe).
bool writeNumber(int fd, unsigned long long value, unsigned base)
{
    // Digits come out lowest first and are reversed below: 255 in base 16 gives "0xff", and 0
    // still gives one digit because the loop tests last. A 64-bit value fits in 32 digits for
    // bases from 4 up; the letters reach to base 36.
    char digits[32];
    size_t count = 0;
    do {
        const unsigned digit = static_cast<unsigned>(value % base);
        digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0);
    char text[34];
    size_t length = 0;
    if (base == 16) {
        text[length++] = '0';
        text[length++] = 'x';
    }
    while (count > 0)
        text[length++] = digits[--count];
    return writeAll(fd, text, length);
}

const char* signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

bool copyFile(int fd, const char* path)
{
    const int source = ::open(path, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        // Read in pieces to the end, since files under /proc do not tell their size beforehand.
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // Zero is the end of the file, a negative count a read error.
            ok = got == 0;
            break;
        }
        if (!writeAll(fd, buffer, static_cast<size_t>(got))) {
            ok = false;
            break;
        }
    }
    ::close(source);
    return ok;
}

// The mapping is made once and kept across uninstalling. sigaltstack() covers the calling thread
// only; on other threads the handler runs on their normal stack.
void installAltStack()
{
    if (!g_altStack) {
        void* memory = ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        g_altStack = memory;
    }
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = kAltStackSize;
    ::sigaltstack(&stack, nullptr);
}

} // namespace

void installCrashHandler(CrashHandler handler)
{
    delete g_handler;
    g_handler = new CrashHandler(std::move(handler));
    // A second call only swaps the handler. Registering again would store onCrashSignal itself in
    // g_previous, and uninstalling would then restore it.
    if (g_installed)
        return;

    // backtrace() loads the unwinder on first use, which must not happen in the handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);
    installAltStack();

    struct sigaction action {};
    action.sa_sigaction = onCrashSignal;
    // The alternate stack lets the handler run after a stack overflow, when the normal stack has
    // no room left. SA_SIGINFO supplies the fault address.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof(kCrashSignals) / sizeof(kCrashSignals[0]); ++i)
        ::sigaction(kCrashSignals[i], &action, &g_previous[i]);
    g_installed = true;
}

void uninstallCrashHandler()
{
    // The old actions return before the handler is deleted, so that a later crash does not call a
    // deleted one.
    if (g_installed) {
        for (size_t i = 0; i < sizeof(kCrashSignals) / sizeof(kCrashSignals[0]); ++i)
            ::sigaction(kCrashSignals[i], &g_previous[i], nullptr);
        g_installed = false;
    }
    delete g_handler;
    g_handler = nullptr;
}

bool debuggerAttached()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    ssize_t length = 0;
    for (;;) {
        // One byte is kept for the terminator. Once the buffer is full the size asked for is 0,
        // read() returns 0 and the loop ends.
        const ssize_t got = ::read(fd, buffer + length, sizeof buffer - 1 - static_cast<size_t>(length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += got;
    }
    ::close(fd);
    buffer[length] = '\0';
    const char* field = std::strstr(buffer, "TracerPid:");
    if (!field)
        return false;
    field += std::strlen("TracerPid:");
    while (*field == ' ' || *field == '\t')
        ++field;
    // The kernel writes 0 when nothing traces the process: "TracerPid:\t4321" gives true,
    // "TracerPid:\t0" false.
    return *field >= '1' && *field <= '9';
}

bool writeCrashReport(int fd, const CrashInfo& info)
{
    // These writes stop at the first failure. The later sections put the write to the left of "&&
    // ok", so each is still tried after an earlier one failed, while the result stays false.
    bool ok = writeText(fd, "Signal: ") && writeNumber(fd, static_cast<unsigned>(info.signalNumber), 10)
        && writeText(fd, " (") && writeText(fd, signalName(info.signalNumber)) && writeText(fd, ")\n")
        && writeText(fd, "Address: ")
        && writeNumber(fd, reinterpret_cast<uintptr_t>(info.faultAddress), 16) && writeText(fd, "\n")
        && writeText(fd, "Process: ") && writeNumber(fd, static_cast<unsigned>(::getpid()), 10)
        && writeText(fd, "\nThread: ") && writeNumber(fd, static_cast<unsigned long>(info.threadId), 10)
        && writeText(fd, "\nProgram: ");
    char program[4096];
    // readlink() adds no terminator, so the length goes along. If it fails, the line stays empty
    // and the result is unaffected.
    const ssize_t programLength = ::readlink("/proc/self/exe", program, sizeof program);
    if (programLength > 0)
        ok = writeAll(fd, program, static_cast<size_t>(programLength)) && ok;

    ok = writeText(fd, "\n\nBacktrace:\n") && ok;
    void* frames[128];
    // backtrace_symbols_fd() writes straight to the descriptor without malloc(), which a crash may
    // have left unusable. It returns nothing, so ok does not cover this part.
    const int frameCount = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, frameCount, fd);

    // The map shows where each library was loaded, which is needed to turn the raw addresses above
    // into places in it.
    ok = writeText(fd, "\nMemory map (/proc/self/maps):\n") && ok;
    ok = copyFile(fd, "/proc/self/maps") && ok;
    return ok;
}

} // namespace platform
