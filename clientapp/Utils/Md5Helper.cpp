/*
 * Hashes text through one shared, stateless object; fixing UTF-8 keeps digests independent of the
 * locale.
 */
#include "Utils/Md5Helper.h"

#include <QCryptographicHash>

Md5Helper& Md5Helper::instance()
{
    static Md5Helper helper;
    return helper;
}

QString Md5Helper::md5Hex(const QString& text) const
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
