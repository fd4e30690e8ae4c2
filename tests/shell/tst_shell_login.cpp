// The login page against the stand-in service: prompts, the credential sent,
// "记住密码" with the secret store and with the owner-only file, editing rules,
// and the credential kept out of the log.
#include "ClientTestEnv.h"
#include "DemoService.h"
#include "LatencyProbe.h"
#include "LoginFixture.h"
#include "StandinHttpServer.h"

#include "Login/LoginCfgInfo.h"
#include "Login/SecretStore.h"
#include "Login/UILogin.h"
#include "Utils/Session.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace standin;
using namespace loginfixture;

namespace {
// A secret store in memory that answers at once, or after delayMs.
class MemoryStore : public SecretStore {
public:
    // Whether the store is available is looked up when the reply runs, not when the write is asked
    // for, so the flag as it stands at answer time decides. An unavailable store keeps nothing and
    // reports false.
    void write(const QString& key, const QString& secret, QObject* context, WriteDone done) override
    {
        // Key, secret and done are captured by value because a delayed reply runs after the
        // caller's references may have ended.
        answer(context, [this, key, secret, done] {
            if (available)
                entries[key] = secret;
            done(available);
        });
    }
    void read(const QString& key, QObject* context, ReadDone done) override
    {
        answer(context, [this, key, done] {
            // An unavailable store and an unknown key give the caller the same answer: not found,
            // with an empty string.
            const bool found = available && entries.contains(key);
            done(found, found ? entries[key] : QString());
        });
    }
    // Takes effect at once whatever available and delayMs say, and is not counted in pending.
    void remove(const QString& key) override { entries.remove(key); }
    bool available = true;
    int delayMs = 0;
    // Delayed answers alone are counted; cleanup() waits for this to reach 0 before it takes the
    // environment down.
    int pending = 0; // answers still to come
    QHash<QString, QString> entries;

private:
    // With no delay the reply runs inside the caller's own read or write, before that call
    // returns. With a delay it runs later from the event loop, so a test has to keep events going
    // to see it.
    void answer(QObject* context, std::function<void()> reply)
    {
        if (delayMs <= 0) {
            reply();
            return;
        }
        ++pending;
        // Qt drops the call if context is destroyed before the timer fires. The count would then
        // stay up and cleanup() would time out, so the context has to outlive the delay.
        QTimer::singleShot(delayMs, context, [this, reply] {
            --pending;
            reply();
        });
    }
};

// The demo account as a login saved with "remember password" on an earlier run.
void rememberDemoLogin()
{
    // Call this before newPage(), which loads the remembered login, and while delayMs is still 0,
    // so that the store has the credential by the time save() returns.
    LoginCfgInfo::instance()->setUserName("demo");
    LoginCfgInfo::instance()->setPassWord(demoCredential("demo123"));
    LoginCfgInfo::instance()->setRememberPwd(true);
    LoginCfgInfo::instance()->save();
}
} // namespace

// Stands in for the browser: QDesktopServices hands each http URL to the slot, which records it in
// the order of opening. It has to be a QObject because the handler is found by its slot name at
// run time.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// One HTTP server, one memory store and one URL catcher serve all cases, while the client
// environment is made anew for each case and each data row. Whatever a case changes in the shared
// objects must therefore be reset in init().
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
    void backgroundFromTheStyleSheet();
    void slowStoreAtStart_data();
    void slowStoreAtStart();
    void slowStoreAfterLogin_data();
    void slowStoreAfterLogin();

private:
    // Path and query of the latest login request, or an empty string if none was received.
    QString lastLoginTarget() const;

    StandinHttpServer m_http;
    std::unique_ptr<ClientTestEnv> m_env;
    // Registered by plain pointer with SecretStore, so it must stay alive until cleanupTestCase()
    // withdraws it.
    MemoryStore m_store;
    UrlCatcher m_catcher;
};

void tst_ShellLogin::initTestCase()
{
    // The server has to be listening before init() hands its base URL to the client environment.
    QVERIFY(m_http.listen());
    installDemoService(m_http);
    SecretStore::setInstance(&m_store);
    QDesktopServices::setUrlHandler("http", &m_catcher, "open");
}

void tst_ShellLogin::cleanupTestCase()
{
    // Handler and store are registered for the whole process, so both are withdrawn while the
    // members they point to still exist.
    QDesktopServices::unsetUrlHandler("http");
    SecretStore::setInstance(nullptr);
}

void tst_ShellLogin::init()
{
    m_env = std::make_unique<ClientTestEnv>(m_http.baseUrl());
    resetLogFiles();
    // A preceding data row may have left the store unavailable, slow or filled.
    m_store.available = true;
    m_store.delayMs = 0;
    m_store.entries.clear();
    m_http.clearRequests();
    // These globals outlive a page. A value left from an earlier case could make a later check of
    // the logged-in user pass without a login.
    currentUserName.clear();
    currentUserPwdHash.clear();
}

void tst_ShellLogin::cleanup()
{
    // A late answer of the store belongs to this case, not to the next.
    QTRY_COMPARE_WITH_TIMEOUT(m_store.pending, 0, 5000);
    // Comes after the wait because a late refusal by the store still writes the credential to the
    // settings file of this environment.
    m_env.reset();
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
    // isHidden() asks about the label itself, while the isVisible() checks below also need the
    // page to be on screen, which newPage() sees to.
    QVERIFY(form->promptLabel()->isHidden());
    form->loginButton()->click();
    QCOMPARE(form->promptLabel()->text(), QStringLiteral("请你输入账号后再登录"));
    QVERIFY(form->promptLabel()->isVisible());
    form->nameEdit()->setText("demo");
    form->loginButton()->click();
    QCOMPARE(form->promptLabel()->text(), QStringLiteral("请你输入密码后再登录"));
    // Waiting in the event loop gives a wrongly sent request the chance to arrive; checking
    // straight after the click would prove nothing.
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
    // The spy has to exist before the click, since it does not see signals emitted earlier.
    QSignalSpy success(page.get(), &UILogin::sigLoginSuccess);
    form->nameEdit()->setText("demo");
    form->passWordEdit()->setText("demo123");
    form->loginButton()->click();
    QVERIFY(success.wait(5000));
    QCOMPARE(currentUserName, QStringLiteral("demo"));
    QCOMPARE(currentUserPwdHash, demoCredential("demo123"));
    QCOMPARE(settingsValue("Login/userName"), QStringLiteral("demo"));
    // Without "记住密码" the key is present but empty, which settingsValue() tells apart from
    // "<missing>".
    QCOMPARE(settingsValue("Login/passWord"), QString());
    QCOMPARE(settingsValue("Login/rememberPwd"), QStringLiteral("false"));
    QVERIFY(m_store.entries.isEmpty());
    // The mask keeps the owner's read and write bits (0x6000) and all bits for group and others
    // (0x00FF), and drops those Qt reports for the current user. A file of mode 0600 gives 0x6000
    // and passes; mode 0644 gives 0x6044 and fails.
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
    // Set before the login, because the store's answer to the write decides where the credential
    // goes.
    m_store.available = secretService;
    const QString credential = demoCredential("demo123");
    {
        auto page = newPage();
        QVERIFY(logInAsDemo(page.get(), "demo123", true));
    }
    QCOMPARE(settingsValue("Login/rememberPwd"), QStringLiteral("true"));
    if (secretService) {
        // Once the store has taken the credential the key is absent from the file, not merely
        // empty.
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
    // The field holds a fixed placeholder, so neither the password nor the credential can be read
    // from it.
    QCOMPARE(form->passWordEdit()->text(), QStringLiteral("00000000000"));
    QVERIFY(form->rememberButton()->isChecked());
    QSignalSpy success(page.get(), &UILogin::sigLoginSuccess);
    form->loginButton()->click();
    QVERIFY(success.wait(5000));
    // The stored value must go out as it is; hashing it again, as is done with a typed password,
    // would give another value and a failed login.
    QVERIFY(lastLoginTarget().contains("&userpwd=" + credential + "&type=json&actor=stu"));
    QCOMPARE(currentUserPwdHash, credential);

    // No log line carries the credential or the password.
    flushLogFiles();
    const QString log = ClientTestEnv::logText();
    // Guards the two checks below, which an empty log would also pass.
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
    // Puts the cursor behind the placeholder with nothing selected, so the key press itself cannot
    // replace the old text.
    form->passWordEdit()->end(false);
    QTest::keyClick(form->passWordEdit(), Qt::Key_1);
    // The first key is swallowed together with the placeholder: the field ends up empty, not
    // holding "1".
    QVERIFY(form->passWordEdit()->text().isEmpty());
    QVERIFY(!form->storedCredential());
    // Clearing the password this way leaves the choice to remember alone, unlike a change of the
    // name, which also unchecks it.
    QVERIFY(form->rememberButton()->isChecked());
    // What is typed now is the password, hashed afresh.
    QTest::keyClicks(form->passWordEdit(), "wrong");
    QCOMPARE(form->passWordEdit()->text(), QStringLiteral("wrong"));
    form->loginButton()->click();
    QVERIFY(m_http.waitForRequests("/api/login.php", 1));
    // The closing "&" pins the end of the value, so a longer one that merely starts with this
    // credential does not match.
    QVERIFY(lastLoginTarget().contains("&userpwd=" + demoCredential("wrong") + "&"));
}

void tst_ShellLogin::changingNameClearsPassword()
{
    rememberDemoLogin();
    auto page = newPage();
    UILoginModule* form = page->form();
    // One more character makes it another account's name, to which the stored credential does not
    // belong.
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
    // "DeMo123" must yield the same credential as "demo123", so case is levelled before hashing.
    QCOMPARE(currentUserPwdHash, demoCredential("demo123"));
}

void tst_ShellLogin::nameSentEncoded()
{
    auto page = newPage();
    UILoginModule* form = page->form();
    // Space, "&" and "=" are the characters that would break the query if sent raw.
    form->nameEdit()->setText("a b&type=x");
    form->passWordEdit()->setText("p");
    form->loginButton()->click();
    QVERIFY(m_http.waitForRequests("/api/login.php", 1));
    const HttpRequest request = m_http.requestsTo("/api/login.php").last();
    QCOMPARE(request.queryValue("username"), QStringLiteral("a b&type=x"));
    // Unencoded, the name would add a parameter of its own and "type" would have two values, x and
    // json.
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
    // A refused login must not reach the settings file, not even with its name.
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
    // The press alone opens the link; no release is sent.
    QTest::mousePress(form->forgetLabel(), Qt::LeftButton);
    QTest::mousePress(form->registerLabel(), Qt::LeftButton);
    // The inner parentheses keep the comma of the list from splitting the macro's arguments.
    QCOMPARE(m_catcher.urls, (QList<QUrl>{QUrl(m_http.baseUrl() + "/login/retpwd/"), QUrl(m_http.baseUrl() + "/login/")}));
}

// The style sheet names the background; the page decodes it off its thread,
// draws it scaled to cover the page and centred, and keeps only the copy it
// draws (the picture is the size of the window): at another size it decodes
// the picture again. The latest source named counts, and a page gone before
// the picture is decoded takes no harm from it.
void tst_ShellLogin::backgroundFromTheStyleSheet()
{
    auto page = newPage();
    QVERIFY(page->backgroundImage().isNull());
    page->setStyleSheet(QStringLiteral("UILogin { qproperty-background_source: \":/login/login_bk\"; }"));
    // Applies the style sheet now, so the qproperty value can be checked without waiting for a
    // paint.
    page->ensurePolished();
    QCOMPARE(page->backgroundSource(), QStringLiteral(":/login/login_bk"));

    const QPixmap picture(QStringLiteral(":/login/login_bk"));
    // As the window lays the page out, then larger, as when it is maximised.
    for (const QSize size : {QSize(1436, 758), QSize(1920, 1050)}) {
        page->resize(size);
        const QPixmap expected = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
        // Decoding runs off the page's thread, so the new size is awaited before the page is
        // grabbed.
        QTRY_COMPARE_WITH_TIMEOUT(page->backgroundImage().size(), expected.size(), 5000);
        const QImage shown = page->grab().toImage();
        const QPoint corner(size.width() - 3, size.height() - 3);
        // Half of what overhangs is cut off on each side, so page pixel p shows picture pixel p +
        // offset. A scaled picture 2314 wide on a page 1920 wide gives an x offset of 197.
        const QPoint offset((expected.width() - size.width()) / 2, (expected.height() - size.height()) / 2);
        QCOMPARE(shown.pixelColor(corner), expected.toImage().pixelColor(corner + offset));
    }

    page->setBackgroundSource(QStringLiteral(":/login/login_logo"));
    // Covering means the larger scale wins. On the 1920 by 1050 page, 97 by 44 grows to the full
    // height of 1050 and a width of 1050 * 97 / 44 = 2314, wider than the page.
    QTRY_COMPARE_WITH_TIMEOUT(page->backgroundImage().size(),
                              QSize(97, 44).scaled(page->size(), Qt::KeepAspectRatioByExpanding), 5000);

    auto gone = newPage();
    gone->setBackgroundSource(QStringLiteral(":/login/login_bk"));
    // Destroyed straight after the source is set, while decoding may still be running. There is no
    // check to fail here; harm would show as a crash.
    gone.reset();
    QTest::qWait(200);  // the decoded picture arrives for a page that is no more
}

void tst_ShellLogin::slowStoreAtStart_data()
{
    QTest::addColumn<bool>("typeFirst");
    QTest::newRow("the credential arrives") << false;
    QTest::newRow("the student types first") << true;
}

// A secret store that answers after 2 s: the page is there at once and the
// window keeps answering; the remembered credential fills the form when it
// comes, unless the student has started typing the password.
void tst_ShellLogin::slowStoreAtStart()
{
    QFETCH(bool, typeFirst);
    rememberDemoLogin();
    QCOMPARE(settingsValue("Login/passWord"), QStringLiteral("<missing>"));
    // Set after rememberDemoLogin(), so that its save was answered at once and the page's read is
    // the slow one.
    m_store.delayMs = 2000;
    QElapsedTimer clock;
    clock.start();
    auto page = newPage();
    UILoginModule* form = page->form();
    // A page that waited for the store would need at least 2000 ms, so staying under 1000 shows
    // that it did not.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(form->nameEdit()->text(), QStringLiteral("demo"));
    QVERIFY(form->passWordEdit()->text().isEmpty());
    if (typeFirst)
        QTest::keyClicks(form->passWordEdit(), "demo123");
    LatencyProbe probe;
    probe.start();
    // Runs the event loop until the store's 2000 ms are over, with 300 ms to spare for the answer
    // to reach the form.
    QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() > 2300, 5000);
    QVERIFY2(probe.stop() < 100, "the window stopped answering while the store was asked");
    QCOMPARE(form->passWordEdit()->text(), typeFirst ? QStringLiteral("demo123") : form->placeholderText());
    QCOMPARE(form->storedCredential(), !typeFirst);
    // The empty password sends what the form holds, typed or stored; both rows must end in the
    // same credential.
    QVERIFY(logInAsDemo(page.get(), QString(), true));
    QCOMPARE(currentUserPwdHash, demoCredential("demo123"));
}

void tst_ShellLogin::slowStoreAfterLogin_data()
{
    QTest::addColumn<bool>("secretService");
    QTest::newRow("store takes it") << true;
    QTest::newRow("store fails: owner-only file") << false;
}

// Saving the login does not wait for the store: the main window may open at
// once, and the credential lands where the store's late answer decides.
void tst_ShellLogin::slowStoreAfterLogin()
{
    QFETCH(bool, secretService);
    m_store.available = secretService;
    m_store.delayMs = 2000;
    auto page = newPage();
    LatencyProbe probe;
    probe.start();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(logInAsDemo(page.get(), "demo123", true));
    // Below the store's 2000 ms, so the login succeeded before any answer could have come.
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    // Holds in both rows: until the store refuses, the credential is not put in the file as a
    // precaution.
    QCOMPARE(settingsValue("Login/passWord"), QStringLiteral("<missing>"));

    const QString credential = demoCredential("demo123");
    if (secretService) {
        QTRY_COMPARE_WITH_TIMEOUT(m_store.entries.size(), 1, 5000);
        QCOMPARE(m_store.entries.values(), QStringList{credential});
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(settingsValue("Login/passWord"), credential, 5000);
    }
    QVERIFY2(probe.stop() < 100, "the window stopped answering while the store was asked");
    // Checked again after the answer: a store that took the credential must leave no copy in the
    // file.
    QCOMPARE(settingsValue("Login/passWord"), secretService ? QStringLiteral("<missing>") : credential);
    QCOMPARE(QFile::permissions(LoginCfgInfo::filePath()) & 0x60FF, QFile::ReadOwner | QFile::WriteOwner);
}

QTEST_MAIN(tst_ShellLogin)
#include "tst_shell_login.moc"
