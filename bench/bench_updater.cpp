// Updater downloads: a 200 MB set of files from the stand-in feed, fetched by
// the updater's downloader and, as the baseline, by curl in the same run; and
// how much a run that was killed half way fetches twice when it starts again.
//
//   build/bench/bench_updater --benchmark_format=json

#include "BodyWidget.h"
#include "Platform.h"
#include "StandinHttpServer.h"
#include "UpdateFeed.h"
#include "UpdateKobalu.h"
#include "UpdateManager.h"
#include "UpdaterEnv.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

namespace {

constexpr int kFiles = 20;
constexpr qint64 kFileSize = 10 * 1024 * 1024; // 20 x 10 MiB = 200 MiB

// The stand-in runs on a thread of its own, as a real server would, so the
// downloader's event loop is not shared with it.
class FeedThread : public QThread {
public:
    standin::UpdateFeedOptions options;
    QString manifestUrl;
    QString baseUrl;
    standin::StandinHttpServer* server = nullptr;
    std::atomic<bool> ready{false};

    void startAndWait()
    {
        start();
        while (!ready.load())
            QThread::msleep(10);
    }
    QList<standin::HttpRequest> requests()
    {
        QList<standin::HttpRequest> copy;
        QMetaObject::invokeMethod(server, [&] { copy = server->requests(); }, Qt::BlockingQueuedConnection);
        return copy;
    }
    void clearRequests()
    {
        QMetaObject::invokeMethod(server, [&] { server->clearRequests(); }, Qt::BlockingQueuedConnection);
    }

protected:
    void run() override
    {
        standin::StandinHttpServer s;
        s.listen();
        server = &s;
        baseUrl = s.baseUrl();
        manifestUrl = standin::installUpdateFeed(s, options);
        ready = true;
        exec();
        server = nullptr;
    }
};

struct Fixture {
    QTemporaryDir root;
    QString served;
    FeedThread feed;
    qint64 total = 0;

    Fixture()
    {
        served = root.filePath("served");
        QDir().mkpath(served);
        QByteArray block(1 << 20, Qt::Uninitialized);
        quint32 x = 2463534242u;
        for (int f = 0; f < kFiles; ++f) {
            const QString name = QStringLiteral("/bin%1.dat").arg(f, 2, 10, QLatin1Char('0'));
            QFile out(served + name);
            out.open(QIODevice::WriteOnly);
            for (qint64 written = 0; written < kFileSize; written += block.size()) {
                for (int i = 0; i < block.size(); ++i) {
                    x ^= x << 13;
                    x ^= x >> 17;
                    x ^= x << 5;
                    block[i] = char(x);
                }
                out.write(block);
            }
            total += kFileSize;
            feed.options.files.append({name, served + name, {}});
        }
        feed.startAndWait();
    }
    ~Fixture()
    {
        feed.quit();
        feed.wait();
    }
    QStringList urls() const
    {
        QStringList list;
        for (const auto& f : feed.options.files)
            list << feed.baseUrl + "/update" + f.fname;
        return list;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void freshDir(const QString& path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

// One pass: every file of the feed once, one request after the other, as an
// update run fetches them.
bool updaterPass(const QStringList& urls, const QString& target)
{
    UpdateManager downloader;
    QEventLoop loop;
    bool failed = false;
    QObject::connect(&downloader, &UpdateManager::onSignalReplyFinished, &loop, &QEventLoop::quit);
    QObject::connect(&downloader, &UpdateManager::onSignalDownLoadError, &loop, [&] {
        failed = true;
        loop.quit();
    });
    for (const QString& url : urls) {
        downloader.downloadFile(url, target);
        loop.exec();
        if (failed)
            return false;
    }
    return true;
}

// The same files with the same number of sequential requests over one connection.
bool curlPass(const QStringList& urls, const QString& target)
{
    QStringList args{"-s", "--fail"};
    int i = 0;
    for (const QString& url : urls)
        args << "-o" << QStringLiteral("%1/%2").arg(target).arg(i++) << url;
    return QProcess::execute("curl", args) == 0;
}

// Whichever case runs first in a fresh process meets a cold stand-in and was
// measured up to twice as slow in its first two passes, while the case after
// it ran warm: swapping the order turned 0.7-0.9 of curl into 1.5. So each case
// first makes two untimed passes; the first one's time is still reported as
// cold_pass_ms.
template <typename Pass>
void timedPasses(benchmark::State& state, const QString& target, Pass pass)
{
    Fixture& fx = fixture();
    const QStringList urls = fx.urls();
    for (int i = 0; i < 2; ++i) {
        freshDir(target);
        QElapsedTimer warm;
        warm.start();
        if (!pass(urls, target)) {
            state.SkipWithError("an untimed pass failed");
            return;
        }
        if (i == 0)
            state.counters["cold_pass_ms"] = double(warm.elapsed());
    }
    for (auto _ : state) {
        state.PauseTiming();
        freshDir(target);
        state.ResumeTiming();
        if (!pass(urls, target)) {
            state.SkipWithError("a pass failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * fx.total);
    // The next case starts without this one's 200 MB left on disk.
    QDir(target).removeRecursively();
}

void BM_download(benchmark::State& state)
{
    timedPasses(state, fixture().root.filePath("updater") + "/", updaterPass);
}

void BM_curl(benchmark::State& state)
{
    timedPasses(state, fixture().root.filePath("curl"), curlPass);
}

class NoProcesses : public platform::ProcessControl {
public:
    QList<qint64> find(const QString&, const QString&) override { return {}; }
    bool kill(const QString&, int, const QString&) override { return true; }
};

qint64 stagedBytes(const QString& staging, QHash<QString, qint64>* perFile = nullptr)
{
    qint64 sum = 0;
    QDirIterator it(staging, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains("/config/"))
            continue;
        const qint64 size = QFileInfo(path).size();
        sum += size;
        if (perFile) {
            QString name = path.mid(staging.size());
            if (name.endsWith("_tmp"))
                name.chop(4);
            perFile->insert(name, size);
        }
    }
    return sum;
}

// A whole update run stopped at half way (the window and its downloads torn
// down mid-transfer, as a kill leaves them: nothing more reaches the disk),
// then a new run for the same manifest.
void BM_resume(benchmark::State& state)
{
    Fixture& fx = fixture();
    static NoProcesses noProcesses;
    platform::ProcessControl::setInstance(&noProcesses);
    const QString app = fx.root.filePath("app");
    const QString staging = fx.root.filePath("tmp/Kobalu/UpdateTemp");
    QDir().mkpath(fx.root.filePath("tmp"));
    updater::setAppDir(app);
    updater::setTempDir(staging);
    BodyWidget::setTipDialogHook([](UpdateTipDlg*) {});
    double twice = 0, second = 0, atKill = 0;
    for (auto _ : state) {
        freshDir(app);
        QDir(staging).removeRecursively();
        QSettings(app + "/config.ini", QSettings::IniFormat).setValue("Service/MainWebHost", fx.feed.baseUrl);

        QHash<QString, qint64> saved;
        {
            auto window = std::make_unique<UpdateKobalu>(fx.feed.manifestUrl, "handleSelectUpdate");
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (stagedBytes(staging) >= fx.total / 2)
                    loop.quit();
            });
            poll.start(5);
            loop.exec();
        }
        atKill = double(stagedBytes(staging, &saved));
        fx.feed.clearRequests();

        UpdateKobalu window(fx.feed.manifestUrl, "handleSelectUpdate");
        window.body()->setInstallDelayMs(0);
        QElapsedTimer t;
        t.start();
        while (window.state() != UpdateKobalu::Installed && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (window.state() != UpdateKobalu::Installed) {
            state.SkipWithError("second run did not finish");
            return;
        }
        qint64 fetchedAgain = 0, fetched = 0;
        for (const auto& r : fx.feed.requests()) {
            if (!r.path.endsWith(".dat"))
                continue;
            const QString name = QString::fromUtf8(r.path.mid(QByteArray("/update").size()));
            const qint64 from = r.header("Range").mid(6).split('-').value(0).toLongLong();
            fetched += kFileSize - from;
            fetchedAgain += qMax<qint64>(0, saved.value(name) - from);
        }
        twice = double(fetchedAgain);
        second = double(fetched);
    }
    state.counters["saved_at_stop_bytes"] = atKill;
    state.counters["second_run_bytes"] = second;
    state.counters["fetched_twice_bytes"] = twice;
    platform::ProcessControl::setInstance(nullptr);
}

} // namespace

// Five timed passes each: on a shared machine three let one burst of other
// work decide the figure.
BENCHMARK(BM_download)->Name("updater/download")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_curl)->Name("updater/baseline")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_resume)->Name("updater/resume")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
