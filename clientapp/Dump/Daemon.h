#pragma once
// The channel to the watchdog Wardel: a record of a code and a
// list of paths in the shared-memory segment "KobaluDaemonObject", written
// when the client ends normally ("1") or has crashed ("2"). The record format
// and its hand-over to the watchdog are described in "Dump/DaemonRecord.h".

#include <QObject>
#include <QSharedMemory>
#include <QString>
#include <QStringList>

class Daemon : public QObject {
    Q_OBJECT

public:
    // The process-wide channel, built on first use.
    static Daemon& instance();

    // Code "1" with no paths; then waits (at most exitAcknowledgementMs) until
    // a running watchdog has read it, so the record outlives the client's exit.
    void sendExit();
    // Code "2" with the paths; no waiting: the segments outlive a crash.
    void sendCrash(const QStringList& paths);
    // Writes one record, replacing the previous one. False (and a note on the
    // Qt debug output) when the segment could not be created.
    bool publish(const QString& code, const QStringList& paths);
    // True once the watchdog has acknowledged the current record; false when
    // nothing was published or the time ran out.
    bool waitForAcknowledgement(int timeoutMs);

    static constexpr int exitAcknowledgementMs = 2000;

private:
    Daemon();
    bool createSegment(QSharedMemory& segment, int size);

    QSharedMemory m_record;
    QSharedMemory m_acknowledgement;
};
