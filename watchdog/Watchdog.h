#pragma once
// The watchdog's work: it waits for the client's record in the shared memory
// "KobaluDaemonObject", writes what it read to its own log file and
// acknowledges it (the hand-over is described in "Dump/DaemonRecord.h"), and
// ends once the client is gone. A client that ends without its normal-end
// record (a crash, a kill) cannot put the display's gamma back itself: the
// watchdog does.

#include <QFile>
#include <QSharedMemory>
#include <QString>

namespace daemonrecord {
struct Record;
}

class Watchdog {
public:
    // Opens a new log file "<yyyy>_<MM>_<dd>_<hh>_<mm>_<ss>_wardel_<n>.log" in
    // logFolder (created when missing); the counter n goes up while the name is
    // taken. Lines are UTF-8 with LF.
    explicit Watchdog(const QString& logFolder);

    // Reads an unread record, logs its code and paths and acknowledges it.
    // True when a record was read.
    bool pollRecord();

    // Polls every pollMs until no process of the client's image name started
    // from clientFolder has been left for restartGraceMs (checked every
    // clientCheckMs), then polls once more for a record written just before
    // the end and removes the client's segments left over from a crash.
    // Another installation's client, of the same name, is not this one's.
    // Returns the exit code.
    int run(const QString& clientImage, const QString& clientFolder, int pollMs = 50, int clientCheckMs = 500,
            int restartGraceMs = 1500);

    void log(const QString& text);
    QString logFilePath() const { return m_log.fileName(); }

private:
    bool readRecord(daemonrecord::Record& record);
    void removeLeftOvers();
    void restoreDisplayGamma();

    QFile m_log;
    QString m_lastCode;
    // Kept for the whole run (their keys are set up once); attached only for a read.
    QSharedMemory m_record;
    QSharedMemory m_acknowledgement;
};
