// Installing an update all or nothing: targets refused before anything
// changes (a folder where a file goes, a symbolic link on the way), a failed
// step put back, and a run killed at every point of its copies and renames,
// which the next start rolls back or finishes.

#include "InstallJournal.h"
#include "UpdaterFixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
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
    void killedCopiesAreRolledBack_data();
    void killedCopiesAreRolledBack();
    void killedRenamesAreFinished_data();
    void killedRenamesAreFinished();
    void cutJournalWriteLeavesNothing_data();
    void cutJournalWriteLeavesNothing();

private:
    updater::InstallPlan plan() const;
    Tree expectedNew() const;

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
    // Installed: a.dll, old.dll (dropped by the update), the manifest.
    QVERIFY(writeFile(m_app + "/a.dll", "old a"));
    QVERIFY(writeFile(m_app + "/old.dll", "dropped"));
    QVERIFY(writeFile(m_app + "/config/updateCfg.json", "old manifest"));
    QVERIFY(writeFile(m_app + "/config.ini", "[Common]"));
    // Downloaded: a.dll changed, b.dll and sub/c.dll new, the new manifest.
    QVERIFY(writeFile(m_source + "/a.dll", "new a"));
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
    return {m_app, m_source, {"/a.dll", "/b.dll", "/sub/c.dll"}, {"/old.dll"}, m_source + "/config/updateCfg.json"};
}

Tree tst_UpdaterInstall::expectedNew() const
{
    Tree tree = m_old;
    tree.remove("/old.dll");
    tree.insert("/a.dll", "new a");
    tree.insert("/b.dll", pattern(7000, 2));
    tree.insert("/sub", "<dir>");
    tree.insert("/sub/c.dll", pattern(5000, 3));
    tree.insert("/config/updateCfg.json", "new manifest");
    return tree;
}

void tst_UpdaterInstall::installsAndLeavesNothingBehind()
{
    updater::Installation installation(plan());
    QString error;
    QList<int> progress;
    QVERIFY2(installation.prepare(&error, [&](int file, int count) { progress << file << count; }), qPrintable(error));
    QCOMPARE(progress, (QList<int>{1, 3, 2, 3, 3, 3}));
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

void tst_UpdaterInstall::killedCopiesAreRolledBack_data()
{
    QTest::addColumn<int>("copies");
    for (int copies = 0; copies <= 3; ++copies)
        QTest::newRow(qPrintable(QStringLiteral("killed after %1 copies").arg(copies))) << copies;
}

void tst_UpdaterInstall::killedCopiesAreRolledBack()
{
    QFETCH(int, copies);
    {
        updater::Installation installation(plan());
        QString error;
        QVERIFY(!installation.prepare(&error, {}, copies));
    }
    QCOMPARE(updater::recoverInstallation(m_app), updater::Recovery::RolledBack);
    QCOMPARE(snapshot(m_app), m_old);
    QCOMPARE(updater::recoverInstallation(m_app), updater::Recovery::Nothing);
}

void tst_UpdaterInstall::killedRenamesAreFinished_data()
{
    QTest::addColumn<int>("renames");
    // a.dll: old away, new in; b.dll in; c.dll in; old.dll away; manifest: old away, new in.
    for (int renames = 0; renames < 7; ++renames)
        QTest::newRow(qPrintable(QStringLiteral("killed after %1 renames").arg(renames))) << renames;
}

// Once every new file is staged, the installation is finished at the next
// start, wherever a kill cut its renames short.
void tst_UpdaterInstall::killedRenamesAreFinished()
{
    QFETCH(int, renames);
    {
        updater::Installation installation(plan());
        QString error;
        QVERIFY2(installation.prepare(&error), qPrintable(error));
        QVERIFY(!installation.commit(&error, renames));
        QVERIFY(QFile::exists(updater::journalPath(m_app)));
    }
    QCOMPARE(updater::recoverInstallation(m_app), updater::Recovery::Finished);
    QCOMPARE(snapshot(m_app), expectedNew());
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
