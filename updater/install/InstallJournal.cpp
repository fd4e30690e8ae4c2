#include "InstallJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <functional>

#include "Platform.h"

namespace updater {
namespace {

const QString kManifestName = QStringLiteral("/config/updateCfg.json");

// One rename step of the commit: a file put in place or one taken away.
struct Step {
    QString name;     // relative to the application folder
    QString newCopy;  // in the work folder; empty for a removal
    QString oldCopy;  // in the work folder
    bool hadOld = false;
};

// Something stands there, a link counting as itself.
bool lexists(const QString& path)
{
    const platform::EntryKind kind = platform::entryKind(path);
    return kind != platform::EntryKind::Missing && kind != platform::EntryKind::Unreadable;
}

bool renamePath(const QString& from, const QString& to, QString* error)
{
    QString reason;
    if (platform::moveEntry(from, to, &reason))
        return true;
    *error = QStringLiteral("cannot move %1 to %2: %3").arg(from, to, reason);
    return false;
}

// A second name in the work folder for a file about to be replaced, so that
// the file itself stays in place until its new one is renamed over it. Where
// the file system has no hard links the second name is a copy, made under
// another name and renamed in whole, so that it never holds part of a file.
bool keepOld(const QString& appDir, const Step& s, QString* error)
{
    const QString target = appDir + s.name;
    const QString kept = workDir(appDir) + QLatin1Char('/') + s.oldCopy;
    QString reason;
    if (platform::linkEntry(target, kept, &reason))
        return true;
    const QString part = kept + QStringLiteral(".part");
    QFile::remove(part);
    if (QFile::copy(target, part))
        return renamePath(part, kept, error);
    *error = QStringLiteral("cannot keep the old %1 by a link (%2) or a copy").arg(s.name, reason);
    return false;
}

// Programs keep being programs: a replaced file keeps the rights of the one it
// replaces, a new one is executable when it is a binary or a script.
QFile::Permissions permissionsFor(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target))
        return QFile::permissions(target);
    QFile file(source);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(4);
    const QFile::Permissions readable =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    if (head.startsWith("\x7f" "ELF") || head.startsWith("#!"))
        return readable | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    return readable;
}

// Removes a folder with everything below it; links are removed, never followed.
void removeTree(const QString& path)
{
    const platform::EntryKind kind = platform::entryKind(path);
    if (kind == platform::EntryKind::Folder) {
        const QStringList entries =
            QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries)
            removeTree(path + QLatin1Char('/') + entry);
        QDir().rmdir(path);
    } else if (kind != platform::EntryKind::Missing && kind != platform::EntryKind::Unreadable) {
        QFile::remove(path);
    }
}

bool writeJournal(const QString& appDir, const QString& state, const QVector<Step>& steps, QString* error)
{
    QJsonArray list;
    for (const Step& s : steps) {
        list.append(QJsonObject{{"name", s.name}, {"new", s.newCopy}, {"old", s.oldCopy}, {"hadOld", s.hadOld}});
    }
    QSaveFile file(journalPath(appDir));
    if (file.open(QIODevice::WriteOnly)
        && file.write(QJsonDocument(QJsonObject{{"state", state}, {"steps", list}}).toJson()) >= 0 && file.commit())
        return true;
    *error = QStringLiteral("cannot write %1: %2").arg(journalPath(appDir), file.errorString());
    return false;
}

bool readJournal(const QString& appDir, QString* state, QVector<Step>* steps)
{
    QFile file(journalPath(appDir));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    *state = root.value("state").toString();
    steps->clear();
    for (const QJsonValue& v : root.value("steps").toArray()) {
        const QJsonObject o = v.toObject();
        steps->append({o.value("name").toString(), o.value("new").toString(), o.value("old").toString(),
                       o.value("hadOld").toBool()});
    }
    return !state->isEmpty();
}

// What a journal write cut short leaves: the save file's temporary copy
// beside the journal, "updateJournal.json.XXXXXX".
QStringList journalLeftovers(const QString& appDir)
{
    const QFileInfo journal(journalPath(appDir));
    QStringList paths;
    const QStringList names = journal.dir().entryList({journal.fileName() + QStringLiteral(".*")},
                                                      QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        paths.append(journal.dir().filePath(name));
    return paths;
}

void dropWork(const QString& appDir)
{
    removeTree(workDir(appDir));
    QFile::remove(journalPath(appDir));
    for (const QString& leftover : journalLeftovers(appDir))
        QFile::remove(leftover);
}

// One change per target, each skipped when a run before this one made it
// already, so that a killed commit can simply be run again: the work folder
// tells how far a step went. Its new copy gone means the new file is in
// place; its kept copy there means the old file is safe, and a target can
// then be replaced by one rename, never being missing in between.
bool applyStep(const QString& appDir, const Step& s, int* changes, int stopAfter, QString* error)
{
    const QString target = appDir + s.name;
    const QString work = workDir(appDir) + QLatin1Char('/');
    const bool removal = s.newCopy.isEmpty();
    if (!removal && !lexists(work + s.newCopy))
        return true; // in place already
    if (!checkTarget(appDir, s.name, error))
        return false;
    auto change = [&](const std::function<bool()>& make) {
        if (stopAfter >= 0 && *changes >= stopAfter)
            return false;
        ++*changes;
        return make();
    };
    const bool kept = lexists(work + s.oldCopy);
    if (removal) // the file may go, into the work folder, whence a rollback brings it back
        return !lexists(target) || kept || change([&] { return renamePath(target, work + s.oldCopy, error); });
    // Kept by the preparation; here only for a journal of an earlier release,
    // which moved each old file away at this point instead.
    if (lexists(target) && !kept && !change([&] { return keepOld(appDir, s, error); }))
        return false;
    if (!QDir().mkpath(QFileInfo(target).path())) {
        *error = QStringLiteral("cannot create the folder of %1").arg(s.name);
        return false;
    }
    return change([&] { return renamePath(work + s.newCopy, target, error); });
}

// Puts back what the steps replaced, last first. A kept file whose target was
// not replaced yet is a second name of that very file: renaming it over the
// target changes nothing, and the work folder's removal drops the name.
bool rollBack(const QString& appDir, const QVector<Step>& steps, QString* error)
{
    const QString work = workDir(appDir) + QLatin1Char('/');
    bool ok = true;
    for (int i = steps.size() - 1; i >= 0; --i) {
        const Step& s = steps.at(i);
        const QString target = appDir + s.name;
        if (lexists(work + s.oldCopy)) {
            ok = renamePath(work + s.oldCopy, target, error) && ok;
        } else if (!s.newCopy.isEmpty() && !s.hadOld && !lexists(work + s.newCopy) && lexists(target)) {
            ok = QFile::remove(target) && ok; // new, and in place already
        }
    }
    return ok;
}

bool runSteps(const QString& appDir, const QVector<Step>& steps, int stopAfter, bool* stopped, QString* error)
{
    int changes = 0;
    for (const Step& s : steps) {
        if (!applyStep(appDir, s, &changes, stopAfter, error)) {
            *stopped = stopAfter >= 0 && changes >= stopAfter;
            return false;
        }
    }
    return true;
}

} // namespace

QString recoveryText(Recovery result, const QString& error)
{
    switch (result) {
    case Recovery::Nothing:
        break;
    case Recovery::Finished:
        return QStringLiteral("an interrupted update installation was finished");
    case Recovery::RolledBack:
        return QStringLiteral("an interrupted update installation was rolled back ") + error;
    case Recovery::Failed:
        return QStringLiteral("an interrupted update installation could not be finished: ") + error;
    }
    return QString();
}

QString journalPath(const QString& appDir) { return appDir + QStringLiteral("/config/updateJournal.json"); }

QString workDir(const QString& appDir) { return appDir + QStringLiteral("/config/updateInstall"); }

bool checkTarget(const QString& appDir, const QString& name, QString* error)
{
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = appDir;
    QString existing = appDir;
    for (int i = 0; i < parts.size(); ++i) {
        path += QLatin1Char('/') + parts.at(i);
        QString reason;
        const platform::EntryKind kind = platform::entryKind(path, &reason);
        if (kind == platform::EntryKind::Missing)
            break; // made when needed, below the last folder that exists
        if (kind == platform::EntryKind::Unreadable) {
            *error = QStringLiteral("install failed, cannot check %1: %2").arg(name, reason);
            return false;
        }
        const bool last = i == parts.size() - 1;
        const QString relative = path.mid(appDir.size());
        if (!last && kind == platform::EntryKind::SymbolicLink) {
            *error = QStringLiteral("install failed, %1 would go through the symbolic link %2").arg(name, relative);
            return false;
        }
        if (!last && kind != platform::EntryKind::Folder) {
            *error = QStringLiteral("install failed, %1 needs a folder where %2 is a file").arg(name, relative);
            return false;
        }
        if (last && kind == platform::EntryKind::Folder) {
            *error = QStringLiteral("install failed, a folder stands where %1 goes").arg(name);
            return false;
        }
        if (!last)
            existing = path;
    }
    QString reason;
    if (!platform::canWriteIn(existing, &reason)) {
        const QString where = existing == appDir ? QStringLiteral("the application folder") : existing.mid(appDir.size());
        *error = QStringLiteral("install failed, cannot write in %1: %2").arg(where, reason);
        return false;
    }
    return true;
}

Installation::Installation(InstallPlan plan)
    : m_plan(std::move(plan))
{
}

QVector<QString> Installation::targets() const
{
    QVector<QString> names = m_plan.install;
    for (const QString& name : m_plan.remove)
        if (!names.contains(name))
            names.append(name);
    names.append(kManifestName);
    return names;
}

qint64 Installation::bytesNeeded() const
{
    qint64 bytes = QFileInfo(m_plan.manifest).size();
    for (const QString& name : m_plan.install)
        bytes += QFileInfo(m_plan.sourceDir + name).size();
    return bytes;
}

bool Installation::prepare(QString* error, const std::function<void(int, int)>& progress, int stopAfter)
{
    const QString& app = m_plan.appDir;
    if (lexists(journalPath(app))) {
        *error = QStringLiteral("an earlier installation is unfinished");
        return false;
    }
    for (const QString& name : targets())
        if (!checkTarget(app, name, error))
            return false;
    if (!checkTarget(app, QStringLiteral("/config/updateInstall/new"), error))
        return false;

    removeTree(workDir(app)); // what a run killed before its journal left
    const QString work = workDir(app);
    if (!QDir().mkpath(work + "/new") || !QDir().mkpath(work + "/old")) {
        *error = QStringLiteral("cannot create %1").arg(work);
        dropWork(app);
        return false;
    }
    QVector<Step> steps;
    QVector<QString> sources;
    for (const QString& name : targets()) {
        const bool removal = !m_plan.install.contains(name) && name != kManifestName;
        const QString index = QString::number(steps.size());
        steps.append({name, removal ? QString() : "new/" + index, "old/" + index, lexists(app + name)});
        sources.append(removal ? QString() : name == kManifestName ? m_plan.manifest : m_plan.sourceDir + name);
    }
    if (!writeJournal(app, QStringLiteral("staging"), steps, error)) {
        dropWork(app);
        return false;
    }
    // Copies, then kept files: a test's kill may come after any of them.
    int done = 0;
    const auto killedHere = [&] { return stopAfter >= 0 && done >= stopAfter; };
    for (int i = 0; i < steps.size(); ++i) {
        if (sources.at(i).isEmpty())
            continue;
        if (progress && steps.at(i).name != kManifestName)
            progress(done + 1, m_plan.install.size());
        if (killedHere())
            return false;
        const QString copy = work + QLatin1Char('/') + steps.at(i).newCopy;
        if (!QFile::copy(sources.at(i), copy)) {
            *error = QStringLiteral("install failed, cannot copy %1").arg(steps.at(i).name);
            dropWork(app);
            return false;
        }
        QFile::setPermissions(copy, permissionsFor(sources.at(i), app + steps.at(i).name));
        ++done;
    }
    // Every file to be replaced is kept before the first one changes, so that
    // the commit replaces each by one rename. A removed file needs no keeping:
    // the commit moves it into the work folder in one step.
    for (const Step& s : qAsConst(steps)) {
        if (s.newCopy.isEmpty() || !lexists(app + s.name))
            continue;
        if (killedHere())
            return false;
        if (!keepOld(app, s, error)) {
            *error = QStringLiteral("install failed, ") + *error;
            dropWork(app);
            return false;
        }
        ++done;
    }
    if (killedHere())
        return false; // before the journal lets the commit start
    if (!writeJournal(app, QStringLiteral("commit"), steps, error)) {
        dropWork(app);
        return false;
    }
    return true;
}

bool Installation::commit(QString* error, int stopAfter)
{
    const QString& app = m_plan.appDir;
    QString state;
    QVector<Step> steps;
    if (!readJournal(app, &state, &steps) || state != QLatin1String("commit")) {
        *error = QStringLiteral("no prepared installation");
        return false;
    }
    bool stopped = false;
    if (runSteps(app, steps, stopAfter, &stopped, error)) {
        dropWork(app);
        return true;
    }
    if (stopped)
        return false; // as if killed here
    QString ignored;
    if (rollBack(app, steps, &ignored))
        dropWork(app);
    return false;
}

bool installationLeftOver(const QString& appDir)
{
    return lexists(journalPath(appDir)) || lexists(workDir(appDir)) || !journalLeftovers(appDir).isEmpty();
}

Recovery recoverInstallation(const QString& appDir, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    QString state;
    QVector<Step> steps;
    if (!readJournal(appDir, &state, &steps)) {
        if (!installationLeftOver(appDir))
            return Recovery::Nothing;
        dropWork(appDir); // nothing was replaced yet
        return Recovery::RolledBack;
    }
    if (state != QLatin1String("commit")) {
        dropWork(appDir);
        return Recovery::RolledBack;
    }
    bool stopped = false;
    if (runSteps(appDir, steps, -1, &stopped, error)) {
        dropWork(appDir);
        return Recovery::Finished;
    }
    if (!rollBack(appDir, steps, error))
        return Recovery::Failed; // the journal stays for the next start
    dropWork(appDir);
    return Recovery::RolledBack;
}

} // namespace updater
