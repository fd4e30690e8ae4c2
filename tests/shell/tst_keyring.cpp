// "记住密码" against the desktop's real secret service (scripts/test starts one
// on a private bus): remember, start again, log in with the stored
// credential, forget, start again. And the owner-only file that takes the
// credential when no service answers. A new login page stands for a new
// start: it loads the remembered login from the file and the store afresh.
#include "ClientTestEnv.h"
#include "DemoService.h"
#include "LoginFixture.h"
#include "StandinHttpServer.h"

#include "Login/LoginCfgInfo.h"
#include "Login/SecretStore.h"
#include "Login/UILogin.h"
#include "Utils/Session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace standin;
using namespace loginfixture;

class tst_Keyring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // First: once this process has reached a service, it keeps its connection.
    void fileWhenNoServiceAnswers();
    void rememberRestartForget();

private:
    // What the real store holds for this application folder; empty when nothing.
    QString storedCredential();

    StandinHttpServer m_http;
    std::unique_ptr<ClientTestEnv> m_env;
    QString m_credential;
};

void tst_Keyring::initTestCase()
{
    // The bus of the secret service that scripts/test starts, as this test's session bus.
    if (qEnvironmentVariableIsSet("KOBALU_SECRET_BUS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", qgetenv("KOBALU_SECRET_BUS"));
    QVERIFY(m_http.listen());
    installDemoService(m_http);
    SecretStore::setInstance(nullptr); // the real keychain
    m_credential = demoCredential("demo123");
}

void tst_Keyring::init()
{
    m_env = std::make_unique<ClientTestEnv>(m_http.baseUrl());
    m_http.clearRequests();
}

void tst_Keyring::cleanup()
{
    m_env.reset();
}

QString tst_Keyring::storedCredential()
{
    KeychainSecretStore store;
    QString result;
    bool answered = false;
    store.read(QStringLiteral("loginInfo:") + Utils::appDir(), this, [&](bool found, const QString& secret) {
        result = found ? secret : QString();
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, 5000))
        return QStringLiteral("<no answer>");
    return result;
}

void tst_Keyring::fileWhenNoServiceAnswers()
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_env->dir()) + "/no-bus");
    {
        auto page = newPage();
        QVERIFY(logInAsDemo(page.get(), "demo123", true));
    }
    // The store's refusal comes later; then the credential is in the file, for its owner only.
    QTRY_COMPARE_WITH_TIMEOUT(settingsValue("Login/passWord"), m_credential, 6000);
    QCOMPARE(QFile::permissions(LoginCfgInfo::filePath()) & 0x60FF, QFile::ReadOwner | QFile::WriteOwner);
    {
        auto page = newPage();
        QCOMPARE(page->form()->passWordEdit()->text(), UILoginModule::placeholderText());
        QVERIFY(logInAsDemo(page.get(), QString(), true));
        QCOMPARE(currentUserPwdHash, m_credential);
    }
    if (bus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

void tst_Keyring::rememberRestartForget()
{
    if (qEnvironmentVariableIsEmpty("KOBALU_SECRET_BUS"))
        QSKIP("no secret service (scripts/test starts one)");
    {
        auto page = newPage();
        QVERIFY(logInAsDemo(page.get(), "demo123", true));
    }
    QTRY_COMPARE_WITH_TIMEOUT(storedCredential(), m_credential, 5000);
    QCOMPARE(settingsValue("Login/passWord"), QStringLiteral("<missing>"));
    QCOMPARE(settingsValue("Login/rememberPwd"), QStringLiteral("true"));

    // Started again: the credential comes back from the service and logs in.
    m_http.clearRequests();
    {
        auto page = newPage();
        QTRY_COMPARE_WITH_TIMEOUT(page->form()->passWordEdit()->text(), UILoginModule::placeholderText(), 5000);
        QVERIFY(logInAsDemo(page.get(), QString(), false)); // and forgets it
        QVERIFY(m_http.requestsTo("/api/login.php").last().target.contains("&userpwd=" + m_credential.toUtf8()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(storedCredential(), QString(), 5000);
    QCOMPARE(settingsValue("Login/passWord"), QString());
    QCOMPARE(settingsValue("Login/rememberPwd"), QStringLiteral("false"));

    // Started again: nothing remembered.
    auto page = newPage();
    QVERIFY(page->form()->passWordEdit()->text().isEmpty());
    QVERIFY(!page->form()->rememberButton()->isChecked());
}

QTEST_MAIN(tst_Keyring)
#include "tst_keyring.moc"
