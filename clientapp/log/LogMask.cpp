#include "LogMask.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// The account name may be a phone number (the login asks for "用户名或手机号"),
// so every user name counts as one: "username", "user_name", "userName", and
// those names behind a prefix ("stu_userName", "teach_userName").
const char* const kMaskedKeys =
    "phone|userpwd|pwd|token|access_token|PHPSESSID|key|(?:[A-Za-z]+_)?(?:username|user_name|userName)";

const QRegularExpression& jsonMemberPattern()
{
    // "key" : "string with \" escapes" | bare number
    static const QRegularExpression re(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|-?[0-9][0-9.eE+\\-]*)")
            .arg(QLatin1String(kMaskedKeys)));
    return re;
}

const QRegularExpression& pairPattern()
{
    // The key must start the text or follow a pair separator, so "monkey=" or
    // "ask_key=" keep their values. The value ends at the next pair, a fragment,
    // a blank or a cookie separator; error texts carry a URL followed by prose.
    static const QRegularExpression re(
        QStringLiteral("((?:^|[?&;\\s])(?:%1)=)[^&#;\\s]*").arg(QLatin1String(kMaskedKeys)));
    return re;
}

} // namespace

QString maskForLog(const QString& text)
{
    QString out = text;
    out.replace(jsonMemberPattern(), QStringLiteral("\\1***"));
    out.replace(pairPattern(), QStringLiteral("\\1***"));
    return out;
}

QString maskEncodedFormForLog(const QByteArray& body)
{
    // Pairs are masked before decoding, so an encoded "&" inside a value cannot
    // cut the masking short; the decoded JSON is masked afterwards.
    QByteArray raw = maskForLog(QString::fromUtf8(body)).toUtf8();
    raw.replace('+', ' ');
    return maskForLog(QUrl::fromPercentEncoding(raw));
}

QString maskStreamAddressForLog(const QString& address)
{
    const int scheme = address.indexOf(QLatin1String("://"));
    const int hostEnd = address.indexOf(QLatin1Char('/'), scheme < 0 ? 0 : scheme + 3);
    if (hostEnd < 0) {
        const int query = address.indexOf(QLatin1Char('?'));
        return query < 0 ? address : address.left(query + 1) + QStringLiteral("***");
    }
    const int query = address.indexOf(QLatin1Char('?'), hostEnd);
    const QString path = query < 0 ? address : address.left(query);
    // The application is the first path segment; everything below it is the stream.
    const int appEnd = path.indexOf(QLatin1Char('/'), hostEnd + 1);
    const int keep = appEnd < 0 ? path.size() : appEnd + 1;
    return keep >= address.size() ? address : address.left(keep) + QStringLiteral("***");
}
