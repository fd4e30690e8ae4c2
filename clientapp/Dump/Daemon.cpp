#include "Dump/Daemon.h"

#include "Dump/DaemonRecord.h"
#include "Utils/Utils.h"

#include "Platform.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <cstring>

namespace {

// How long a record may wait for a watchdog that still has the previous
// segment of the same key attached for a moment.
constexpr int kCreateRetryMs = 500;
constexpr int kPollMs = 10;

void reportCreateFailure(const QSharedMemory& segment)
{
    qDebug().noquote() << segment.errorString() + QStringLiteral("\n Unable to create shared memory segment.");
}

} // namespace

Daemon& Daemon::instance()
{
    static Daemon daemon;
    return daemon;
}

Daemon::Daemon()
{
    m_record.setKey(QString::fromLatin1(daemonrecord::segmentKey()));
    m_acknowledgement.setKey(QString::fromLatin1(daemonrecord::acknowledgementKey()));
}

void Daemon::sendExit()
{
    // Only this installation's watchdog reads this client's record.
    if (publish(QStringLiteral("1"), {}) && Utils::isProcessRunning(platform::programFileName(QStringLiteral("Wardel"))))
        waitForAcknowledgement(exitAcknowledgementMs);
}

void Daemon::sendCrash(const QStringList& paths)
{
    publish(QStringLiteral("2"), paths);
}

bool Daemon::publish(const QString& code, const QStringList& paths)
{
    if (m_acknowledgement.isAttached())
        m_acknowledgement.detach();
    if (m_record.isAttached())
        m_record.detach();

    const QByteArray bytes = daemonrecord::serialize({code, paths});
    if (!createSegment(m_record, bytes.size())) {
        reportCreateFailure(m_record);
        return false;
    }
    m_record.lock();
    std::memcpy(m_record.data(), bytes.constData(), static_cast<size_t>(qMin(m_record.size(), bytes.size())));
    m_record.unlock();

    // Created only now, so a watchdog that finds it finds a whole record.
    if (!createSegment(m_acknowledgement, daemonrecord::kAcknowledgementSize)) {
        reportCreateFailure(m_acknowledgement);
        return true;
    }
    m_acknowledgement.lock();
    daemonrecord::writeState(m_acknowledgement.data(), daemonrecord::kRecordUnread);
    m_acknowledgement.unlock();
    return true;
}

bool Daemon::waitForAcknowledgement(int timeoutMs)
{
    if (!m_acknowledgement.isAttached())
        return false;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        m_acknowledgement.lock();
        const quint32 state = daemonrecord::readState(m_acknowledgement.constData());
        m_acknowledgement.unlock();
        if (state == daemonrecord::kRecordRead)
            return true;
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(kPollMs);
    }
}

bool Daemon::createSegment(QSharedMemory& segment, int size)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            // A segment left by a crashed client (nobody attached) goes away here;
            // one that a watchdog is reading right now stays for a moment.
            QSharedMemory stale(segment.key());
            if (stale.attach())
                stale.detach();
        }
        if (segment.create(size))
            return true;
        if (segment.error() != QSharedMemory::AlreadyExists || clock.elapsed() >= kCreateRetryMs)
            return false;
        QThread::msleep(kPollMs);
    }
}
