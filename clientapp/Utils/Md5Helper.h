#pragma once

#include <QString>

// MD5 (RFC 1321) of a text's UTF-8 bytes as 32 lower-case hex digits.
class Md5Helper {
public:
    static Md5Helper& instance();
    QString md5Hex(const QString& text) const;

private:
    Md5Helper() = default;
};
