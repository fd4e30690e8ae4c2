#pragma once
// Installs an update into the application folder all or nothing, and finishes
// one that a killed run left half done. Updater links this, and so does the
// client, which finishes such an installation at its next start.
//
// Every target is checked before anything changes: no symbolic link on the
// way, no folder where a file goes. The journal "config/updateJournal.json"
// beside the installed manifest records the installation; the new files are
// copied into the work folder "config/updateInstall" of the application
// folder, and every file to be replaced gets a second name there (a hard
// link, the work folder being on the target's file system; a copy where the
// file system has none). Only then are the targets replaced, each by one
// rename of its new file over it, so that at any instant, a kill or a power
// cut included, each file is wholly old or wholly new; a dropped file is
// moved into the work folder. A failed step puts the kept files back. The
// installed manifest is replaced last. The work folder and the journal go
// when the installation is complete or rolled back.

#include <QString>
#include <QVector>
#include <functional>

namespace updater {

struct InstallPlan {
    QString appDir;            // the application folder, without a trailing "/"
    QString sourceDir;         // where the downloaded files are, by the same names
    QVector<QString> install;  // "/sub/x.dll": files to put in place
    QVector<QString> remove;   // files the new manifest no longer lists
    QString manifest;          // the downloaded manifest; it replaces "/config/updateCfg.json"
};

class Installation {
public:
    explicit Installation(InstallPlan plan);

    // Checks every target, copies the new files into the work folder and
    // keeps there the files they replace. False with `error` when a check, a
    // copy or a keeping failed; the installation is then untouched.
    // `progress` hears of each file before its copy. `stopAfter` ends the run
    // after that many copies and kept files as if the program were killed
    // there (tests only; -1: never).
    bool prepare(QString* error, const std::function<void(int file, int count)>& progress = {}, int stopAfter = -1);
    // Replaces the targets. False with `error` when a step failed; what was
    // replaced is then put back. `stopAfter` ends the run after that many
    // renames as if the program were killed there (tests only; -1: never).
    bool commit(QString* error, int stopAfter = -1);

    // The bytes the new files take.
    qint64 bytesNeeded() const;
    // Relative paths of the files the commit writes or removes, manifest included.
    QVector<QString> targets() const;

private:
    InstallPlan m_plan;
};

enum class Recovery { Nothing, Finished, RolledBack, Failed };

// At the start of Updater or the client: an installation a killed run left is
// finished when its new files were all in place in the work folder, and rolled
// back otherwise, or when finishing fails. `error` tells why on Failed.
Recovery recoverInstallation(const QString& appDir, QString* error = nullptr);
// Whether a run left a journal, a journal's unfinished write or a work
// folder, that is, whether recoverInstallation has anything to do: a look at
// the config folder, for callers that would otherwise look through the
// running processes first.
bool installationLeftOver(const QString& appDir);
// The log line for a recovery; empty when there was nothing to recover.
QString recoveryText(Recovery result, const QString& error);

// Relative to the application folder: the journal and the work folder.
QString journalPath(const QString& appDir);
QString workDir(const QString& appDir);

// Refuses a target under appDir that a write, rename or delete would reach
// through a symbolic link, or where a folder (or a non-folder on the way)
// stands in the way. `name` is relative ("/sub/x.dll").
bool checkTarget(const QString& appDir, const QString& name, QString* error);

} // namespace updater
