/*
 * Turns the launcher's two input lines into a login script call, matches addresses against the
 * configured service hosts, and builds the page put in place of a failed load. The bytes from
 * readHandOver are split by parseHandOver, and buildLoginScript escapes both values before they
 * become script text. An engine error name goes through netErrorCode to a number, which
 * loadErrorPage prints beside the escaped address and error text. No call leaves state behind for
 * another, apart from the constant table of error codes.
 */
#include "BrowserSupport.h"

#include <QDir>
#include <QHash>
#include <QSettings>

#include "Platform.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares an external function, which would
// not resolve from inside one. Without the call the linker may drop the resources of a static
// library, as nothing else refers to them.
void initBrowserResources()
{
    Q_INIT_RESOURCE(browser);
}

namespace pagora {

namespace {

// Moves `pos` past the line it returns, so repeated calls walk through the input. For "ann\r\npw"
// the first call finds LF at 4, drops the CR, returns "ann" and sets `pos` to 5; the second
// returns "pw" and sets it to 7.
QString takeLine(const QByteArray& input, int& pos)
{
    if (pos >= input.size())
        return QString();
    int end = input.indexOf('\n', pos);
    QByteArray line;
    // A last line without LF counts as complete, and a CR at its end stays part of the value.
    if (end < 0) {
        line = input.mid(pos);
        pos = input.size();
    } else {
        line = input.mid(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = end + 1;
    }
    return QString::fromUtf8(line);
}

} // namespace

// The two calls share `pos`, so their order decides which line is the user name. Lines after the
// second are ignored.
HandOver parseHandOver(const QByteArray& input)
{
    int pos = 0;
    HandOver result;
    result.userName = takeLine(input, pos);
    result.credential = takeLine(input, pos);
    return result;
}

QByteArray readHandOver(int fd, int timeoutMs)
{
    // The user name and the credential, one line each.
    return platform::readLines(fd, 2, timeoutMs);
}

QString escapeJsString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\''))
            out += QLatin1String("\\'");
        else if (u < 0x20 || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString buildLoginScript(const QString& userName, const QString& credential)
{
    // The two-argument arg() fills both places in one pass. Chained calls would also replace a
    // "%2" inside the user name with the credential.
    return QStringLiteral("client('%1','%2','net_one')").arg(escapeJsString(userName), escapeJsString(credential));
}

QList<QUrl> serviceHosts(const QString& appDir)
{
    QSettings settings(QDir(appDir).filePath(QStringLiteral("config.ini")), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Service"));
    QList<QUrl> hosts;
    const char* keys[] = {"LoginRedirectHost", "MainWebHost", "QuestionHost", "MobileHost"};
    for (const char* key : keys) {
        // A missing key falls back to the local default, so without a config.ini the list holds
        // that address four times. A key that is present but empty gives an invalid URL and is
        // left out.
        const QUrl url(settings.value(QLatin1String(key), QStringLiteral("http://127.0.0.1:8080")).toString(),
                       QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty())
            hosts.append(url);
    }
    return hosts;
}

bool isServiceUrl(const QUrl& url, const QList<QUrl>& hosts)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    for (const QUrl& host : hosts) {
        if (host.scheme().compare(scheme, Qt::CaseInsensitive) == 0
            && host.host().compare(url.host(), Qt::CaseInsensitive) == 0
            && host.port(defaultPort) == url.port(defaultPort))
            return true;
    }
    return false;
}

// Goes character by character, so the & of a reference just written is not replaced again: a<b
// becomes a&lt;b.
QString htmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString loadErrorPage(const QString& failedUrl, const QString& errorText, int errorCode)
{
    return QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL ") + htmlEscape(failedUrl)
        + QStringLiteral(" with error ") + htmlEscape(errorText) + QStringLiteral(" (")
        + QString::number(errorCode) + QStringLiteral(").</h2></body></html>");
}

int netErrorCode(const QString& name)
{
    static const QHash<QString, int> codes = {
        {QStringLiteral("ERR_FAILED"), -2},
        {QStringLiteral("ERR_ABORTED"), -3},
        {QStringLiteral("ERR_INVALID_ARGUMENT"), -4},
        {QStringLiteral("ERR_FILE_NOT_FOUND"), -6},
        {QStringLiteral("ERR_TIMED_OUT"), -7},
        {QStringLiteral("ERR_ACCESS_DENIED"), -10},
        {QStringLiteral("ERR_BLOCKED_BY_CLIENT"), -20},
        {QStringLiteral("ERR_BLOCKED_BY_RESPONSE"), -27},
        {QStringLiteral("ERR_CONNECTION_CLOSED"), -100},
        {QStringLiteral("ERR_CONNECTION_RESET"), -101},
        {QStringLiteral("ERR_CONNECTION_REFUSED"), -102},
        {QStringLiteral("ERR_CONNECTION_ABORTED"), -103},
        {QStringLiteral("ERR_CONNECTION_FAILED"), -104},
        {QStringLiteral("ERR_NAME_NOT_RESOLVED"), -105},
        {QStringLiteral("ERR_INTERNET_DISCONNECTED"), -106},
        {QStringLiteral("ERR_SSL_PROTOCOL_ERROR"), -107},
        {QStringLiteral("ERR_ADDRESS_INVALID"), -108},
        {QStringLiteral("ERR_ADDRESS_UNREACHABLE"), -109},
        {QStringLiteral("ERR_PROXY_CONNECTION_FAILED"), -130},
        {QStringLiteral("ERR_NAME_RESOLUTION_FAILED"), -137},
        {QStringLiteral("ERR_NETWORK_ACCESS_DENIED"), -138},
        {QStringLiteral("ERR_CONNECTION_TIMED_OUT"), -118},
        {QStringLiteral("ERR_CERT_COMMON_NAME_INVALID"), -200},
        {QStringLiteral("ERR_CERT_DATE_INVALID"), -201},
        {QStringLiteral("ERR_CERT_AUTHORITY_INVALID"), -202},
        {QStringLiteral("ERR_INVALID_URL"), -300},
        {QStringLiteral("ERR_DISALLOWED_URL_SCHEME"), -301},
        {QStringLiteral("ERR_UNKNOWN_URL_SCHEME"), -302},
        {QStringLiteral("ERR_TOO_MANY_REDIRECTS"), -310},
        {QStringLiteral("ERR_UNSAFE_PORT"), -312},
        {QStringLiteral("ERR_INVALID_RESPONSE"), -320},
        {QStringLiteral("ERR_EMPTY_RESPONSE"), -324},
        {QStringLiteral("ERR_INVALID_HTTP_RESPONSE"), -370},
    };
    // The fallback makes an unlisted name show as a general failure and not as -3, which
    // OnLoadError would drop without a page.
    return codes.value(name, -2);
}

} // namespace pagora
