// Lines per second of the general log channel against writing the same bytes
// with fwrite. Each logger line also goes to the debugger output (standard
// error), which this program sends to /dev/null so the terminal stays readable.

#include "Logger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
// The baseline writes with the plain system calls the logger is measured against.
#include <fcntl.h>
#include <unistd.h>

namespace {

QTemporaryDir* g_dir = nullptr;
FILE* g_raw = nullptr;
std::string g_lineBytes;  // one logger line as it lands in the file

const wchar_t* const kBody =
    L"{\"status\":\"success\",\"message\":\"ok\",\"data\":{\"room_id\":\"10086\",\"group\":\"g-77\"}}";

void logOneLine()
{
    logPrint(1, L"NetWorkLayer\\NetWork", L"NetWorkManager::on_reply_finished", 123,
             L"%s : net_reply_source_data = %s", L"get_room_info", kBody);
}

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

int main(int argc, char** argv)
{
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0)
        ::dup2(devNull, 2);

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
