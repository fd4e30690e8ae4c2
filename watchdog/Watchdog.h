#pragma once
// The watchdog's work: it waits for the client's record in the shared memory
// "KobaluDaemonObject", writes what it read to its own log file and
// acknowledges it (the hand-over is described in "Dump/DaemonRecord.h"), and
// ends once the client is gone.

#include <QFile>
#include <QString>

class Watchdog {
public:
    // Opens a new log file "<yyyy>_<MM>_<dd>_<hh>_<mm>_<ss>_wardel_<n>.log" in
    // logFolder (created when missing); the counter n goes up while the name is
    // taken. Lines are UTF-8 with LF.
    explicit Watchdog(const QString& logFolder);

    // Reads an unread record, logs its code and paths and acknowledges it.
    // True when a record was read.
    bool pollRecord();

    // Polls every pollMs until no process of the client's image name is left
    // (checked every clientCheckMs), then polls once more for a record written
    // just before the end and removes the client's segments left over from a
    // crash. Returns the exit code.
    int run(const QString& clientImage, int pollMs = 10, int clientCheckMs = 200);

    void log(const QString& text);
    QString logFilePath() const { return m_log.fileName(); }

private:
    QFile m_log;
};
