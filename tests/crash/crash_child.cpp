// A stand-in of the client for the crash tests, run as a copy in a temporary
// application folder next to copies of Wardel and of a companion program.
//   crash_child crash          the crash guard, a log line, Wardel started, then SIGSEGV on the GUI thread
//   crash_child crash-thread   the same, crashing on a worker thread
//   crash_child exit           the crash guard, Wardel started and running, Daemon::sendExit, exit code 0
// Its notice hook prints "notice: ..." with what exists when it is called.
// Companion programs are killed only from its own folder, so tests running
// in parallel keep theirs.

#include "Dump/CrashDump.h"
#include "Dump/Daemon.h"
#include "Dump/DaemonRecord.h"
#include "log/Logger.h"

#include "Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSharedMemory>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {

class AppFolderProcesses : public platform::ProcessControl {
public:
    AppFolderProcesses(platform::ProcessControl& all, const QString& folder) : m_all(all), m_folder(folder) {}

    QList<qint64> find(const QString& imageName, const QString&) override { return m_all.find(imageName, m_folder); }
    bool kill(const QString& imageName, int waitMs, const QString&) override
    {
        return m_all.kill(imageName, waitMs, m_folder);
    }

private:
    platform::ProcessControl& m_all;
    QString m_folder;
};

volatile int* volatile g_nowhere = nullptr;

void crashHere()
{
    *g_nowhere = 1;
}

void printNotice(const QString& text)
{
    QSharedMemory record(QString::fromLatin1(daemonrecord::segmentKey()));
    const bool recordThere = record.attach(QSharedMemory::ReadOnly);
    const bool dumpThere = !QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/dumpFile"))
                                .entryList({QStringLiteral("*.dmp")}, QDir::Files)
                                .isEmpty();
    std::printf("notice: record=%d dump=%d text=%s\n", recordThere, dumpThere, qPrintable(text.simplified()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    CrashDump guard;
    CrashDump::setNoticeHook(printNotice);
    QCoreApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    const QString folder = QCoreApplication::applicationDirPath();
    AppFolderProcesses processes(platform::ProcessControl::instance(), folder);
    platform::ProcessControl::setInstance(&processes);

    LOG_INFO(L"crash child: %s", W(mode).c_str());
    // Wardel watches this copy's own image name.
    const QString image = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QProcess::startDetached(QDir(folder).filePath(platform::programFileName(QStringLiteral("Wardel"))),
                            {QString(), image});

    if (mode == QLatin1String("crash")) {
        crashHere();
    } else if (mode == QLatin1String("crash-thread")) {
        std::thread worker(crashHere);
        worker.join();
    } else if (mode == QLatin1String("exit")) {
        QElapsedTimer clock;
        clock.start();
        while (!processes.isRunning(QStringLiteral("Wardel")) && clock.elapsed() < 5000)
            QThread::msleep(10);
        Daemon::instance().sendExit();
        return 0;
    }
    return 2;
}
