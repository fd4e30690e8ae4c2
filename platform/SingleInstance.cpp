// One running copy per program: a semaphore-guarded one-byte segment.

#include "Platform.h"

#include <QSharedMemory>
#include <QSystemSemaphore>

namespace platform {

struct SingleInstance::Private {
    QString semaphoreKey;
    QSharedMemory segment;
};

SingleInstance::SingleInstance(const QString& semaphoreKey, const QString& segmentKey)
    : d(new Private)
{
    d->semaphoreKey = semaphoreKey;
    d->segment.setKey(segmentKey);
}

SingleInstance::~SingleInstance()
{
    release();
    delete d;
}

bool SingleInstance::acquire()
{
    if (held())
        return true;
    // Opened with the count 1 when it does not exist; an existing count stays.
    QSystemSemaphore semaphore(d->semaphoreKey, 1, QSystemSemaphore::Open);
    semaphore.acquire();
    // A segment whose creator was killed has no process attached: attaching
    // and detaching again removes it. A live instance keeps its own.
    auto removeStale = [this] {
        QSharedMemory stale(d->segment.key());
        if (stale.attach())
            stale.detach();
    };
    removeStale();
    bool created = d->segment.create(1);
    if (!created && d->segment.error() == QSharedMemory::AlreadyExists) {
        // The attach above cannot see a stale segment while its key file is
        // missing (a cleaned temporary folder); a new key file can then land
        // on the stale segment's key. create() has just made the file, so
        // the stale segment is reachable now.
        removeStale();
        created = d->segment.create(1);
    }
    semaphore.release();
    return created;
}

void SingleInstance::release()
{
    if (d->segment.isAttached())
        d->segment.detach();
}

bool SingleInstance::held() const
{
    return d->segment.isAttached();
}

} // namespace platform
