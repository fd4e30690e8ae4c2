#include "OutsideAddress.h"

namespace outsideaddress {

namespace {

// Long enough for every scheme known below; a longer one is none of them.
constexpr int kLongestScheme = 5;

} // namespace

Scheme schemeOf(const QString& address)
{
    static const struct {
        const char* name;
        Scheme scheme;
    } known[] = {
        {"http", Scheme::Http},
        {"https", Scheme::Https},
        {"rtmp", Scheme::Rtmp},
        {"rtmps", Scheme::Rtmps},
    };
    const int end = address.indexOf(QLatin1String("://"));
    if (end <= 0 || end > kLongestScheme)
        return Scheme::Refused;
    // Schemes are ASCII: letters elsewhere in Unicode that fold to an ASCII
    // letter (a long s, a Kelvin sign) are no part of one.
    QByteArray name;
    for (const QChar c : address.leftRef(end)) {
        if (c.unicode() >= 0x80)
            return Scheme::Refused;
        name += static_cast<char>(c.unicode());
    }
    name = name.toLower();
    for (const auto& entry : known) {
        if (name == entry.name)
            return entry.scheme;
    }
    return Scheme::Refused;
}

bool isWebAddress(const QString& address)
{
    const Scheme scheme = schemeOf(address);
    return scheme == Scheme::Http || scheme == Scheme::Https;
}

bool isStreamAddress(const QString& address)
{
    return schemeOf(address) != Scheme::Refused;
}

} // namespace outsideaddress
