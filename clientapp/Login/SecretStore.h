#pragma once
// Where the remembered login credential is kept: the desktop's secret store
// through QtKeychain. Every call returns at once and reports later, on the
// calling thread, so the window keeps answering while the store takes its
// time. A store that cannot be reached reports false, and the caller keeps
// the credential in its owner-only settings file instead.

#include <QObject>
#include <QString>
#include <functional>

class SecretStore {
public:
    using WriteDone = std::function<void(bool stored)>;
    // found is false when the store cannot be read or holds nothing under the key.
    using ReadDone = std::function<void(bool found, const QString& secret)>;

    virtual ~SecretStore() = default;
    // `done` runs once, later or at once, and not at all when `context` is gone by then.
    virtual void write(const QString& key, const QString& secret, QObject* context, WriteDone done) = 0;
    virtual void read(const QString& key, QObject* context, ReadDone done) = 0;
    virtual void remove(const QString& key) = 0;

    // The keychain unless a test put another store in place (nullptr restores it).
    static SecretStore& instance();
#ifdef KOBALU_TEST_HOOKS
    static void setInstance(SecretStore* replacement);
#endif
};

// The desktop secret service; a call that has no answer after timeoutMs
// reports a failure, and a later answer is ignored.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(int timeoutMs = 3000)
        : m_timeoutMs(timeoutMs)
    {
    }
    void write(const QString& key, const QString& secret, QObject* context, WriteDone done) override;
    void read(const QString& key, QObject* context, ReadDone done) override;
    void remove(const QString& key) override;

private:
    int m_timeoutMs;
};
