#include "Watchdog.h"

#include "Dump/DaemonRecord.h"

#include "Platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QSharedMemory>
#include <QThread>

namespace {

constexpr int kMaxLogNames = 10000;

QString meaningOf(const QString& code)
{
    if (code == QLatin1String("1"))
        return QStringLiteral("normal end");
    if (code == QLatin1String("2"))
        return QStringLiteral("crash");
    return QStringLiteral("unknown");
}

} // namespace

Watchdog::Watchdog(const QString& logFolder)
    : m_record(QString::fromLatin1(daemonrecord::segmentKey()))
    , m_acknowledgement(QString::fromLatin1(daemonrecord::acknowledgementKey()))
{
    QDir().mkpath(logFolder);
    const QDir folder(logFolder);
    for (int counter = 0; counter < kMaxLogNames; ++counter) {
        const QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"))
            + QStringLiteral("_wardel_%1.log").arg(counter);
        m_log.setFileName(folder.filePath(name));
        if (m_log.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
        if (m_log.exists())
            continue;  // taken: the next counter
        return;        // not writable: no log, the watching goes on
    }
}

void Watchdog::log(const QString& text)
{
    if (!m_log.isOpen())
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + text
        + QLatin1Char('\n');
    m_log.write(line.toUtf8());
    m_log.flush();
}

bool Watchdog::readRecord(daemonrecord::Record& record)
{
    if (!m_record.attach(QSharedMemory::ReadOnly))
        return false;
    m_record.lock();
    const QByteArray bytes(static_cast<const char*>(m_record.constData()), m_record.size());
    m_record.unlock();
    m_record.detach();
    return daemonrecord::deserialize(bytes, record);
}

bool Watchdog::pollRecord()
{
    if (!m_acknowledgement.attach())
        return false;
    bool read = false;
    m_acknowledgement.lock();
    if (m_acknowledgement.size() >= daemonrecord::kAcknowledgementSize
        && daemonrecord::readState(m_acknowledgement.constData()) == daemonrecord::kRecordUnread) {
        daemonrecord::Record record;
        if (readRecord(record)) {
            log(QStringLiteral("record: code %1 (%2), %3 path(s)")
                    .arg(record.code, meaningOf(record.code))
                    .arg(record.paths.size()));
            for (const QString& path : record.paths)
                log(QStringLiteral("path: ") + path);
            daemonrecord::writeState(m_acknowledgement.data(), daemonrecord::kRecordRead);
            read = true;
            m_lastCode = record.code;
        }
    }
    m_acknowledgement.unlock();
    m_acknowledgement.detach();
    if (read && m_lastCode == QLatin1String("2"))
        restoreDisplayGamma();
    return read;
}

void Watchdog::restoreDisplayGamma()
{
    platform::GammaBackend& gamma = platform::GammaBackend::instance();
    const bool wasLoaded = gamma.isLoaded();
    if (gamma.load() && gamma.setRamp(platform::gammaTable(128, 128, 128)))
        log(QStringLiteral("display gamma restored"));
    if (!wasLoaded)
        gamma.unload();
}

// With the client gone nobody holds its segments any more; a segment that the
// client still had attached when it was read (a crash after the read) is
// removed by the last detach, here.
void Watchdog::removeLeftOvers()
{
    for (QSharedMemory* segment : {&m_record, &m_acknowledgement}) {
        if (segment->attach(QSharedMemory::ReadOnly))
            segment->detach();
    }
}

int Watchdog::run(const QString& clientImage, const QString& clientFolder, int pollMs, int clientCheckMs,
                  int restartGraceMs)
{
    log(QStringLiteral("Wardel %1 started; watching %2").arg(QCoreApplication::applicationPid()).arg(clientImage));
    QElapsedTimer sinceCheck;
    // A client that restarts itself (switching the user) ends just before its
    // fresh copy starts, and that copy's own watchdog gives way to this one
    // while it still runs: ending in that gap would leave the copy unwatched.
    QElapsedTimer goneFor;
    for (;;) {
        pollRecord();
        if (!sinceCheck.isValid() || sinceCheck.elapsed() >= clientCheckMs) {
            if (platform::ProcessControl::instance().isRunning(clientImage, clientFolder))
                goneFor.invalidate();
            else if (!goneFor.isValid())
                goneFor.start();
            if (goneFor.isValid() && goneFor.elapsed() >= restartGraceMs)
                break;
            sinceCheck.start();
        }
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
    pollRecord();
    // Gone without any record: killed, or a crash too early or too hard for its guard.
    if (m_lastCode.isEmpty())
        restoreDisplayGamma();
    removeLeftOvers();
    log(clientImage + QStringLiteral(" is gone; Wardel ends"));
    return 0;
}
