#include "Login/SecretStore.h"

#include <qt5keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace {
const QString serviceName = QStringLiteral("Kobalu");

SecretStore* replacementStore = nullptr;

// Runs a job to its end or until the time runs out; true when it succeeded.
bool runJob(QKeychain::Job& job, int timeoutMs)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished && job.error() == QKeychain::NoError;
}
} // namespace

SecretStore& SecretStore::instance()
{
    static KeychainSecretStore keychain;
    return replacementStore ? *replacementStore : keychain;
}

#ifdef KOBALU_TEST_HOOKS
void SecretStore::setInstance(SecretStore* replacement)
{
    replacementStore = replacement;
}
#endif

bool KeychainSecretStore::write(const QString& key, const QString& secret)
{
    // A job that times out may still finish later; it must not outlive its loop.
    auto* job = new QKeychain::WritePasswordJob(serviceName);
    job->setKey(key);
    job->setTextData(secret);
    const bool ok = runJob(*job, m_timeoutMs);
    job->deleteLater();
    return ok;
}

bool KeychainSecretStore::read(const QString& key, QString& secret)
{
    auto* job = new QKeychain::ReadPasswordJob(serviceName);
    job->setKey(key);
    const bool ok = runJob(*job, m_timeoutMs);
    if (ok)
        secret = job->textData();
    job->deleteLater();
    return ok && !secret.isEmpty();
}

void KeychainSecretStore::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(serviceName);
    job->setKey(key);
    runJob(*job, m_timeoutMs);
    job->deleteLater();
}
