#pragma once
// Log lines never show credentials. maskForLog returns a copy of a text about to
// be logged (URL, form body, reply body, echo frame, transport error text) in
// which the values of "phone", "userpwd", "pwd", "token", "access_token",
// "PHPSESSID", "key" and of every user name ("username", "user_name",
// "userName", also with a prefix such as "stu_") read "***": as JSON members
// ("phone":"138..." or a bare number) and as query or form pairs
// (phone=138...). The text actually sent or delivered is never changed.

#include <QString>

QString maskForLog(const QString& text);

// The form body of a remote log post carries its JSON percent-encoded in "data";
// this decodes the body first so the members inside are masked too.
QString maskEncodedFormForLog(const QByteArray& body);

// A stream address as it may be logged: the part after the application (the
// stream name, which carries the push key, and the query) reads "***".
// "rtmp://host:1935/live/room_7?sign=ab" gives "rtmp://host:1935/live/***".
QString maskStreamAddressForLog(const QString& address);
