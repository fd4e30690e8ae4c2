/*
 * Turns keychain jobs into calls that answer through a callback. Reads and writes go through
 * startJob, where the job's end and a timer compete and the first to come gives the answer; a
 * removal is started without either.
 */
#include "Login/SecretStore.h"

#include <qt5keychain/keychain.h>

#include <QPointer>
#include <QTimer>
#include <memory>

namespace {
const QString serviceName = QStringLiteral("Kobalu");

SecretStore* replacementStore = nullptr;

// Starts a job and calls `done` once: when the job finishes, or with a failed
// job (nullptr) when it has not finished after timeoutMs. The job deletes
// itself when it ends, also after its time-out.
void startJob(QKeychain::Job* job, int timeoutMs, QObject* context,
              std::function<void(QKeychain::Job* finished)> done)
{
    // Shared by the copies of `answer` held by the signal and the timer, so whichever runs second
    // sees that the first has answered.
    auto answered = std::make_shared<bool>(false);
    QPointer<QObject> receiver(context);
    auto answer = [answered, receiver, done](QKeychain::Job* finished) {
        if (*answered)
            return;
        *answered = true;
        // A context destroyed in the meantime gets no call, so `done` may capture it by plain
        // pointer.
        if (receiver)
            done(finished);
    };
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [answer](QKeychain::Job* finished) { answer(finished); });
    QTimer::singleShot(timeoutMs, context, [answer] { answer(nullptr); });
    job->start();
}

bool succeeded(const QKeychain::Job* job)
{
    return job && job->error() == QKeychain::NoError;
}
} // namespace

SecretStore& SecretStore::instance()
{
    // The replacement is not owned here and must outlive its use.
    static KeychainSecretStore keychain;
    return replacementStore ? *replacementStore : keychain;
}

#ifdef KOBALU_TEST_HOOKS
void SecretStore::setInstance(SecretStore* replacement)
{
    replacementStore = replacement;
}
#endif

void KeychainSecretStore::write(const QString& key, const QString& secret, QObject* context, WriteDone done)
{
    auto* job = new QKeychain::WritePasswordJob(serviceName);
    job->setKey(key);
    job->setTextData(secret);
    startJob(job, m_timeoutMs, context, [done](QKeychain::Job* finished) { done(succeeded(finished)); });
}

void KeychainSecretStore::read(const QString& key, QObject* context, ReadDone done)
{
    auto* job = new QKeychain::ReadPasswordJob(serviceName);
    job->setKey(key);
    startJob(job, m_timeoutMs, context, [done](QKeychain::Job* finished) {
        const QString secret =
            succeeded(finished) ? static_cast<QKeychain::ReadPasswordJob*>(finished)->textData() : QString();
        // An empty stored secret counts as not found, the same as a failed or timed-out job.
        done(!secret.isEmpty(), secret);
    });
}

void KeychainSecretStore::remove(const QString& key)
{
    // Nobody is told the outcome, so the job needs no context and no time-out.
    auto* job = new QKeychain::DeletePasswordJob(serviceName);
    job->setKey(key);
    job->setAutoDelete(true);
    job->start();
}
