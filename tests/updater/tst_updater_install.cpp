// Installing an update all or nothing: targets refused before anything
// changes (a folder where a file goes, a symbolic link on the way), a failed
// step put back, and a run killed at every point of its copies, links and
// renames, which never leaves a file missing and which the next start rolls
// back or finishes, also where the killed run was an earlier release.

#include "InstallJournal.h"
#include "Platform.h"
#include "UpdaterFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace updaterfixture;
using Tree = QMap<QString, QByteArray>;
Q_DECLARE_METATYPE(updater::Recovery)

namespace {


// Every entry below `dir`, links not followed: files by content, folders as
// "<dir>", links as "-> target".
Tree snapshot(const QString& dir, const QString& prefix = QString())
{
    Tree tree;
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString path = dir + '/' + entry;
        const QString key = prefix + '/' + entry;
        const QFileInfo info(path);
        if (info.isSymLink()) {
            tree.insert(key, "-> " + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            tree.insert(key, "<dir>");
            tree.insert(snapshot(path, key));
        } else {
            tree.insert(key, readAll(path));
        }
    }
    return tree;
}

// The files of a snapshot: a rollback may leave a folder it made for a new
// file, empty.
Tree filesOf(Tree tree)
{
    for (auto it = tree.begin(); it != tree.end();)
        it = it.value() == "<dir>" ? tree.erase(it) : std::next(it);
    return tree;
}

const QString kClient = QLatin1Char('/') + platform::programFileName(QStringLiteral("Kobalu"));

} // namespace

class tst_UpdaterInstall : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void installsAndLeavesNothingBehind();
    void refusedTargetsTouchNothing_data();
    void refusedTargetsTouchNothing();
    void failedStepPutsEverythingBack();
    void killedPreparationIsRolledBack_data();
    void killedPreparationIsRolledBack();
    void killedCommitLeavesEveryFileWhole_data();
    void killedCommitLeavesEveryFileWhole();
    void killedEarlierReleaseIsRecovered_data();
    void killedEarlierReleaseIsRecovered();
    void oldFilesKeptByCopyWithoutHardLinks();
    void cutJournalWriteLeavesNothing_data();
    void cutJournalWriteLeavesNothing();

private:
    updater::InstallPlan plan() const;
    Tree expectedNew() const;
    // Every file of the installation is as it was or as the update makes it:
    // none missing, none cut short, the client's program still a program.
    void verifyEveryFileWhole(const QString& when) const;
    // Recovers what a killed run left, expecting it finished (every file new)
    // or rolled back (every file old). For a rollback, finishing is made to
    // fail at its last step, the manifest: the config folder is moved outside
    // and linked back meanwhile, a link on the way no target may go through.
    void recoverAndVerify(updater::Recovery expected);

    QTemporaryDir* m_root = nullptr;
    QString m_app;
    QString m_source;
    QString m_outside;
    Tree m_old;
};

void tst_UpdaterInstall::init()
{
    m_root = new QTemporaryDir;
    m_app = m_root->filePath("app");
    m_source = m_root->filePath("staging");
    m_outside = m_root->filePath("outside");
    QDir().mkpath(m_outside);
    // Installed: a.dll, the client, old.dll (dropped by the update), the manifest.
    QVERIFY(writeFile(m_app + "/a.dll", "old a"));
    QVERIFY(writeFile(m_app + kClient, "#!/bin/sh\necho old\n"));
    QVERIFY(QFile::setPermissions(m_app + kClient, QFile::permissions(m_app + kClient) | QFile::ExeOwner));
    QVERIFY(writeFile(m_app + "/old.dll", "dropped"));
    QVERIFY(writeFile(m_app + "/config/updateCfg.json", "old manifest"));
    QVERIFY(writeFile(m_app + "/config.ini", "[Common]"));
    // Downloaded: a.dll and the client changed, b.dll and sub/c.dll new, the new manifest.
    QVERIFY(writeFile(m_source + "/a.dll", "new a"));
    QVERIFY(writeFile(m_source + kClient, "#!/bin/sh\necho new\n"));
    QVERIFY(writeFile(m_source + "/b.dll", pattern(7000, 2)));
    QVERIFY(writeFile(m_source + "/sub/c.dll", pattern(5000, 3)));
    QVERIFY(writeFile(m_source + "/config/updateCfg.json", "new manifest"));
    m_old = snapshot(m_app);
}

void tst_UpdaterInstall::cleanup()
{
    delete m_root;
    m_root = nullptr;
}

updater::InstallPlan tst_UpdaterInstall::plan() const
{
    return {m_app, m_source, {"/a.dll", kClient, "/b.dll", "/sub/c.dll"}, {"/old.dll"},
            m_source + "/config/updateCfg.json"};
}

Tree tst_UpdaterInstall::expectedNew() const
{
    Tree tree = m_old;
    tree.remove("/old.dll");
    tree.insert("/a.dll", "new a");
    tree.insert(kClient, "#!/bin/sh\necho new\n");
    tree.insert("/b.dll", pattern(7000, 2));
    tree.insert("/sub", "<dir>");
    tree.insert("/sub/c.dll", pattern(5000, 3));
    tree.insert("/config/updateCfg.json", "new manifest");
    return tree;
}

void tst_UpdaterInstall::verifyEveryFileWhole(const QString& when) const
{
    const Tree now = snapshot(m_app);
    const Tree after = expectedNew();
    QStringList names = m_old.keys() + after.keys();
    names.removeDuplicates();
    for (const QString& name : qAsConst(names)) {
        const bool whole = now.contains(name)
            ? (m_old.contains(name) && now.value(name) == m_old.value(name))
                || (after.contains(name) && now.value(name) == after.value(name))
            : !m_old.contains(name) || !after.contains(name);
        QVERIFY2(whole, qPrintable(when + ": " + name + (now.contains(name) ? " is neither old nor new" : " is missing")));
    }
    QVERIFY2(QFileInfo(m_app + kClient).isExecutable(), qPrintable(when));
}

void tst_UpdaterInstall::recoverAndVerify(updater::Recovery expected)
{
    const bool rollBack = expected == updater::Recovery::RolledBack;
    if (rollBack) {
        QVERIFY(QDir().rename(m_app + "/config", m_outside + "/config"));
        QVERIFY(QFile::link(m_outside + "/config", m_app + "/config"));
    }
    QCOMPARE(updater::recoverInstallation(m_app), expected);
    if (rollBack) {
        QVERIFY(QFile::remove(m_app + "/config"));
        QVERIFY(QDir().rename(m_outside + "/config", m_app + "/config"));
        QCOMPARE(filesOf(snapshot(m_app)), filesOf(m_old));
    } else {
        QCOMPARE(snapshot(m_app), expectedNew());
    }
    QVERIFY(QFileInfo(m_app + kClient).isExecutable());
    QCOMPARE(updater::recoverInstallation(m_app), updater::Recovery::Nothing);
}

void tst_UpdaterInstall::installsAndLeavesNothingBehind()
{
    updater::Installation installation(plan());
    QString error;
    QList<int> progress;
    QVERIFY2(installation.prepare(&error, [&](int file, int count) { progress << file << count; }), qPrintable(error));
    QCOMPARE(progress, (QList<int>{1, 4, 2, 4, 3, 4, 4, 4}));
    QVERIFY(QFile::exists(updater::journalPath(m_app)));
    QCOMPARE(snapshot(m_app).value("/a.dll"), QByteArray("old a")); // nothing replaced yet
    QVERIFY2(installation.commit(&error), qPrintable(error));
    QCOMPARE(snapshot(m_app), expectedNew());
    QCOMPARE(updater::recoverInstallation(m_app), updater::Recovery::Nothing);
}

void tst_UpdaterInstall::refusedTargetsTouchNothing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("error");
    QTest::newRow("a folder where a file goes") << "folder" << "install failed, a folder stands where /b.dll goes";
    QTest::newRow("a file where a folder goes") << "file" << "install failed, /sub/c.dll needs a folder where /sub is a file";
    QTest::newRow("a folder that is a link") << "link" << "install failed, /sub/c.dll would go through the symbolic link /sub";
    QTest::newRow("a dropped file behind a link") << "dropped" << "install failed, /lnk/old.dll would go through the symbolic link /lnk";
    QTest::newRow("the config folder is a link") << "config" << "install failed, /config/updateCfg.json would go through the symbolic link /config";
}

// Every target is checked before the first one changes: a run that would
// write or delete through a link, or hit a folder, fails with nothing touched.
void tst_UpdaterInstall::refusedTargetsTouchNothing()
{
    QFETCH(QString, setup);
    QFETCH(QString, error);
    updater::InstallPlan p = plan();
    if (setup == "folder") {
        QVERIFY(QDir().mkpath(m_app + "/b.dll/inside"));
    } else if (setup == "file") {
        QVERIFY(writeFile(m_app + "/sub", "a file"));
    } else if (setup == "link") {
        QVERIFY(QFile::link(m_outside, m_app + "/sub"));
    } else if (setup == "dropped") {
        QVERIFY(writeFile(m_outside + "/old.dll", "outside"));
        QVERIFY(QFile::link(m_outside, m_app + "/lnk"));
        p.remove = {"/lnk/old.dll"};
    } else {
        QVERIFY(QDir(m_app + "/config").rename("updateCfg.json", m_outside + "/updateCfg.json"));
        QVERIFY(QDir().rmdir(m_app + "/config"));
        QVERIFY(QFile::link(m_outside, m_app + "/config"));
    }
    const Tree app = snapshot(m_app);
    const Tree outside = snapshot(m_outside);

    updater::Installation installation(p);
    QString got;
    QVERIFY(!installation.prepare(&got));
    QCOMPARE(got, error);
    QCOMPARE(snapshot(m_app), app);
    QCOMPARE(snapshot(m_outside), outside);
}

// A step that fails halfway (here: a folder swapped for a link after the
// checks) puts back every file the steps before it replaced.
void tst_UpdaterInstall::failedStepPutsEverythingBack()
{
    updater::InstallPlan p = plan();
    p.install = {"/a.dll", "/z/c.dll"};
    QVERIFY(writeFile(m_source + "/z/c.dll", "c"));
    QVERIFY(QDir().mkpath(m_app + "/z"));
    m_old = snapshot(m_app);
    updater::Installation installation(p);
    QString error;
    QVERIFY2(installation.prepare(&error), qPrintable(error));
    QVERIFY(QDir().rmdir(m_app + "/z"));
    QVERIFY(QFile::link(m_outside, m_app + "/z"));
    QVERIFY(!installation.commit(&error));
    QCOMPARE(error, QStringLiteral("install failed, /z/c.dll would go through the symbolic link /z"));
    Tree expected = m_old;
    expected.insert("/z", "-> " + QFile::encodeName(m_outside));
    QCOMPARE(snapshot(m_app), expected);
    QCOMPARE(snapshot(m_outside), Tree());
}

void tst_UpdaterInstall::killedPreparationIsRolledBack_data()
{
    QTest::addColumn<int>("steps");
    // Five copies into the work folder, then the old a.dll, client and
    // manifest kept by a second name; the last stop is after the last of
    // those, before the journal says the commit may start.
    for (int steps = 0; steps <= 8; ++steps) {
        const QString row = steps <= 5 ? QStringLiteral("killed after %1 copies").arg(steps)
                                       : QStringLiteral("killed after the copies and %1 kept files").arg(steps - 5);
        QTest::newRow(qPrintable(row)) << steps;
    }
}

void tst_UpdaterInstall::killedPreparationIsRolledBack()
{
    QFETCH(int, steps);
    {
        updater::Installation installation(plan());
        QString error;
        QVERIFY(!installation.prepare(&error, {}, steps));
    }
    verifyEveryFileWhole(QStringLiteral("killed"));
    QCOMPARE(updater::recoverInstallation(m_app), updater::Recovery::RolledBack);
    QCOMPARE(snapshot(m_app), m_old);
    QVERIFY(QFileInfo(m_app + kClient).isExecutable());
    QCOMPARE(updater::recoverInstallation(m_app), updater::Recovery::Nothing);
}

// Rows for a kill after each of `count` renames, each finished and rolled back.
static void killedAfterRenamesData(int count)
{
    QTest::addColumn<int>("renames");
    QTest::addColumn<updater::Recovery>("recovery");
    for (int renames = 0; renames < count; ++renames) {
        QTest::newRow(qPrintable(QStringLiteral("killed after %1 renames, finished").arg(renames)))
            << renames << updater::Recovery::Finished;
        QTest::newRow(qPrintable(QStringLiteral("killed after %1 renames, rolled back").arg(renames)))
            << renames << updater::Recovery::RolledBack;
    }
}

void tst_UpdaterInstall::killedCommitLeavesEveryFileWhole_data()
{
    // a.dll, the client, b.dll, c.dll in; old.dll away; the manifest in.
    killedAfterRenamesData(6);
}

// Each file is replaced in one step, its old one kept aside by a second name:
// wherever a kill cuts the commit short, every file is wholly old or wholly
// new, and the client can start. The next start finishes the installation,
// or puts every old file back when finishing fails.
void tst_UpdaterInstall::killedCommitLeavesEveryFileWhole()
{
    QFETCH(int, renames);
    QFETCH(updater::Recovery, recovery);
    {
        updater::Installation installation(plan());
        QString error;
        QVERIFY2(installation.prepare(&error), qPrintable(error));
        verifyEveryFileWhole(QStringLiteral("prepared"));
        QVERIFY(!installation.commit(&error, renames));
        QVERIFY(QFile::exists(updater::journalPath(m_app)));
    }
    verifyEveryFileWhole(QStringLiteral("killed"));
    recoverAndVerify(recovery);
}

void tst_UpdaterInstall::killedEarlierReleaseIsRecovered_data()
{
    // The earlier release moved each old file into the work folder and then
    // the new one in: a.dll, the client and the manifest take two renames.
    killedAfterRenamesData(9);
}

// A user whose update the earlier release left half done: its journal (the
// same text) and its work folder, with old files moved away, not kept by a
// second name, are finished or rolled back all the same.
void tst_UpdaterInstall::killedEarlierReleaseIsRecovered()
{
    QFETCH(int, renames);
    QFETCH(updater::Recovery, recovery);
    const QString work = updater::workDir(m_app) + '/';
    const updater::InstallPlan p = plan();
    QVector<QString> names = p.install;
    names << p.remove << "/config/updateCfg.json";
    QJsonArray steps;
    for (int i = 0; i < names.size(); ++i) {
        const bool removal = p.remove.contains(names.at(i));
        const QString index = QString::number(i);
        steps.append(QJsonObject{{"name", names.at(i)}, {"new", removal ? QString() : "new/" + index},
                                 {"old", "old/" + index}, {"hadOld", QFile::exists(m_app + names.at(i))}});
        const QString source = i == names.size() - 1 ? p.manifest : m_source + names.at(i);
        if (!removal)
            QVERIFY(writeFile(work + "new/" + index, readAll(source)));
    }
    QVERIFY(QFile::setPermissions(work + "new/1", QFile::permissions(m_app + kClient)));
    QVERIFY(QDir().mkpath(work + "old"));
    QVERIFY(writeFile(updater::journalPath(m_app),
                      QJsonDocument(QJsonObject{{"state", "commit"}, {"steps", steps}}).toJson()));
    int done = 0;
    for (const QJsonValue& v : qAsConst(steps)) {
        const QJsonObject step = v.toObject();
        const QString target = m_app + step["name"].toString();
        if (done < renames && QFile::exists(target) && QDir().rename(target, work + step["old"].toString()))
            ++done;
        if (done < renames && !step["new"].toString().isEmpty() && QDir().mkpath(QFileInfo(target).path())
            && QDir().rename(work + step["new"].toString(), target))
            ++done;
    }
    QCOMPARE(done, renames);
    recoverAndVerify(recovery);
}

// Where the file system has no hard links, the old files are kept by a copy
// made aside and renamed in whole: the targets stay in place meanwhile, and a
// rollback puts back every old file with its rights.
void tst_UpdaterInstall::oldFilesKeptByCopyWithoutHardLinks()
{
    platform::refuseHardLinks(true);
    auto restore = qScopeGuard([] { platform::refuseHardLinks(false); });
    {
        updater::Installation installation(plan());
        QString error;
        QVERIFY2(installation.prepare(&error), qPrintable(error));
        verifyEveryFileWhole(QStringLiteral("prepared"));
        QVERIFY(!installation.commit(&error, 2));
    }
    verifyEveryFileWhole(QStringLiteral("killed"));
    QCOMPARE(readAll(m_app + kClient), QByteArray("#!/bin/sh\necho new\n"));
    recoverAndVerify(updater::Recovery::RolledBack);
}

void tst_UpdaterInstall::cutJournalWriteLeavesNothing_data()
{
    QTest::addColumn<bool>("prepared");
    QTest::addColumn<int>("copies"); // where the preparation was cut short; -1: not at all
    QTest::addColumn<updater::Recovery>("recovery");
    QTest::newRow("nothing else left") << false << -1 << updater::Recovery::RolledBack;
    QTest::newRow("cut while staging") << true << 1 << updater::Recovery::RolledBack;
    QTest::newRow("cut after staging") << true << -1 << updater::Recovery::Finished;
}

// A kill between writing the journal's new text and putting it in place
// leaves the save file's temporary copy; the next start's recovery takes it
// away with the rest of the run's work.
void tst_UpdaterInstall::cutJournalWriteLeavesNothing()
{
    QFETCH(bool, prepared);
    QFETCH(int, copies);
    QFETCH(updater::Recovery, recovery);
    if (prepared) {
        updater::Installation installation(plan());
        QString error;
        QCOMPARE(installation.prepare(&error, {}, copies), copies < 0);
    }
    QVERIFY(writeFile(updater::journalPath(m_app) + ".aB3dE9", "{\"state\": \"comm"));
    QVERIFY(updater::installationLeftOver(m_app));
    QCOMPARE(updater::recoverInstallation(m_app), recovery);
    QCOMPARE(snapshot(m_app), recovery == updater::Recovery::Finished ? expectedNew() : m_old);
    QVERIFY(!updater::installationLeftOver(m_app));
}

QTEST_MAIN(tst_UpdaterInstall)
#include "tst_updater_install.moc"
