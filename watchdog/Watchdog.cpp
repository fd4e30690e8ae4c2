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

bool readRecord(daemonrecord::Record& record)
{
    QSharedMemory segment(QString::fromLatin1(daemonrecord::segmentKey()));
    if (!segment.attach(QSharedMemory::ReadOnly))
        return false;
    segment.lock();
    const QByteArray bytes(static_cast<const char*>(segment.constData()), segment.size());
    segment.unlock();
    segment.detach();
    return daemonrecord::deserialize(bytes, record);
}

// With the client gone nobody holds its segments any more; a segment that the
// client still had attached when it was read (a crash after the read) is
// removed by the last detach, here.
void removeLeftOvers()
{
    for (const char* key : {daemonrecord::segmentKey(), daemonrecord::acknowledgementKey()}) {
        QSharedMemory segment(QString::fromLatin1(key));
        if (segment.attach(QSharedMemory::ReadOnly))
            segment.detach();
    }
}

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

bool Watchdog::pollRecord()
{
    QSharedMemory acknowledgement(QString::fromLatin1(daemonrecord::acknowledgementKey()));
    if (!acknowledgement.attach())
        return false;
    bool read = false;
    acknowledgement.lock();
    if (acknowledgement.size() >= daemonrecord::kAcknowledgementSize
        && daemonrecord::readState(acknowledgement.constData()) == daemonrecord::kRecordUnread) {
        daemonrecord::Record record;
        if (readRecord(record)) {
            log(QStringLiteral("record: code %1 (%2), %3 path(s)")
                    .arg(record.code, meaningOf(record.code))
                    .arg(record.paths.size()));
            for (const QString& path : record.paths)
                log(QStringLiteral("path: ") + path);
            daemonrecord::writeState(acknowledgement.data(), daemonrecord::kRecordRead);
            read = true;
        }
    }
    acknowledgement.unlock();
    acknowledgement.detach();
    return read;
}

int Watchdog::run(const QString& clientImage, int pollMs, int clientCheckMs)
{
    log(QStringLiteral("Wardel %1 started; watching %2").arg(QCoreApplication::applicationPid()).arg(clientImage));
    QElapsedTimer sinceCheck;
    for (;;) {
        pollRecord();
        if (!sinceCheck.isValid() || sinceCheck.elapsed() >= clientCheckMs) {
            if (!platform::ProcessControl::instance().isRunning(clientImage))
                break;
            sinceCheck.start();
        }
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
    pollRecord();
    removeLeftOvers();
    log(clientImage + QStringLiteral(" is gone; Wardel ends"));
    return 0;
}
