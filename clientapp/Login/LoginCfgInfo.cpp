#include "Login/LoginCfgInfo.h"

#include "Login/SecretStore.h"
#include "Utils/Utils.h"

#include <QFile>
#include <QSettings>

namespace {
const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
}

LoginCfgInfo* LoginCfgInfo::instance()
{
    static LoginCfgInfo info;
    return &info;
}

LoginCfgInfo::LoginCfgInfo()
{
    ensureFile();
}

QString LoginCfgInfo::filePath()
{
    return Utils::appDir() + QStringLiteral("/config/loginInfo.ini");
}

// The settings are rewritten through a temporary file that takes over the
// existing file's permissions, so the file is made owner-only before anything
// is written into it.
void LoginCfgInfo::ensureFile()
{
    Utils::makePath(Utils::appDir() + QStringLiteral("/config"));
    QFile file(filePath());
    if (!file.exists() && file.open(QIODevice::ReadWrite | QIODevice::Text))
        file.close();
    QFile::setPermissions(filePath(), ownerOnly);
}

// One entry per application folder, so two installations keep their own.
QString LoginCfgInfo::secretKey()
{
    return QStringLiteral("loginInfo:") + Utils::appDir();
}

void LoginCfgInfo::load()
{
    ensureFile();
    const int generation = ++m_loadGeneration;
    QSettings settings(filePath(), QSettings::IniFormat);
    m_userName = settings.value(QStringLiteral("Login/userName")).toString();
    m_rememberPwd = settings.value(QStringLiteral("Login/rememberPwd"), false).toBool();
    m_passWord = settings.value(QStringLiteral("Login/passWord")).toString();
    if (!m_passWord.isEmpty() || !m_rememberPwd)
        return;
    SecretStore::instance().read(secretKey(), this, [this, generation](bool found, const QString& secret) {
        if (!found || generation != m_loadGeneration)
            return;
        m_passWord = secret;
        emit sigPassWordLoaded(secret);
    });
}

void LoginCfgInfo::save()
{
    ensureFile();
    ++m_loadGeneration; // a stored credential still on its way is an old one now
    const int generation = ++m_saveGeneration;
    SecretStore& store = SecretStore::instance();
    if (!m_rememberPwd || m_passWord.isEmpty()) {
        store.remove(secretKey());
        writeFile(true);
        return;
    }
    // Until the store has answered, the credential is in neither place; what
    // was saved is kept, whatever a load in between read meanwhile.
    writeFile(false);
    store.write(secretKey(), m_passWord, this, [this, generation, credential = m_passWord](bool stored) {
        if (!stored && generation == m_saveGeneration)
            writePassWord(credential);
    });
}

void LoginCfgInfo::writeFile(bool withPassWord)
{
    {
        QSettings settings(filePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Login/userName"), m_userName);
        settings.setValue(QStringLiteral("Login/rememberPwd"), m_rememberPwd);
        if (!withPassWord)
            settings.remove(QStringLiteral("Login/passWord"));
    }
    if (withPassWord)
        writePassWord(m_rememberPwd ? m_passWord : QString());
}

void LoginCfgInfo::writePassWord(const QString& credential)
{
    {
        QSettings settings(filePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Login/passWord"), credential);
    }
    QFile::setPermissions(filePath(), ownerOnly);
}
