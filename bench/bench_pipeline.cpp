// Wall time of requests through a Bridge against the stand-in service, next to
// the same requests on a bare QNetworkAccessManager (the baseline).
//
//   build/bench/bench_pipeline --benchmark_format=json

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "StandinHttpServer.h"
#include "Utils/Utils.h"
#include "log/Logger.h"

namespace {

// Points at the server on main's stack. It is set once listening has succeeded and before any
// benchmark runs, so echoUrl dereferences it without a check.
standin::StandinHttpServer* g_server = nullptr;

QString echoUrl()
{
    return g_server->baseUrl() + QStringLiteral("/kbtv/get_message_server.php");
}

// Sends `total` requests, keeping `inFlight` outstanding, through one Bridge.
void runPipeline(int total, int inFlight)
{
    // Built anew on each call, so its set-up and tear-down are part of the measured time, as the
    // access manager's are in runBare.
    Bridge bridge;
    BusinessLogicManager* manager = bridge.businessLogicManager();
    QEventLoop loop;
    int sent = 0, done = 0;
    auto sendOne = [&] {
        NetMessage msg;
        msg.type = QStringLiteral("echo_server");
        msg.url = echoUrl();
        msg.method = QStringLiteral("get");
        ++sent;
        manager->netRequest(msg);
    };
    // With the loop as context the connection ends when the loop is destroyed, which is before the
    // Bridge, so the captured locals are not used during its tear-down. The success flag is
    // ignored: a failed request counts as done too.
    QObject::connect(manager, &BusinessLogicManager::sigEchoServer, &loop, [&](bool, QString, int) {
        // Each completion sends at most one successor, which keeps the number outstanding steady:
        // with 1000 and 1 the requests run strictly one after another, with 100 and 100 all are
        // sent up front and this only counts.
        if (++done == total)
            loop.quit();
        else if (sent < total)
            sendOne();
    });
    for (int i = 0; i < inFlight && sent < total; ++i)
        sendOne();
    // Only the last completion ends the loop, so `total` must be at least 1.
    loop.exec();
}

void runBare(int total, int inFlight)
{
    QNetworkAccessManager manager;
    QEventLoop loop;
    int sent = 0, done = 0;
    const QUrl url(echoUrl());
    auto sendOne = [&] {
        ++sent;
        manager.get(QNetworkRequest(url));
    };
    QObject::connect(&manager, &QNetworkAccessManager::finished, &loop, [&](QNetworkReply* reply) {
        reply->readAll();
        // The manager leaves finished replies to the caller; deletion is deferred because the
        // reply is still in use while its signal is handled.
        reply->deleteLater();
        if (++done == total)
            loop.quit();
        else if (sent < total)
            sendOne();
    });
    for (int i = 0; i < inFlight && sent < total; ++i)
        sendOne();
    loop.exec();
}

void sequentialPipeline(benchmark::State& state)
{
    // One iteration is 1000 requests, so a result in milliseconds reads as microseconds per
    // request.
    for (auto _ : state)
        runPipeline(1000, 1);
}
void sequentialBare(benchmark::State& state)
{
    for (auto _ : state)
        runBare(1000, 1);
}
void concurrentPipeline(benchmark::State& state)
{
    for (auto _ : state)
        runPipeline(100, 100);
}
void concurrentBare(benchmark::State& state)
{
    for (auto _ : state)
        runBare(100, 100);
}

} // namespace

// Wall time is used because much of a request is spent waiting in the event loop, which CPU time
// would miss.
BENCHMARK(sequentialBare)->Name("pipeline/baseline")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(sequentialPipeline)->Name("pipeline/sequential_1000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(concurrentBare)->Name("pipeline/baseline_concurrent_100")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(concurrentPipeline)->Name("pipeline/concurrent_100")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Utils::setAppDirOverride(dir.path());
    setLogBaseDir(dir.path());

    standin::StandinHttpServer server;
    server.on("GET", "/kbtv/get_message_server.php", [](const standin::HttpRequest&) {
        return standin::HttpResponse::json(R"({"scheme":"ws","ip":"127.0.0.1","port":8081})");
    });
    if (!server.listen())
        return 1;
    g_server = &server;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
