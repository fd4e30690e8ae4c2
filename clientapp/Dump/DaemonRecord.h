#pragma once
// The watchdog record and its hand-over, shared by the writer (Daemon, in the
// client) and the reader (the watchdog Wardel). Header-only so that Wardel
// needs nothing of the client but this file.
//
// The record lives in the shared-memory segment
// "KobaluDaemonObject": QDataStream in the Qt 5.9 format, big-endian, the code
// as a QString ("1" normal end, "2" crash) and then the paths as a QStringList.
// The exit record is the 10 bytes 00 00 00 02 00 31 00 00 00 00.
//
// Hand-over. A System V segment is removed when the last process detaches,
// so a record published just before a normal exit would vanish with the
// client unless the watchdog had it attached in time. Hence:
// 1. The writer creates the record segment, fills it under its lock, and only
//    then creates the acknowledgement segment "KobaluDaemonAck" (4 bytes,
//    kRecordUnread). It keeps both attached until the next record or the end
//    of the process.
// 2. The reader polls for the acknowledgement segment. When it is there and
//    holds kRecordUnread, the record is complete: the reader reads it under
//    the record's lock, logs it, then writes kRecordRead under the
//    acknowledgement's lock and detaches both.
// 3. At a normal exit the writer waits, bounded, for kRecordRead while a
//    watchdog runs. After a crash nothing waits: a killed process detaches
//    without removing its segments, so they stay until the reader has read
//    them; its detach then removes them.
// The record's bytes are the Part's, unchanged; the acknowledgement is extra.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <QtGlobal>

namespace daemonrecord {

inline const char* segmentKey() { return "KobaluDaemonObject"; }
inline const char* acknowledgementKey() { return "KobaluDaemonAck"; }

constexpr quint32 kRecordUnread = 0;
constexpr quint32 kRecordRead = 1;
constexpr int kAcknowledgementSize = sizeof(quint32);

struct Record {
    QString code;
    QStringList paths;
};

inline QByteArray serialize(const Record& record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_9);
    out << record.code << record.paths;
    return bytes;
}

// False when the bytes hold no whole record. Bytes after the record (the rest
// of a page-sized mapping) are ignored.
inline bool deserialize(const QByteArray& bytes, Record& record)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_9);
    Record read;
    in >> read.code >> read.paths;
    if (in.status() != QDataStream::Ok || read.code.isEmpty())
        return false;
    record = read;
    return true;
}

// The acknowledgement's state as stored: one big-endian 32-bit number.
inline quint32 readState(const void* data)
{
    return qFromBigEndian<quint32>(data);
}

inline void writeState(void* data, quint32 state)
{
    qToBigEndian<quint32>(state, data);
}

} // namespace daemonrecord
