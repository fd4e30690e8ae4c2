#pragma once
// Small pure helpers of Pagora: the hand-over on standard input, the login
// script, the service hosts and the load-error page.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// The images of the toolbar and the window icon (they live in a static library).
void initBrowserResources();

namespace pagora {

struct HandOver {
    QString userName;
    QString credential;
};

// Splits what the launcher wrote: the first line is the user name, the second the
// credential. A CR right before the LF is not part of a value; a missing line is
// an empty value; nothing is trimmed.
HandOver parseHandOver(const QByteArray& input);

// Reads from `fd` until two lines arrived, the input ended, or `timeoutMs` passed
// (a launcher writes right after the start; an unconnected terminal must not hang
// the program for ever).
QByteArray readHandOver(int fd, int timeoutMs);

// `text` as the body of a single-quoted script string literal.
QString escapeJsString(const QString& text);

// "client('<user>','<credential>','net_one')" with both values escaped.
QString buildLoginScript(const QString& userName, const QString& credential);

// The service's base URLs from "config.ini" (group "Service") in `appDir`.
QList<QUrl> serviceHosts(const QString& appDir);

// True when `url` has the scheme, host and port of one of `hosts`.
bool isServiceUrl(const QUrl& url, const QList<QUrl>& hosts);

// Replaces & < > " by their character references.
QString htmlEscape(const QString& text);

// The page shown in place of a failed load.
QString loadErrorPage(const QString& failedUrl, const QString& errorText, int errorCode);

// The engine's numeric code of a network error name such as "ERR_CONNECTION_REFUSED";
// ERR_FAILED (-2) for a name this table does not know.
int netErrorCode(const QString& name);

} // namespace pagora
