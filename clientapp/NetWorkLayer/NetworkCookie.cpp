/*
 * Keeps the state that the HTTP transfers share: one static cookie jar and two access managers
 * created together on first use. A new manager starts with a jar of its own, so attachTo must put
 * the shared one on it before the session cookies travel with its requests. The cookie reader
 * holds no state: cookiePairs splits cookies into names and values, and value searches the result.
 */
#include "NetWorkLayer/NetworkCookie.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

NetworkCookie* NetworkCookie::instance()
{
    // Destroyed once at exit, after the managers (they go with the application).
    static NetworkCookie jar;
    return &jar;
}

QList<QNetworkCookie> NetworkCookie::allCookies() const
{
    // Protected in the base class; this override of access lets callers outside the jar read the
    // list.
    return QNetworkCookieJar::allCookies();
}

void NetworkCookie::attachTo(QNetworkAccessManager* manager)
{
    NetworkCookie* jar = instance();
    if (manager->cookieJar() != jar)
        manager->setCookieJar(jar);
    // setCookieJar makes the manager the jar's parent; the process keeps it.
    jar->setParent(nullptr);
}

Cookie* Cookie::instance()
{
    static Cookie reader;
    return &reader;
}

std::vector<CookiePair> Cookie::cookiePairs(const QList<QNetworkCookie>& cookies) const
{
    std::vector<CookiePair> pairs;
    pairs.reserve(cookies.size());
    for (const QNetworkCookie& cookie : cookies) {
        const QString raw = QString::fromUtf8(cookie.toRawForm(QNetworkCookie::Full));
        const int eq = raw.indexOf(QLatin1Char('='));
        if (eq < 0) {
            pairs.emplace_back(raw, QString());
            continue;
        }
        // The search for ";" starts after the first "=", so a value may itself hold "=":
        // "sid=ab=c; path=/" has eq 3 and semi 8, and mid(4, 4) gives "ab=c".
        const int semi = raw.indexOf(QLatin1Char(';'), eq + 1);
        const QString value = semi < 0 ? raw.mid(eq + 1) : raw.mid(eq + 1, semi - eq - 1);
        pairs.emplace_back(raw.left(eq), value);
    }
    return pairs;
}

QString Cookie::value(const std::vector<CookiePair>& pairs, const QString& name) const
{
    for (const CookiePair& pair : pairs) {
        if (pair.first == name)
            return pair.second;
    }
    return QString();
}

namespace {
QNetworkAccessManager* g_fileTransferAccessManager = nullptr;
QNetworkAccessManager* g_requestAccessManager = nullptr;

void deleteAccessManagers()
{
    delete g_requestAccessManager;
    g_requestAccessManager = nullptr;
    delete g_fileTransferAccessManager;
    g_fileTransferAccessManager = nullptr;
}

// Both are made together, the file-transfer one first, and go with the
// application object (a manager must not outlive the event dispatcher).
void ensureAccessManagers()
{
    // The request manager is made last, so once it is set both exist.
    if (g_requestAccessManager)
        return;
    createAccessManager(g_fileTransferAccessManager);
    createAccessManager(g_requestAccessManager);
    if (QCoreApplication::instance())
        qAddPostRoutine(deleteAccessManagers);
}
} // namespace

void createAccessManager(QNetworkAccessManager*& slot)
{
    // A manager already in the slot is not deleted, so the slot has to be empty.
    slot = new QNetworkAccessManager;
}

QNetworkAccessManager* requestAccessManager()
{
    ensureAccessManagers();
    return g_requestAccessManager;
}

QNetworkAccessManager* fileTransferAccessManager()
{
    ensureAccessManagers();
    return g_fileTransferAccessManager;
}
