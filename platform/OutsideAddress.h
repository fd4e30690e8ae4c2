#pragma once
// The one rule for addresses that come from outside the programs: the
// service's replies, other members of a room, a command line. It lives here,
// below everything else, because the client, its live layer and the
// companion programs all judge such addresses and must judge them alike.
//
// An address is judged by its scheme, which URIs compare without regard to
// case ("RTMP://" is "rtmp://"). Only an address that begins with a known
// scheme and "://" counts: a file, a descriptor, data, a script, a port, an
// empty or relative address, or anything before the scheme (white space
// included) names nothing that is fetched, played or handed on.

#include <QString>

namespace outsideaddress {

enum class Scheme { Refused, Http, Https, Rtmp, Rtmps };

Scheme schemeOf(const QString& address);

// Pages, pictures and videos: http and https.
bool isWebAddress(const QString& address);
// Live streams: rtmp and rtmps, and http and https (HTTP-FLV, HLS).
bool isStreamAddress(const QString& address);

} // namespace outsideaddress
