#pragma once
// The one cookie jar that every HTTP request and file transfer of the client
// shares, and a small reader for the session cookies of the login reply.

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QObject>
#include <QPair>
#include <QString>
#include <vector>

class QNetworkAccessManager;

class NetworkCookie : public QNetworkCookieJar {
    Q_OBJECT
public:
    // Owned by the process: lives until exit and is never deleted by a manager.
    static NetworkCookie* instance();
    QList<QNetworkCookie> allCookies() const;

    // Puts the jar on a manager and takes it back from the manager's ownership,
    // so deleting the manager never deletes the jar.
    static void attachTo(QNetworkAccessManager* manager);

private:
    NetworkCookie() = default;
};

using CookiePair = QPair<QString, QString>;

class Cookie : public QObject {
    Q_OBJECT
public:
    static Cookie* instance();
    // Name and value of each cookie, in list order, read from its full raw form.
    std::vector<CookiePair> cookiePairs(const QList<QNetworkCookie>& cookies) const;
    // Value of the first pair named exactly `name`; a null string when none is.
    QString value(const std::vector<CookiePair>& pairs, const QString& name) const;

private:
    Cookie() = default;
};

// The two process-wide access managers: one for requests, one for file transfers.
// Created on first use, deleted when the application object goes away.
QNetworkAccessManager* requestAccessManager();
QNetworkAccessManager* fileTransferAccessManager();
// Creates a manager without a parent into `slot`.
void createAccessManager(QNetworkAccessManager*& slot);
