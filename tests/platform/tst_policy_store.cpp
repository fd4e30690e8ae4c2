// The INI policy store: a round trip through the file, registry-like keys.

#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

namespace {

// Ends in a separator, so value names and sub keys can be told apart and sub keys can be appended
// directly. Comparisons with section names cut it off with chopped(1).
const QString kExplorer =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\");
// The sub key has the same name as a value that the cases store in kExplorer; the two must not get
// in each other's way.
const QString kRestrictRun = kExplorer + QStringLiteral("RestrictRun\\");

} // namespace

// The cases share one store and one file, whose path comes from KOBALU_POLICY_STORE. init()
// deletes that file before each case, so a case has to write whatever it wants to read.
class tst_PolicyStore : public QObject {
    Q_OBJECT

private:
    platform::PolicyStore& store() { return platform::PolicyStore::instance(); }
    QByteArray m_originalPath;

private slots:
    void initTestCase()
    {
        m_originalPath = qgetenv("KOBALU_POLICY_STORE");
        // Guards the user's own settings: without the variable the store falls back to the file in
        // the config folder, and init() would delete that one. When initTestCase() fails, Qt Test
        // runs none of the cases.
        QVERIFY(!m_originalPath.isEmpty());  // set by the test environment
    }

    // On the first run there is no file yet; remove() then returns false, which does no harm.
    void init() { QFile::remove(store().filePath()); }

    void theEnvironmentChoosesTheFile()
    {
        QCOMPARE(store().filePath(), QFile::decodeName(m_originalPath));
    }

    void withoutTheVariableTheFileIsInTheUsersConfigFolder()
    {
        qunsetenv("KOBALU_POLICY_STORE");
        const QString path = store().filePath();
        // The variable is put back before the comparison. If that failed first, the function would
        // return with it unset, and the next init() would remove the file in the config folder.
        // The lookup also shows that filePath() reads the environment at the time of the call.
        qputenv("KOBALU_POLICY_STORE", m_originalPath);
        QCOMPARE(path, QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Kobalu/policy.ini")));
    }

    void valuesMakeARoundTripThroughTheFile()
    {
        store().setValue(kExplorer, QStringLiteral("RestrictRun"), 1);
        store().setValue(kRestrictRun, QStringLiteral("kobalu.exe"), QStringLiteral("kobalu.exe"));
        QVERIFY(QFile::exists(store().filePath()));

        QVERIFY(store().contains(kExplorer, QStringLiteral("RestrictRun")));
        QCOMPARE(store().value(kExplorer, QStringLiteral("RestrictRun")).toInt(), 1);
        QCOMPARE(store().value(kRestrictRun, QStringLiteral("kobalu.exe")).toString(), QStringLiteral("kobalu.exe"));
        // For a missing value the given default comes back, and asking does not create the value,
        // as the next line checks.
        QCOMPARE(store().value(kExplorer, QStringLiteral("Missing"), 7).toInt(), 7);
        QVERIFY(!store().contains(kExplorer, QStringLiteral("Missing")));

        // Another reader of the file sees the same, one section per key.
        QSettings file(store().filePath(), QSettings::IniFormat);
        // The backslashes do not nest: each key path is one section at the top level, so two keys
        // make two groups.
        QCOMPARE(file.childGroups().size(), 2);
        QVERIFY(file.childGroups().contains(kExplorer.chopped(1)));
        // QSettings takes "/" as the divider between section and value name, while the backslashes
        // remain part of the section name.
        QCOMPARE(file.value(kRestrictRun.chopped(1) + QStringLiteral("/kobalu.exe")).toString(),
                 QStringLiteral("kobalu.exe"));
    }

    // Written with slashes and a closing separator, read with backslashes and none: both spellings
    // have to lead to the same section.
    void keySpellingsMeanTheSameKey()
    {
        store().setValue(QStringLiteral("HKEY_CURRENT_USER/Software/Kobalu/"), QStringLiteral("a"), QStringLiteral("x"));
        QCOMPARE(store().value(QStringLiteral("HKEY_CURRENT_USER\\Software\\Kobalu"), QStringLiteral("a")).toString(),
                 QStringLiteral("x"));
    }

    // Removes the value first and checks that the sub key's content is still there, then removes
    // that content through its own key.
    void aValueAndASubKeyOfTheSameNameAreSeparate()
    {
        store().setValue(kExplorer, QStringLiteral("RestrictRun"), 1);
        store().setValue(kRestrictRun, QStringLiteral("kobalu.exe"), QStringLiteral("kobalu.exe"));

        store().removeValue(kExplorer, QStringLiteral("RestrictRun"));
        QVERIFY(!store().contains(kExplorer, QStringLiteral("RestrictRun")));
        QVERIFY(store().contains(kRestrictRun, QStringLiteral("kobalu.exe")));

        store().removeValue(kRestrictRun, QStringLiteral("kobalu.exe"));
        QVERIFY(!store().contains(kRestrictRun, QStringLiteral("kobalu.exe")));
    }

    void removeKeyTakesItsSubKeysAlong()
    {
        store().setValue(kExplorer, QStringLiteral("NoRun"), 1);
        store().setValue(kRestrictRun, QStringLiteral("kobalu.exe"), QStringLiteral("kobalu.exe"));
        store().setValue(kRestrictRun + QStringLiteral("Deeper"), QStringLiteral("x"), 2);
        // Begins with the same letters as the removed key but is its sibling. Removal must stop at
        // a separator; a plain prefix match would take this key along.
        store().setValue(kExplorer + QStringLiteral("RestrictRunOther"), QStringLiteral("y"), 3);

        store().removeKey(kRestrictRun);
        QVERIFY(!store().contains(kRestrictRun, QStringLiteral("kobalu.exe")));
        QVERIFY(!store().contains(kRestrictRun + QStringLiteral("Deeper"), QStringLiteral("x")));
        QVERIFY(store().contains(kExplorer, QStringLiteral("NoRun")));
        QVERIFY(store().contains(kExplorer + QStringLiteral("RestrictRunOther"), QStringLiteral("y")));
    }

    // The count is kept in the policy file itself. init() has just deleted the file, so the first
    // read falls back to 0, and two broadcasts bring it to 2.
    void broadcastsAreCounted()
    {
        QSettings before(store().filePath(), QSettings::IniFormat);
        QCOMPARE(before.value(QStringLiteral("Broadcast/count"), 0).toInt(), 0);
        store().broadcastSettingChange();
        store().broadcastSettingChange();
        QSettings after(store().filePath(), QSettings::IniFormat);
        QCOMPARE(after.value(QStringLiteral("Broadcast/count")).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_PolicyStore)
#include "tst_policy_store.moc"
