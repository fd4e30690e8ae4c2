/*
 * Checks the settings code against a throw-away program folder: a fresh temporary folder is set as
 * the app dir before each test and withdrawn afterwards, so config.ini starts out absent. The
 * service tests run one data row per getter, and the row's name doubles as the ini key under
 * Service/. The run-restriction test works on the policy store instead, with a recorder in front
 * of the real store, so that both the stored values and the order of writes and broadcasts can be
 * checked.
 */
#include "Utils/ServiceConfig.h"
#include "Utils/Session.h"
#include "Utils/Utils.h"

#include "Platform.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Forwards to the real store and notes the order of what the lock does.
class RecordingPolicyStore : public platform::PolicyStore {
public:
    // Keeps a reference only, so the real store has to outlive the recorder.
    explicit RecordingPolicyStore(platform::PolicyStore& real) : m_real(real) {}
    // Writes, removals and broadcasts are noted here; the two read methods pass through without an
    // entry, so a look-up cannot disturb the counts or the last entry.
    QStringList calls;
    void setValue(const QString& key, const QString& name, const QVariant& value) override
    {
        calls << "set " + name;
        m_real.setValue(key, name, value);
    }
    QVariant value(const QString& key, const QString& name, const QVariant& fallback) override
    {
        return m_real.value(key, name, fallback);
    }
    bool contains(const QString& key, const QString& name) override { return m_real.contains(key, name); }
    void removeValue(const QString& key, const QString& name) override
    {
        calls << "remove " + name;
        m_real.removeValue(key, name);
    }
    void removeKey(const QString& key) override
    {
        calls << "removeKey";
        m_real.removeKey(key);
    }
    // Noted but not forwarded, so the test's changes are not announced through the real store.
    void broadcastSettingChange() override { calls << "broadcast"; }
    QString filePath() const override { return m_real.filePath(); }

private:
    platform::PolicyStore& m_real;
};

} // namespace

class tst_Settings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sessionValuesStartEmpty();
    void onceDetectCreatesMissingConfig();
    void onceDetectKeepsOtherGroups();
    void serviceDefaults_data();
    void serviceDefaults();
    void serviceOverrides_data();
    void serviceOverrides();
    void restrictRunRoundTrip();

private:
    QTemporaryDir* m_app = nullptr;
};

void tst_Settings::init()
{
    // QtTest calls init before every test function and every data row, so no row sees the
    // config.ini of the row before.
    m_app = new QTemporaryDir;
    QVERIFY(m_app->isValid());
    Utils::setAppDirOverride(m_app->path());
}

void tst_Settings::cleanup()
{
    // The override goes first, so that it never names a folder that is already deleted.
    Utils::setAppDirOverride({});
    delete m_app;
}

void tst_Settings::sessionValuesStartEmpty()
{
    // These are globals of the whole process, so the check only holds while nothing has assigned
    // them; the slot is declared first because QtTest runs slots in order of declaration.
    for (const QString* v : {&currentUserName, &currentUserPwdHash, &currentSessionId, &currentUserId, &currentVipFlag,
                             &currentPhone, &currentNickName, &currentAvatarUrl, &selectedCameraName, &selectedMicName,
                             &selectedSpeakerName})
        QVERIFY(v->isEmpty());
    QVERIFY(explorerPolicyKey.startsWith("HKEY_CURRENT_USER\\Software\\"));
    // The closing backslash matters: the restriction test appends "RestrictRun\\" to this key
    // directly.
    QVERIFY(explorerPolicyKey.endsWith("\\Policies\\Explorer\\"));
}

void tst_Settings::onceDetectCreatesMissingConfig()
{
    const QString path = m_app->filePath("config.ini");
    QVERIFY(!QFile::exists(path));
    Utils::setOnceDetect();
    QVERIFY(QFile::exists(path));
    QSettings ini(path, QSettings::IniFormat);
    // Comparing the whole group list shows that the new file holds nothing besides Running.
    QCOMPARE(ini.childGroups(), QStringList{"Running"});
    QCOMPARE(ini.value("Running/onceDetect").toString(), QStringLiteral("1"));
}

void tst_Settings::onceDetectKeepsOtherGroups()
{
    const QString path = m_app->filePath("config.ini");
    {
        // The inner block ends this object's life, which writes the two values to disk before
        // setOnceDetect touches the same file.
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue("Common/timestamp", "1700000000");
        ini.setValue("Update/selectUpdate", true);
    }
    Utils::setOnceDetect();
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.value("Running/onceDetect").toString(), QStringLiteral("1"));
    QCOMPARE(ini.value("Common/timestamp").toString(), QStringLiteral("1700000000"));
    QCOMPARE(ini.value("Update/selectUpdate").toBool(), true);
}

using Getter = QString (*)();
// Makes the function pointer usable as a column type in addColumn and QFETCH.
Q_DECLARE_METATYPE(Getter)

void tst_Settings::serviceDefaults_data()
{
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QString>("value");
    // The row name is also the key that serviceDefaults writes, here Service/MainWebHost, so
    // renaming a row changes what is tested.
    QTest::newRow("MainWebHost") << Getter(&ServiceConfig::mainWebHost) << "http://127.0.0.1:8080";
    QTest::newRow("QuestionHost") << Getter(&ServiceConfig::questionHost) << "http://127.0.0.1:8080";
    QTest::newRow("MobileHost") << Getter(&ServiceConfig::mobileHost) << "http://127.0.0.1:8080";
    QTest::newRow("LoginRedirectHost") << Getter(&ServiceConfig::loginRedirectHost) << "http://127.0.0.1:8080";
    QTest::newRow("DateTokenWord") << Getter(&ServiceConfig::dateTokenWord) << "kobalu";
    QTest::newRow("AddressLookupUrl") << Getter(&ServiceConfig::addressLookupUrl) << "http://127.0.0.1:8080/ip/lookup";
    QTest::newRow("WebChatUrl") << Getter(&ServiceConfig::webChatUrl) << "http://127.0.0.1:8080/webchat/";
    QTest::newRow("ServicePhone") << Getter(&ServiceConfig::servicePhone) << "400-800-5566";
    QTest::newRow("ServiceHours") << Getter(&ServiceConfig::serviceHours) << "周一至周日 8:00-22:00";
}

void tst_Settings::serviceDefaults()
{
    QFETCH(Getter, getter);
    QFETCH(QString, value);
    QCOMPARE(getter(), value);  // no config.ini at all
    {
        QSettings ini(m_app->filePath("config.ini"), QSettings::IniFormat);
        // Three blanks count as not set: with Service/ServicePhone holding "   ", the getter still
        // has to answer 400-800-5566.
        ini.setValue(QStringLiteral("Service/") + QTest::currentDataTag(), "   ");
        ini.setValue("Common/timestamp", "1");
    }
    QCOMPARE(getter(), value);  // blank or other groups only
}

void tst_Settings::serviceOverrides_data()
{
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("value");
    QTest::newRow("MainWebHost") << Getter(&ServiceConfig::mainWebHost) << "http://www.example.test"
                                 << "http://www.example.test";
    QTest::newRow("QuestionHost") << Getter(&ServiceConfig::questionHost) << "http://qa.example.test:81/"
                                  << "http://qa.example.test:81";
    QTest::newRow("MobileHost") << Getter(&ServiceConfig::mobileHost) << "https://m.example.test//"
                                << "https://m.example.test";
    QTest::newRow("LoginRedirectHost") << Getter(&ServiceConfig::loginRedirectHost) << "http://go.example.test"
                                       << "http://go.example.test";
    QTest::newRow("DateTokenWord") << Getter(&ServiceConfig::dateTokenWord) << "secretword" << "secretword";
    QTest::newRow("AddressLookupUrl") << Getter(&ServiceConfig::addressLookupUrl) << "http://ip.example.test/?q=1"
                                      << "http://ip.example.test/?q=1";
    // A full address is not trimmed like a host, so the closing slash stays.
    QTest::newRow("WebChatUrl") << Getter(&ServiceConfig::webChatUrl) << "http://chat.example.test/"
                                << "http://chat.example.test/";
    QTest::newRow("ServicePhone") << Getter(&ServiceConfig::servicePhone) << "400-123-4567" << "400-123-4567";
    QTest::newRow("ServiceHours") << Getter(&ServiceConfig::serviceHours) << "每天 9:00-21:00" << "每天 9:00-21:00";
}

void tst_Settings::serviceOverrides()
{
    QFETCH(Getter, getter);
    QFETCH(QString, configured);
    QFETCH(QString, value);
    {
        QSettings ini(m_app->filePath("config.ini"), QSettings::IniFormat);
        // Written in a block of its own, so the value is in the file before the getter reads it.
        ini.setValue(QStringLiteral("Service/") + QTest::currentDataTag(), configured);
    }
    QCOMPARE(getter(), value);
    QCOMPARE(ServiceConfig::configFilePath(), m_app->filePath("config.ini"));
}

void tst_Settings::restrictRunRoundTrip()
{
    // Fetched before the recorder is installed; the checks below ask this object directly.
    platform::PolicyStore& real = platform::PolicyStore::instance();
    QVERIFY(real.filePath().startsWith(qEnvironmentVariable("HOME")));  // the test's private store
    RecordingPolicyStore store(real);
    platform::PolicyStore::setInstance(&store);

    const QString subKey = explorerPolicyKey + "RestrictRun\\";
    // The lower-case file name serves twice, as the value's name and as its data.
    const QString program = platform::programFileName("kobalu.exe").toLower();
    real.setValue(explorerPolicyKey, "NoDesktop", 1);  // a neighbour that must survive

    Utils::setRestrictRun();
    // RestrictRun exists in two forms: a value of 1 in the Explorer key as the switch, and a
    // subkey of the same name that lists the permitted programs.
    QCOMPARE(real.value(explorerPolicyKey, "RestrictRun").toInt(), 1);
    QCOMPARE(real.value(subKey, program).toString(), program);
    // The broadcast has to come after the writes, because whoever rereads the policy on hearing it
    // would otherwise find the old values. One is enough for the whole change.
    QCOMPARE(store.calls.last(), QStringLiteral("broadcast"));
    QCOMPARE(store.calls.count("broadcast"), 1);

    // Without this the broadcast of the first half would still be counted, giving 2 below instead
    // of 1.
    store.calls.clear();
    Utils::removeRestrictRun();
    // The recorder is a local object, so it is withdrawn before the checks, any of which returns
    // at once when it fails.
    platform::PolicyStore::setInstance(nullptr);
    QVERIFY(!real.contains(explorerPolicyKey, "RestrictRun"));
    QVERIFY(!real.contains(subKey, program));
    // Lifting the restriction must take away its own entries only, not the whole Explorer key.
    QCOMPARE(real.value(explorerPolicyKey, "NoDesktop").toInt(), 1);
    QCOMPARE(store.calls.last(), QStringLiteral("broadcast"));
    QCOMPARE(store.calls.count("broadcast"), 1);
    // Leaves the store without the neighbour that this test put there.
    real.removeValue(explorerPolicyKey, "NoDesktop");
}

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
