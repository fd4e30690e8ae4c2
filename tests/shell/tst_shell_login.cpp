// The login page against the stand-in service: prompts, the credential sent,
// "记住密码" with the secret store and with the owner-only file, editing rules,
// and the credential kept out of the log.
#include "ClientTestEnv.h"
#include "DemoService.h"
#include "StandinHttpServer.h"

#include "Login/LoginCfgInfo.h"
#include "Login/SecretStore.h"
#include "Login/UILogin.h"
#include "Utils/Session.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace standin;

namespace {
class MemoryStore : public SecretStore {
public:
    bool write(const QString& key, const QString& secret) override
    {
        if (!available)
            return false;
        entries[key] = secret;
        return true;
    }
    bool read(const QString& key, QString& secret) override
    {
        if (!available || !entries.contains(key))
            return false;
        secret = entries[key];
        return true;
    }
    void remove(const QString& key) override { entries.remove(key); }
    bool available = true;
    QHash<QString, QString> entries;
};

// The demo account as a login saved with "remember password" on an earlier run.
void rememberDemoLogin()
{
    LoginCfgInfo::instance()->setUserName("demo");
    LoginCfgInfo::instance()->setPassWord(demoCredential("demo123"));
    LoginCfgInfo::instance()->setRememberPwd(true);
    LoginCfgInfo::instance()->save();
}
} // namespace

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class tst_ShellLogin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void emptyFieldsPrompt();
    void firstLoginWithoutRemember();
    void rememberedLogin_data();
    void rememberedLogin();
    void firstKeystrokeClearsStoredCredential();
    void changingNameClearsPassword();
    void caseOfPasswordIgnored();
    void nameSentEncoded();
    void failedLoginShowsReply();
    void links();

private:
    std::unique_ptr<UILogin> newPage();
    QString settingsValue(const QString& key) const;
    QString lastLoginTarget() const;

    StandinHttpServer m_http;
    std::unique_ptr<ClientTestEnv> m_env;
    MemoryStore m_store;
    UrlCatcher m_catcher;
};

void tst_ShellLogin::initTestCase()
{
    QVERIFY(m_http.listen());
    installDemoService(m_http);
    SecretStore::setInstance(&m_store);
    QDesktopServices::setUrlHandler("http", &m_catcher, "open");
}

void tst_ShellLogin::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler("http");
    SecretStore::setInstance(nullptr);
}

void tst_ShellLogin::init()
{
    m_env = std::make_unique<ClientTestEnv>(m_http.baseUrl());
    resetLogFiles();
    m_store.available = true;
    m_store.entries.clear();
    m_http.clearRequests();
    currentUserName.clear();
    currentUserPwdHash.clear();
}

void tst_ShellLogin::cleanup()
{
    m_env.reset();
}

std::unique_ptr<UILogin> tst_ShellLogin::newPage()
{
    auto page = std::make_unique<UILogin>();
    page->resize(1000, 700);
    page->show();
    return page;
}

QString tst_ShellLogin::settingsValue(const QString& key) const
{
    QSettings settings(LoginCfgInfo::filePath(), QSettings::IniFormat);
    return settings.contains(key) ? settings.value(key).toString() : QStringLiteral("<missing>");
}

QString tst_ShellLogin::lastLoginTarget() const
{
    const auto requests = m_http.requestsTo("/api/login.php");
    return requests.isEmpty() ? QString() : QString::fromUtf8(requests.last().target);
}

void tst_ShellLogin::emptyFieldsPrompt()
{
    auto page = newPage();
    UILoginModule* form = page->form();
    QVERIFY(form->promptLabel()->isHidden());
    form->loginButton()->click();
    QCOMPARE(form->promptLabel()->text(), QStringLiteral("请你输入账号后再登录"));
    QVERIFY(form->promptLabel()->isVisible());
    form->nameEdit()->setText("demo");
    form->loginButton()->click();
    QCOMPARE(form->promptLabel()->text(), QStringLiteral("请你输入密码后再登录"));
    QTest::qWait(200); // no login is sent within this time
    QCOMPARE(m_http.requestsTo("/api/login.php").size(), 0);
}

void tst_ShellLogin::firstLoginWithoutRemember()
{
    auto page = newPage();
    UILoginModule* form = page->form();
    QVERIFY(form->nameEdit()->text().isEmpty());
    QVERIFY(form->passWordEdit()->text().isEmpty());
    QVERIFY(!form->rememberButton()->isChecked());
    QSignalSpy success(page.get(), &UILogin::sigLoginSuccess);
    form->nameEdit()->setText("demo");
    form->passWordEdit()->setText("demo123");
    form->loginButton()->click();
    QVERIFY(success.wait(5000));
    QCOMPARE(currentUserName, QStringLiteral("demo"));
    QCOMPARE(currentUserPwdHash, demoCredential("demo123"));
    QCOMPARE(settingsValue("Login/userName"), QStringLiteral("demo"));
    QCOMPARE(settingsValue("Login/passWord"), QString());
    QCOMPARE(settingsValue("Login/rememberPwd"), QStringLiteral("false"));
    QVERIFY(m_store.entries.isEmpty());
    QCOMPARE(QFile::permissions(LoginCfgInfo::filePath()) & 0x60FF, QFile::ReadOwner | QFile::WriteOwner);
}

void tst_ShellLogin::rememberedLogin_data()
{
    QTest::addColumn<bool>("secretService");
    QTest::newRow("secret store") << true;
    QTest::newRow("no secret service: owner-only file") << false;
}

void tst_ShellLogin::rememberedLogin()
{
    QFETCH(bool, secretService);
    m_store.available = secretService;
    const QString credential = demoCredential("demo123");
    {
        auto page = newPage();
        UILoginModule* form = page->form();
        QSignalSpy success(page.get(), &UILogin::sigLoginSuccess);
        form->nameEdit()->setText("demo");
        form->passWordEdit()->setText("demo123");
        form->rememberButton()->click();
        QVERIFY(form->rememberButton()->isChecked());
        form->loginButton()->click();
        QVERIFY(success.wait(5000));
    }
    QCOMPARE(settingsValue("Login/rememberPwd"), QStringLiteral("true"));
    if (secretService) {
        QCOMPARE(settingsValue("Login/passWord"), QStringLiteral("<missing>"));
        QCOMPARE(m_store.entries.values(), QStringList{credential});
    } else {
        QCOMPARE(settingsValue("Login/passWord"), credential);
        QCOMPARE(QFile::permissions(LoginCfgInfo::filePath()) & 0x60FF, QFile::ReadOwner | QFile::WriteOwner);
    }

    // The next start shows the remembered login and sends the stored credential unchanged.
    m_http.clearRequests();
    auto page = newPage();
    UILoginModule* form = page->form();
    QCOMPARE(form->nameEdit()->text(), QStringLiteral("demo"));
    QCOMPARE(form->passWordEdit()->text(), QStringLiteral("00000000000"));
    QVERIFY(form->rememberButton()->isChecked());
    QSignalSpy success(page.get(), &UILogin::sigLoginSuccess);
    form->loginButton()->click();
    QVERIFY(success.wait(5000));
    QVERIFY(lastLoginTarget().contains("&userpwd=" + credential + "&type=json&actor=stu"));
    QCOMPARE(currentUserPwdHash, credential);

    // No log line carries the credential or the password.
    flushLogFiles();
    const QString log = ClientTestEnv::logText();
    QVERIFY(log.contains("login : begin"));
    QVERIFY(!log.contains(credential));
    QVERIFY(!log.contains("demo123"));
}

void tst_ShellLogin::firstKeystrokeClearsStoredCredential()
{
    rememberDemoLogin();
    auto page = newPage();
    UILoginModule* form = page->form();
    QVERIFY(form->storedCredential());
    form->passWordEdit()->setFocus();
    form->passWordEdit()->end(false);
    QTest::keyClick(form->passWordEdit(), Qt::Key_1);
    QVERIFY(form->passWordEdit()->text().isEmpty());
    QVERIFY(!form->storedCredential());
    QVERIFY(form->rememberButton()->isChecked());
    // What is typed now is the password, hashed afresh.
    QTest::keyClicks(form->passWordEdit(), "wrong");
    QCOMPARE(form->passWordEdit()->text(), QStringLiteral("wrong"));
    form->loginButton()->click();
    QVERIFY(m_http.waitForRequests("/api/login.php", 1));
    QVERIFY(lastLoginTarget().contains("&userpwd=" + demoCredential("wrong") + "&"));
}

void tst_ShellLogin::changingNameClearsPassword()
{
    rememberDemoLogin();
    auto page = newPage();
    UILoginModule* form = page->form();
    QTest::keyClick(form->nameEdit(), Qt::Key_X);
    QVERIFY(form->passWordEdit()->text().isEmpty());
    QVERIFY(!form->storedCredential());
    QVERIFY(!form->rememberButton()->isChecked());
}

void tst_ShellLogin::caseOfPasswordIgnored()
{
    auto page = newPage();
    UILoginModule* form = page->form();
    QSignalSpy success(page.get(), &UILogin::sigLoginSuccess);
    form->nameEdit()->setText("demo");
    form->passWordEdit()->setText("DeMo123");
    form->loginButton()->click();
    QVERIFY(success.wait(5000));
    QCOMPARE(currentUserPwdHash, demoCredential("demo123"));
}

void tst_ShellLogin::nameSentEncoded()
{
    auto page = newPage();
    UILoginModule* form = page->form();
    form->nameEdit()->setText("a b&type=x");
    form->passWordEdit()->setText("p");
    form->loginButton()->click();
    QVERIFY(m_http.waitForRequests("/api/login.php", 1));
    const HttpRequest request = m_http.requestsTo("/api/login.php").last();
    QCOMPARE(request.queryValue("username"), QStringLiteral("a b&type=x"));
    QCOMPARE(request.query().allQueryItemValues("type"), QStringList{"json"});
}

void tst_ShellLogin::failedLoginShowsReply()
{
    auto page = newPage();
    UILoginModule* form = page->form();
    form->nameEdit()->setText("demo");
    form->passWordEdit()->setText("nope");
    form->loginButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(form->promptLabel()->text(), QStringLiteral("密码错误"), 5000);
    QVERIFY(form->promptShown());
    QCOMPARE(settingsValue("Login/userName"), QStringLiteral("<missing>"));
    // The bar stays while the student edits.
    form->passWordEdit()->setText("again");
    QVERIFY(form->promptLabel()->isVisible());
    QCOMPARE(form->passWordEdit()->text(), QStringLiteral("again"));
}

void tst_ShellLogin::links()
{
    auto page = newPage();
    UILoginModule* form = page->form();
    m_catcher.urls.clear();
    QTest::mousePress(form->forgetLabel(), Qt::LeftButton);
    QTest::mousePress(form->registerLabel(), Qt::LeftButton);
    QCOMPARE(m_catcher.urls, (QList<QUrl>{QUrl(m_http.baseUrl() + "/login/retpwd/"), QUrl(m_http.baseUrl() + "/login/")}));
}

QTEST_MAIN(tst_ShellLogin)
#include "tst_shell_login.moc"
