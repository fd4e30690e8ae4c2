// Lines per second of the general log channel against writing the same bytes
// with fwrite. Each logger line also goes to the debugger output (standard
// error): /dev/null for logger/logPrint, where nobody reads it. The
// logger/stderr_* cases compare the logging thread's own CPU time per line
// with standard error on /dev/null, on a pipe and on a terminal whose readers
// take 64 KiB every 10 ms: a reader should cost the caller next to nothing.

#include "Logger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
// The baseline writes with the plain system calls the logger is measured
// against; standard error is moved to a pipe or a pseudo-terminal.
#include <fcntl.h>
#include <unistd.h>

namespace {

QTemporaryDir* g_dir = nullptr;
FILE* g_raw = nullptr;
std::string g_lineBytes;  // one logger line as it lands in the file

const wchar_t* const kBody =
    L"{\"status\":\"success\",\"message\":\"ok\",\"data\":{\"room_id\":\"10086\",\"group\":\"g-77\"}}";

// A call site as the LOG_ macros keep it: names worked out once.
const LogSite& site()
{
    static const LogSite* one = new LogSite(L"NetWorkLayer\\NetWork", L"NetWorkManager::on_reply_finished");
    return *one;
}

void logOneLine()
{
    logPrint(1, site(), 123, L"%s : net_reply_source_data = %s", L"get_room_info", kBody);
}

int g_devNull = -1;

// Logs one line into a scratch folder and keeps its bytes for the baseline.
std::string sampleLine()
{
    QTemporaryDir sample;
    setLogBaseDir(sample.path());
    resetLogFiles();
    logOneLine();
    flushLogFiles();
    QFile f(QString::fromStdWString(netLogFilePath()));
    std::string bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll().toStdString();
    resetLogFiles();
    return bytes;
}

void BM_Logger(benchmark::State& state)
{
    for (auto _ : state)
        logOneLine();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(g_lineBytes.size()));
}

// Standard error moved to the write end of a pipe or a terminal for one case,
// with a reader that takes 64 KiB every 10 ms; back to /dev/null afterwards.
class SlowReader {
public:
    enum Target { DevNull, Pipe, Terminal };
    explicit SlowReader(Target target)
    {
        if (target == DevNull) {
            m_ok = true;
            return;
        }
        int readEnd = -1, writeEnd = -1;
        if (target == Terminal) {
            readEnd = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (readEnd >= 0 && ::grantpt(readEnd) == 0 && ::unlockpt(readEnd) == 0)
                writeEnd = ::open(::ptsname(readEnd), O_WRONLY | O_NOCTTY);
        } else {
            int ends[2];
            if (::pipe(ends) == 0) {
                readEnd = ends[0];
                writeEnd = ends[1];
            }
        }
        if (readEnd < 0 || writeEnd < 0)
            return;
        ::dup2(writeEnd, 2);
        ::close(writeEnd);
        m_fd = readEnd;
        m_ok = true;
        flushLogFiles();  // the logger looks at standard error again
        m_thread = std::thread([this] {
            static char chunk[65536];
            // Slow while the case runs, then drained to the end, so that a
            // write still blocked on it can finish.
            for (;;) {
                if (!m_stop.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (::read(m_fd, chunk, sizeof chunk) <= 0)
                    break;
            }
        });
    }
    ~SlowReader()
    {
        if (m_fd < 0)
            return;
        m_stop.store(true);
        ::dup2(g_devNull, 2);
        flushLogFiles();
        m_thread.join();  // the end comes once no write is left on it
        ::close(m_fd);
    }
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_LoggerRead(benchmark::State& state)
{
    SlowReader reader(SlowReader::Target(state.range(0)));
    if (!reader.ok()) {
        state.SkipWithError("no pipe or terminal");
        return;
    }
    for (auto _ : state)
        logOneLine();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(g_lineBytes.size()));
}

void BM_Baseline(benchmark::State& state)
{
    for (auto _ : state)
        std::fwrite(g_lineBytes.data(), 1, g_lineBytes.size(), g_raw);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(g_lineBytes.size()));
}

} // namespace

BENCHMARK(BM_Logger)->Name("logger/logPrint")->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Baseline)->Name("logger/baseline")->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_LoggerRead)->Name("logger/stderr_null")->Arg(SlowReader::DevNull);
BENCHMARK(BM_LoggerRead)->Name("logger/stderr_pipe")->Arg(SlowReader::Pipe);
BENCHMARK(BM_LoggerRead)->Name("logger/stderr_terminal")->Arg(SlowReader::Terminal);

int main(int argc, char** argv)
{
    g_devNull = ::open("/dev/null", O_WRONLY);
    if (g_devNull >= 0)
        ::dup2(g_devNull, 2);

    g_lineBytes = sampleLine();
    g_dir = new QTemporaryDir;
    setLogBaseDir(g_dir->path());
    g_raw = std::fopen(QFile::encodeName(g_dir->filePath("baseline.log")).constData(), "wb");
    if (g_lineBytes.empty() || !g_raw)
        return 1;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::fclose(g_raw);
    resetLogFiles();
    delete g_dir;
    return 0;
}
