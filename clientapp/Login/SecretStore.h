#pragma once
// Where the remembered login credential is kept: the desktop's secret store
// through QtKeychain. A store that cannot be reached answers false, and the
// caller keeps the credential in its owner-only settings file instead.

#include <QString>

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual bool write(const QString& key, const QString& secret) = 0;
    // False when the store cannot be read or holds nothing under the key.
    virtual bool read(const QString& key, QString& secret) = 0;
    virtual void remove(const QString& key) = 0;

    // The keychain unless a test put another store in place (nullptr restores it).
    static SecretStore& instance();
#ifdef KOBALU_TEST_HOOKS
    static void setInstance(SecretStore* replacement);
#endif
};

// The desktop secret service; each call waits at most timeoutMs in a local event loop.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(int timeoutMs = 3000)
        : m_timeoutMs(timeoutMs)
    {
    }
    bool write(const QString& key, const QString& secret) override;
    bool read(const QString& key, QString& secret) override;
    void remove(const QString& key) override;

private:
    int m_timeoutMs;
};
