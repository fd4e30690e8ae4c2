#pragma once
// Shared set-up of the client tests that talk to the stand-in service: an
// application folder of their own whose "config.ini" points every host at the
// server, a log folder, and reading back this run's general log file.

#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include "Utils/Utils.h"
#include "log/Logger.h"

namespace standin {

class ClientTestEnv {
public:
    explicit ClientTestEnv(const QString& baseUrl)
    {
        Utils::setAppDirOverride(m_dir.path());
        setLogBaseDir(m_dir.path());
        QSettings settings(m_dir.path() + QStringLiteral("/config.ini"), QSettings::IniFormat);
        for (const char* key : {"MainWebHost", "QuestionHost", "MobileHost", "LoginRedirectHost"})
            settings.setValue(QStringLiteral("Service/") + QLatin1String(key), baseUrl);
        settings.setValue(QStringLiteral("Service/AddressLookupUrl"), baseUrl + QStringLiteral("/ip/lookup"));
        settings.sync();
    }
    ~ClientTestEnv() { Utils::setAppDirOverride(QString()); }

    QString dir() const { return m_dir.path(); }

    // The general log file written so far (UTF-16LE).
    static QString logText()
    {
        // The logger holds whole lines in memory until its block fills.
        flushLogFiles();
        QFile file(QString::fromStdWString(netLogFilePath()));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray bytes = file.readAll();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace standin
