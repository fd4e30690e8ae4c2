/*
 * Looks up each service setting in the ini file and substitutes a built-in default when there is
 * none. The getters go through read(), and those for hosts also through readHost(), which
 * normalises the end of the address. The class keeps no values itself: each call opens the
 * settings again.
 */
#include "Utils/ServiceConfig.h"

#include "Utils/Utils.h"

#include <QFile>
#include <QSettings>
#include <QUrl>

namespace {

const char* const kStandin = "http://127.0.0.1:8080";

QString read(const char* key, const QString& fallback)
{
    QSettings settings(ServiceConfig::configFilePath(), QSettings::IniFormat);
    const QString value =
        settings.value(QStringLiteral("Service/") + QLatin1String(key)).toString().trimmed();
    // The value is trimmed first, so an entry holding only blanks counts as missing and gets the
    // fallback too.
    return value.isEmpty() ? fallback : value;
}

// Callers append paths such as "/api/login.php" to a host.
QString readHost(const char* key)
{
    QString host = read(key, QLatin1String(kStandin));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

} // namespace

QString ServiceConfig::withScheme(const QString& host, const char* scheme)
{
    // Only the scheme is exchanged; a port or path in the host is kept.
    QUrl url(host);
    url.setScheme(QLatin1String(scheme));
    QString out = url.toString();
    while (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

QString ServiceConfig::configFilePath()
{
    return Utils::appDir() + QStringLiteral("/config.ini");
}

QString ServiceConfig::createConfigFile()
{
    const QString path = configFilePath();
    if (!QFile::exists(path)) {
        QFile file(path);
        // Opening for read and write creates the file without truncating one that appeared since
        // the check. A failure is not reported: the path is returned either way.
        if (file.open(QIODevice::ReadWrite))
            file.close();
    }
    return path;
}

QString ServiceConfig::mainWebHost() { return readHost("MainWebHost"); }
QString ServiceConfig::questionHost() { return readHost("QuestionHost"); }
QString ServiceConfig::mobileHost() { return readHost("MobileHost"); }
QString ServiceConfig::loginRedirectHost() { return readHost("LoginRedirectHost"); }

QString ServiceConfig::dateTokenWord()
{
    return read("DateTokenWord", QStringLiteral("kobalu"));
}

QString ServiceConfig::addressLookupUrl()
{
    return read("AddressLookupUrl", QLatin1String(kStandin) + QStringLiteral("/ip/lookup"));
}

QString ServiceConfig::webChatUrl()
{
    return read("WebChatUrl", QLatin1String(kStandin) + QStringLiteral("/webchat/"));
}

QString ServiceConfig::servicePhone()
{
    return read("ServicePhone", QStringLiteral("400-800-5566"));
}

QString ServiceConfig::serviceHours()
{
    return read("ServiceHours", QStringLiteral("周一至周日 8:00-22:00"));
}
