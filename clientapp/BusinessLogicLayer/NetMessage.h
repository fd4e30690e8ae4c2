#pragma once
// One request of the service as its sender describes it. The type word is also
// the routing key: the reply, an error and a time-out come back tagged with it.

#include <QByteArray>
#include <QMetaType>
#include <QString>

struct NetMessage {
    QString type;    // lower_snake_case request name, e.g. "login"
    QString url;     // whole address, query included; query values percent-encoded
    QString method;  // "get" or "post"; anything else is never sent
    QByteArray body; // form text of a POST ("k=v&k2=v2", values percent-encoded)
};

Q_DECLARE_METATYPE(NetMessage)
