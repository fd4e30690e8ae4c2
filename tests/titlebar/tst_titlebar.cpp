// The title bar against the stand-in service: what shows before and after the
// login, the lock state learnt from the service, the routing of close, Alt+F4,
// "退出登录" and "切换用户" through the PIN, the menu, the card, eye care,
// the device check and the window buttons.
#include "TitleFixture.h"

#include "MainWindow/UIWndManager.h"
#include "TitleBar/UIForbidGameMode.h"
#include "TitleBar/UITitleBar.h"
#include "TitleBar/UITitleMenuAction.h"
#include "TitleBar/UITitleNoGames.h"
#include "TitleBar/UITitleUserInfo.h"
#include "Utils/Utils.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolTip>

using namespace titletest;
using standin::HttpRequest;
using standin::HttpResponse;

// Each test builds a title bar or a whole window of its own, so the lock state held by a bar
// starts fresh. The server, the gamma recorder, the list of exit codes and the policy store are
// shared by the tests. init() resets the server script, the request log, the exit codes, the
// policy and the start records, but not the gamma recorder.
class tst_TitleBar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void beforeLogin();
    void afterLoginShowsAccountWidgets();
    void firstLockStatus_data();
    void firstLockStatus();
    void lockButton_data();
    void lockButton();
    void lockRouting_data();
    void lockRouting();
    void unlockFromLockButtonGoesOn();
    void settingEntry();
    void menuAndCardFollowTheBar();
    void tutorTimeCard();
    void eyeCare();
    void deviceCheckOnce();
    void maximiseAndRestore();

private:
    // The name has to be the object name of a push button somewhere below `bar`. findChild()
    // returns null for an unknown name, and callers use the result directly.
    QPushButton* button(QWidget* bar, const char* name) { return bar->findChild<QPushButton*>(QLatin1String(name)); }
    // The lock service: "firstlockstatus"/"lockstatus" answer `statusBody`,
    // "unlock" accepts only m_pin.
    void scriptLock(const HttpResponse& statusAnswer);
    // Looks only at whether the RestrictRun value exists under the explorer key, not at what it
    // holds. A lock shows up here as the value being present, an unlock as it being gone.
    bool policySet() const
    {
        return platform::PolicyStore::instance().contains(explorerPolicyKey, QStringLiteral("RestrictRun"));
    }
    void loginLocked(UITitleBar* bar);
    void enterPin(UITitleBar* bar, const QString& digits);

    // Declared before m_env, so it is destroyed after it: the environment is built on this
    // server's base URL.
    std::unique_ptr<standin::StandinHttpServer> m_server;
    std::unique_ptr<standin::ClientTestEnv> m_env;
    FakeGamma m_gamma;
    // Exit codes in the order in which the quit handler received them. Comparing the whole list
    // also catches a client that ends twice, since {0, 0} is not {0}.
    QList<int> m_quits;
    // Has to differ from "1111", which lockRouting() types as the wrong PIN.
    QString m_pin = QStringLiteral("2580");
};

void tst_TitleBar::initTestCase()
{
    m_server = std::make_unique<standin::StandinHttpServer>();
    // Listening comes first because the environment on the next line needs the address the server
    // is bound to.
    QVERIFY(m_server->listen());
    m_env = std::make_unique<standin::ClientTestEnv>(m_server->baseUrl());
    installRecorders(m_env->dir(), {"Perivo", "Pagora"});
    platform::GammaBackend::setInstance(&m_gamma);
    // The handler records the code instead of ending the process, so a test can go on and check
    // the state left behind by a quit.
    UITitleBar::setQuitHandler([this](int code) { m_quits << code; });
    // The user name reappears in the expected request targets as user_name=demo. The nick name
    // differs from the one the service gives, so a test can tell which source filled the label.
    currentUserName = QStringLiteral("demo");
    currentNickName = QStringLiteral("登录昵称");
}

void tst_TitleBar::cleanupTestCase()
{
    // The handler captured `this` and the backend points at a member, so both are detached before
    // the test object goes away.
    UITitleBar::setQuitHandler({});
    platform::GammaBackend::setInstance(nullptr);
}

void tst_TitleBar::init()
{
    // The demo answers come first, because a later on() for the same path replaces the earlier
    // one. Swapping the steps would bring back the demo answer for the name look-up.
    standin::installDemoService(*m_server);
    // The bar is driven without a login, so the session cookie is missing.
    m_server->on("GET", "/personal/api/personal_center_code.php", [](const HttpRequest&) {
        return HttpResponse::json(R"({"state":"true","data":{"nick_name":"演示同学","sphoto_path":""}})");
    });
    // Tests count requests from one and pick them by index, so nothing from an earlier test may
    // remain in the log.
    m_server->clearRequests();
    m_quits.clear();
    // The policy store outlives a single bar. A row that ended locked would otherwise make
    // policySet() true at the start of the next one.
    Utils::removeRestrictRun();
    removeRecords(m_env->dir());
}

void tst_TitleBar::cleanup()
{
    closeToasts();
    removeRecords(m_env->dir());
}

// May be called again in the middle of a test: the new script replaces the old one, and the answer
// is captured by value. Every request type other than "unlock" gets `statusAnswer`, so one script
// serves both the question at login and the one behind the lock button.
void tst_TitleBar::scriptLock(const HttpResponse& statusAnswer)
{
    // The service sees the PIN in its encoded form, so the comparison uses the same encoder as the
    // dialog. Typing 2580 yields status 200, typing 1111 yields status 2.
    const QString letters = StackedPassword::encodePin(m_pin);
    m_server->on("GET", "/space/api/game_pwd.php", [statusAnswer, letters](const HttpRequest& request) {
        const QString type = request.queryValue(QStringLiteral("type"));
        if (type == QLatin1String("unlock"))
            return request.queryValue(QStringLiteral("pwd")) == letters
                       ? HttpResponse::json(R"({"status":200,"message":""})")
                       : HttpResponse::json(R"({"status":2,"message":"密码错误"})");
        return statusAnswer;
    });
}

// Brings a new bar into the confirmed locked state. A failing check in here returns only from this
// helper, so the calling test still runs on.
void tst_TitleBar::loginLocked(UITitleBar* bar)
{
    scriptLock(HttpResponse::json(R"({"status":1,"message":""})"));
    bar->afterLogin();
    // The reply arrives through the event loop, hence the polling. The policy is then checked
    // without a wait, so it has to be in place by the time the state reads 1.
    QTRY_COMPARE(bar->lockState(), 1);
    // Locked by the service at login: the desktop policy is set without a click.
    QVERIFY(policySet());
}

// Types into the real input field and presses the confirm button, so the dialog has to be on its
// password page. It returns before the service has answered; callers poll for the result.
void tst_TitleBar::enterPin(UITitleBar* bar, const QString& digits)
{
    StackedPassword* page = bar->noGamesDialog()->passwordPage();
    auto* edit = page->findChild<QLineEdit*>("inter_lineEdit");
    edit->setFocus();
    // The field is not cleared here, the digits just go in from the front. lockRouting() uses this
    // twice on the same open dialog, so a refused PIN must not block the next entry.
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, digits);
    QTest::mouseClick(page->findChild<QPushButton*>("sure_button"), Qt::LeftButton);
}

void tst_TitleBar::beforeLogin()
{
    QMainWindow host;
    auto* bar = new UITitleBar(&host);
    host.setMenuWidget(bar);
    // isVisible() is true only when the parents are shown as well, so without this the button
    // checks below would fail for every name.
    host.show();
    QCOMPARE(bar->height(), 32);
    QCOMPARE(labelText(bar, "versionLabel"), QStringLiteral("v") + Utils::getVersion());
    for (const char* name : {"minButton", "maxButton", "closeButton"})
        QVERIFY2(button(bar, name)->isVisible(), name);
    for (const char* name : {"gameButton", "contactButton", "detectionButton", "eyeHelpButton", "menuButton"})
        QVERIFY2(!button(bar, name)->isVisible(), name);
    QVERIFY(!bar->findChild<QLabel*>("UserHeadLabel")->isVisible());
    QVERIFY(!bar->findChild<QLabel*>("separatorLabel")->isVisible());
    QCOMPARE(bar->lockState(), 0);
    QTest::mouseClick(button(bar, "closeButton"), Qt::LeftButton);
    // No polling: with no lock in force the click has to reach the quit handler before
    // mouseClick() returns.
    QCOMPARE(m_quits, QList<int>{0});
    // Checked last, so it covers building, showing and closing the bar: none of these may contact
    // the service before a login.
    QVERIFY(m_server->requests().isEmpty());
}

void tst_TitleBar::afterLoginShowsAccountWidgets()
{
    QMainWindow host;
    auto* bar = new UITitleBar(&host);
    host.setMenuWidget(bar);
    host.show();
    bar->afterLogin();
    for (const char* name : {"gameButton", "contactButton", "detectionButton", "eyeHelpButton", "menuButton"})
        QVERIFY2(button(bar, name)->isVisible(), name);
    QVERIFY(bar->findChild<QLabel*>("separatorLabel")->isVisible());
    // The name comes with the reply of the service. Seeing it here, and not the nick name set in
    // initTestCase(), proves that the reply was used.
    QTRY_COMPARE(labelText(bar, "UserHeadLabel"), QStringLiteral("演示同学"));
    QTRY_COMPARE(bar->lockState(), 0);
    const QString base = m_server->baseUrl();
    // value(0) yields a default request when the list is empty, so a missing request fails the
    // comparison instead of reading past the end.
    QCOMPARE(QString::fromUtf8(m_server->requestsTo("/personal/api/personal_center_code.php").value(0).target),
             QStringLiteral("/personal/api/personal_center_code.php?user_name=demo&get_the_type=index"));
    QCOMPARE(QString::fromUtf8(m_server->requestsTo("/space/api/game_pwd.php").value(0).target),
             QStringLiteral("/space/api/game_pwd.php?user_name=demo&type=firstlockstatus"));

    // A failed name look-up falls back to the nick name of the login.
    m_server->on("GET", "/personal/api/personal_center_code.php",
                 [](const HttpRequest&) { return HttpResponse::json(R"({"state":"errorparams","message":"x"})"); });
    // This second window is never shown. Only the label's text is compared, and that does not
    // depend on visibility.
    QMainWindow host2;
    auto* bar2 = new UITitleBar(&host2);
    bar2->afterLogin();
    QTRY_COMPARE(labelText(bar2, "UserHeadLabel"), QStringLiteral("登录昵称"));
}

// `state` is the expected lockState(): 0 unlocked, 1 locked, 2 undetermined. Only status 1 brings
// the policy with it. A reply such as {"status":5} is valid JSON but matches neither answer, so it
// ends at 2 without a policy, just like a dropped connection.
void tst_TitleBar::firstLockStatus_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("policy");
    QTest::newRow("locked") << QByteArray(R"({"status":1})") << false << 1 << true;
    QTest::newRow("unlocked") << QByteArray(R"({"status":0})") << false << 0 << false;
    QTest::newRow("refused") << QByteArray(R"({"status":9,"message":"x"})") << false << 2 << false;
    QTest::newRow("no status") << QByteArray(R"({"message":"x"})") << false << 2 << false;
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << false << 2 << false;
    QTest::newRow("unlisted status") << QByteArray(R"({"status":5})") << false << 2 << false;
    QTest::newRow("network error") << QByteArray() << true << 2 << false;
}

void tst_TitleBar::firstLockStatus()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, drop);
    QFETCH(int, state);
    QFETCH(bool, policy);
    HttpResponse answer = HttpResponse::json(body);
    answer.dropConnection = drop;
    scriptLock(answer);
    UITitleBar bar;
    bar.afterLogin();
    QVERIFY(m_server->waitForRequests("/space/api/game_pwd.php", 1));
    // States 0 and 1 can be polled for. For the undetermined state polling could succeed before
    // the reply has been handled, so that branch waits a fixed time in which a wrong change would
    // show.
    if (state != UITitleBar::Undetermined)
        QTRY_COMPARE(bar.lockState(), state);
    else
        QTest::qWait(150); // the reply leaves the state open: nothing changes within this time
    QCOMPARE(bar.lockState(), state);
    QCOMPARE(policySet(), policy);
    // The button's picture follows the confirmed lock alone: an undetermined state must not show
    // the "off" picture.
    QCOMPARE(button(&bar, "gameButton")->styleSheet().contains("game_off"), state == 1);

    // Only a confirmed lock asks for the PIN before the client ends.
    QTest::mouseClick(button(&bar, "closeButton"), Qt::LeftButton);
    // State 2 counts as not locked here. In the "network error" row the click gives {0} at once,
    // so a service that cannot be reached does not keep the client from ending.
    QCOMPARE(m_quits, state == 1 ? QList<int>{} : QList<int>{0});
}

// `page` is the dialog page expected after the click, with -1 for a dialog that stays hidden, and
// an empty `toast` means that none appears. In the "not JSON" row the bar goes from state 0 to 2
// with neither dialog nor toast.
void tst_TitleBar::lockButton_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("toast");
    QTest::newRow("locked elsewhere") << QByteArray(R"({"status":1})") << 1 << 4 << "";
    QTest::newRow("unlocked") << QByteArray(R"({"status":0})") << 0 << 0 << "";
    QTest::newRow("refused") << QByteArray(R"({"status":8,"message":"x"})") << 2 << -1 << "开启“禁止游戏模式”失败";
    QTest::newRow("not JSON") << QByteArray("oops") << 2 << -1 << "";
}

void tst_TitleBar::lockButton()
{
    QFETCH(QByteArray, body);
    QFETCH(int, state);
    QFETCH(int, page);
    QFETCH(QString, toast);
    scriptLock(HttpResponse::json(R"({"status":0})"));
    UITitleBar bar;
    bar.afterLogin();
    // The count is awaited as well because a new bar already reads 0 before any login. Both have
    // to hold before the script is swapped, or the login question could get the answer meant for
    // the click.
    QTRY_COMPARE(m_server->requestsTo("/space/api/game_pwd.php").size(), 1);
    QTRY_COMPARE(bar.lockState(), 0);
    scriptLock(HttpResponse::json(body));
    QTest::mouseClick(button(&bar, "gameButton"), Qt::LeftButton);
    // Two requests in total: the one made at login and the one caused by the click. The latter is
    // therefore at index 1 below.
    QVERIFY(m_server->waitForRequests("/space/api/game_pwd.php", 2));
    QCOMPARE(QString::fromUtf8(m_server->requestsTo("/space/api/game_pwd.php").at(1).target),
             QStringLiteral("/space/api/game_pwd.php?user_name=demo&type=lockstatus"));
    const QStringList toasts = toast.isEmpty() ? QStringList{} : QStringList{toast};
    // State, dialog and toast are awaited as one condition, so it does not matter which of them
    // changes first. Only the "not JSON" row expects nothing visible and takes the fixed wait.
    if (state != UITitleBar::Undetermined || page >= 0 || !toast.isEmpty())
        QTRY_VERIFY(bar.lockState() == state && bar.noGamesDialog()->isVisible() == (page >= 0)
                    && toastTexts() == toasts);
    else
        QTest::qWait(150); // the reply changes nothing within this time
    QCOMPARE(bar.lockState(), state);
    QCOMPARE(policySet(), state == 1);
    QCOMPARE(bar.noGamesDialog()->isVisible(), page >= 0);
    if (page >= 0)
        QCOMPARE(int(bar.noGamesDialog()->currentType()), page);
    QCOMPARE(toastTexts(), toast.isEmpty() ? QStringList{} : QStringList{toast});
}

// `page` is the password page the action has to open, `code` the exit code once the PIN is
// accepted. Switching the user has a page and a code of its own, 6 and 996; the three ways of
// leaving share page 5 and code 0.
void tst_TitleBar::lockRouting_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("code");
    QTest::newRow("close button") << "close" << 5 << 0;
    QTest::newRow("Alt+F4 on the window") << "window close" << 5 << 0;
    QTest::newRow("退出登录") << "logout" << 5 << 0;
    QTest::newRow("切换用户") << "switch" << 6 << 996;
}

void tst_TitleBar::lockRouting()
{
    QFETCH(QString, action);
    QFETCH(int, page);
    QFETCH(int, code);
    // A guarded pointer, because a window that accepts its close deletes itself. It then turns
    // null, which makes the survival checks and the later deletes valid in either case.
    QPointer<UIWndManager> window = new UIWndManager;
    window->show();
    UITitleBar* bar = window->titleBar();
    // Captures by reference on purpose: `window` and `bar` are set to a second window further
    // down, and the same lambda then acts on that one.
    auto act = [&] {
        if (action == "close")
            QTest::mouseClick(button(bar, "closeButton"), Qt::LeftButton);
        else if (action == "window close")
            window->close();
        else if (action == "logout")
            QTest::mouseClick(bar->menu()->findChild<QPushButton*>("logout_button"), Qt::LeftButton);
        else
            QTest::mouseClick(bar->menu()->findChild<QPushButton*>("user_button"), Qt::LeftButton);
    };

    loginLocked(bar);
    act();
    // The action was held back by the lock: for "window close" this means that the close event was
    // refused and the window lives on.
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(bar->noGamesDialog()->isVisible());
    QCOMPARE(int(bar->noGamesDialog()->currentType()), page);
    QCOMPARE(labelText(bar->noGamesDialog()->passwordPage(), "tip_info_label"), QStringLiteral("关闭客户端需要输入密码"));

    // Cancel, a wrong PIN: nothing ends.
    QTest::mouseClick(bar->noGamesDialog()->passwordPage()->findChild<QPushButton*>("cancel_button"), Qt::LeftButton);
    QVERIFY(!bar->noGamesDialog()->isVisible());
    // The action is repeated because cancelling has closed the dialog. It has to ask for the PIN
    // again, which shows that cancelling left the lock in force.
    act();
    enterPin(bar, "1111");
    QTRY_COMPARE(labelText(bar->noGamesDialog()->passwordPage(), "tip_info_label"),
                 QStringLiteral("密码不正确，忘记密码请联系客服解锁"));
    QTest::qWait(50); // the client does not end within this time
    QVERIFY(m_quits.isEmpty());
    QCOMPARE(bar->lockState(), 1);
    QVERIFY(policySet());

    // The PIN accepted: the policy goes and the client ends with its code.
    enterPin(bar, m_pin);
    // The code shows that the pending action survived the wrong attempt: 996 for the user switch,
    // 0 for the others. The checks that follow do not wait, so unlocking and hiding the dialog
    // have to be finished by the time the handler is called.
    QTRY_COMPARE(m_quits, QList<int>{code});
    QCOMPARE(bar->lockState(), 0);
    QVERIFY(!policySet());
    QVERIFY(!bar->noGamesDialog()->isVisible());
    // The handler has only recorded the code, so the window may still exist. If it has already
    // deleted itself, the pointer is null and the delete does nothing.
    delete window;

    // Unlocked, the same action ends the client at once.
    m_quits.clear();
    scriptLock(HttpResponse::json(R"({"status":0})"));
    window = new UIWndManager;
    window->show();
    bar = window->titleBar();
    bar->afterLogin();
    // Four requests since init(): the first login, the wrong PIN, the right PIN and this second
    // login. Waiting for the count matters because a new bar reads 0 even before its reply.
    QTRY_COMPARE(m_server->requestsTo("/space/api/game_pwd.php").size(), 4);
    QTRY_COMPARE(bar->lockState(), 0);
    act();
    // Here the sign of success is the window's disappearance, not a recorded code. Its deletion
    // may need a turn of the event loop, so it is polled for.
    if (action == "window close") {
        QTRY_VERIFY(!window); // accepted: the window closed and deleted itself
    } else {
        QCOMPARE(m_quits, QList<int>{code});
        delete window;
    }
    QVERIFY(!policySet());
}

// The counterpart to lockRouting(): the same PIN, entered after a click on the lock button (page
// 4), lifts the lock and the policy but must not end the client.
void tst_TitleBar::unlockFromLockButtonGoesOn()
{
    UITitleBar bar;
    loginLocked(&bar);
    QTest::mouseClick(button(&bar, "gameButton"), Qt::LeftButton);
    // Checked right after the click, so a bar that already knows it is locked opens the unlock
    // page without waiting for the service.
    QCOMPARE(int(bar.noGamesDialog()->currentType()), 4);
    enterPin(&bar, m_pin);
    QTRY_COMPARE(bar.lockState(), 0);
    QVERIFY(!policySet());
    QVERIFY(!bar.noGamesDialog()->isVisible());
    QVERIFY(m_quits.isEmpty());
    QVERIFY(button(&bar, "gameButton")->styleSheet().contains("game_on"));
}

void tst_TitleBar::settingEntry()
{
    UITitleBar bar;
    scriptLock(HttpResponse::json(R"({"status":0})"));
    bar.afterLogin();
    // Without the count the next line could pass on the initial 0 and the click would come before
    // the login reply.
    QTRY_COMPARE(m_server->requestsTo("/space/api/game_pwd.php").size(), 1);
    QTRY_COMPARE(bar.lockState(), 0);
    QTest::mouseClick(bar.menu()->findChild<QPushButton*>("setting_button"), Qt::LeftButton);
    QCOMPARE(toastTexts(), QStringList{"请先设置禁止游戏模式"});
    QVERIFY(!bar.menu()->forbidGameModeDialog()->isVisible());
    closeToasts();

    // Emits the dialog's signal directly, so the bar goes from 0 to 1 without a PIN being typed or
    // sent. The checks after it do not wait, so the bar has to react within the call.
    bar.noGamesDialog()->sigLock(); // the PIN was set in the dialog
    QCOMPARE(bar.lockState(), 1);
    QVERIFY(policySet());
    QTest::mouseClick(bar.menu()->findChild<QPushButton*>("setting_button"), Qt::LeftButton);
    QVERIFY(bar.menu()->forbidGameModeDialog()->isVisible());
    bar.menu()->forbidGameModeDialog()->hide();
}

void tst_TitleBar::menuAndCardFollowTheBar()
{
    QMainWindow host;
    auto* bar = new UITitleBar(&host);
    host.setMenuWidget(bar);
    host.show();
    bar->afterLogin();
    QPushButton* menuButton = button(bar, "menuButton");
    QTest::mouseClick(menuButton, Qt::LeftButton);
    QVERIFY(bar->menu()->isVisible());
    const QPoint corner = menuButton->mapToGlobal(QPoint(0, 0));
    // The menu's left edge is 46 - 10 = 36 pixels left of the button's, and its top touches the
    // button's lower edge. For a button at (800, 100) that is 20 high this gives (764, 120).
    QCOMPARE(bar->menu()->pos(), QPoint(corner.x() - 92 / 2 + 10, corner.y() + menuButton->height()));
    QTest::mouseClick(menuButton, Qt::LeftButton);
    QVERIFY(!bar->menu()->isVisible());

    QTest::mouseClick(menuButton, Qt::LeftButton);
    // Shown directly, without a hover and its request, only so that the press below has both
    // pop-ups to hide.
    bar->userInfo()->show();
    const QPoint before = host.pos();
    // This press does two jobs: it hides the menu and the card, and it fixes the starting point
    // from which the drag below is measured.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    QVERIFY(!bar->menu()->isVisible());
    QVERIFY(!bar->userInfo()->isVisible());
    // Dragging moves the window by the pointer's movement.
    QMouseEvent move(QEvent::MouseMove, QPointF(340, 25), bar->mapToGlobal(QPoint(340, 25)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    // The event carries the left button as held and a global position worked out while the window
    // was still in its old place. From the press at (300, 10) to (340, 25) is a movement of (40,
    // 15), and the window has to move by exactly that.
    QApplication::sendEvent(bar, &move);
    QCOMPARE(host.pos(), before + QPoint(40, 15));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(340, 25));

    // The menu button losing the focus hides the menu too.
    QTest::mouseClick(menuButton, Qt::LeftButton);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    // Sent straight to the button, so the result does not depend on whether the window system
    // really moves the focus.
    QApplication::sendEvent(menuButton, &out);
    QVERIFY(!bar->menu()->isVisible());
}

void tst_TitleBar::tutorTimeCard()
{
    m_server->on("GET", "/tutor_time.php", [](const HttpRequest&) {
        // One time comes as a number and the other as a string, so the card has to cope with both
        // forms in one reply.
        return HttpResponse::json(R"([{"grade":"初中","tutor_time":90,"fail_time":"12"}])");
    });
    QMainWindow host;
    auto* bar = new UITitleBar(&host);
    host.setMenuWidget(bar);
    host.show();
    bar->afterLogin();
    auto* label = bar->findChild<QLabel*>("UserHeadLabel");
    // The hover comes after the name has arrived: a label that is still empty could change its
    // size and shift the position compared below.
    QTRY_VERIFY(!label->text().isEmpty());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(label, &enter);
    QTRY_VERIFY(bar->userInfo()->isVisible());
    QCOMPARE(m_server->requestsTo("/tutor_time.php").size(), 1);
    const QPoint corner = label->mapToGlobal(QPoint(0, 0));
    // The card starts 138 pixels left of the label and overlaps its lower edge by 14. A label at
    // (500, 0) with a height of 32 puts it at (362, 18).
    QCOMPARE(bar->userInfo()->pos(), QPoint(corner.x() - 138, corner.y() + label->height() - 14));
    // The label holds rich text, so the number is looked for between two tags. That way 190 or 900
    // would not pass for 90.
    QVERIFY(labelText(bar->userInfo(), "junior_text_label").contains(">90<"));
    // The focus moving into the card keeps it; moving elsewhere hides it.
    QApplication::setActiveWindow(bar->userInfo());
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(label, &out);
    QVERIFY(bar->userInfo()->isVisible());
    QApplication::setActiveWindow(&host);
    QApplication::sendEvent(label, &out);
    QVERIFY(!bar->userInfo()->isVisible());

    // Each hover asks again; a failure shows its text and no card.
    m_server->on("GET", "/tutor_time.php", [](const HttpRequest&) {
        HttpResponse r;
        r.dropConnection = true;
        return r;
    });
    // Created before the failing hover, so that the box is recorded when it opens.
    MessageBoxes boxes;
    QTest::qWait(100); // requests already under way have arrived; no more come within this time
    // Taken once the traffic has settled. The check below asks only for more than this number, not
    // for exactly one more, because of the possible extra hover.
    const int asked = m_server->requestsTo("/tutor_time.php").size();
    QApplication::sendEvent(label, &enter);
    QTRY_COMPARE(boxes.texts, QStringList{"网络请求异常"});
    // (A modal box ending may hover the label once more.)
    QVERIFY(m_server->requestsTo("/tutor_time.php").size() > asked);
    QVERIFY(!bar->userInfo()->isVisible());
}

void tst_TitleBar::eyeCare()
{
    UITitleBar bar;
    bar.afterLogin();
    QPushButton* eye = button(&bar, "eyeHelpButton");
    // Reads the tooltip directly after the Enter event, so it covers only text that the bar shows
    // at once, not one that appears after a delay.
    auto tooltipOf = [&](QWidget* w) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(w, &enter);
        return QToolTip::text();
    };
    QCOMPARE(tooltipOf(eye), QStringLiteral("开启护眼模式"));
    QTest::mouseClick(eye, Qt::LeftButton);
    QVERIFY(bar.eyeCareOn());
    // The call count guards against a recorder that was never used. init() does not reset the
    // recorder, so the test relies on the ramp applied by this click.
    QVERIFY(m_gamma.calls > 0 && !m_gamma.identity());
    // At the top end of the ramps blue has to be lower than red, which gives the warmer picture.
    // The exact strength is left open.
    QVERIFY(m_gamma.last.blue[255] < m_gamma.last.red[255]);
    QVERIFY(eye->styleSheet().contains("eyehelp_clicked"));
    QCOMPARE(tooltipOf(eye), QStringLiteral("关闭护眼模式"));
    QTest::mouseClick(eye, Qt::LeftButton);
    QVERIFY(!bar.eyeCareOn());
    QVERIFY(m_gamma.identity());
    QCOMPARE(tooltipOf(button(&bar, "gameButton")), QStringLiteral("开启禁止游戏模式"));
    QCOMPARE(tooltipOf(button(&bar, "closeButton")), QStringLiteral("关闭"));

    // Closing the top-level window puts the screen back, lock or no lock.
    QTest::mouseClick(eye, Qt::LeftButton);
    QVERIFY(!m_gamma.identity());
    // This window never switched eye care on; the bar above did. Closing it still has to restore
    // the ramp, because the gamma setting belongs to the screen and not to one bar.
    QPointer<UIWndManager> window = new UIWndManager;
    window->show();
    window->close();
    QVERIFY(m_gamma.identity());
    delete window;
}

void tst_TitleBar::deviceCheckOnce()
{
    // The file is in place before the first click and goes only after the last check, so both
    // clicks happen under the same condition.
    QFile hold(m_env->dir() + "/Perivo.hold");
    QVERIFY(hold.open(QIODevice::WriteOnly));
    hold.close();
    UITitleBar bar;
    bar.afterLogin();
    QTest::mouseClick(button(&bar, "detectionButton"), Qt::LeftButton);
    // A record appears only once the started program has written it, hence the polling. It also
    // makes sure that the first start has happened before the second click.
    QTRY_COMPARE(records(m_env->dir(), "Perivo").size(), 1);
    QTest::mouseClick(button(&bar, "detectionButton"), Qt::LeftButton);
    QTest::qWait(300); // no second Perivo starts within this time
    QCOMPARE(records(m_env->dir(), "Perivo").size(), 1);
    QCOMPARE(records(m_env->dir(), "Perivo").at(0).args, QStringList{QString()});
    QFile::remove(hold.fileName());
}

void tst_TitleBar::maximiseAndRestore()
{
    QMainWindow host;
    auto* bar = new UITitleBar(&host);
    host.setMenuWidget(bar);
    host.show();
    // A double click toggles between maximised and normal, and the right button works like the
    // left: the first one maximises, the second one further down restores.
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    QVERIFY(host.isMaximized());
    // The style sheet names the picture, so this checks that the button follows a change made by
    // double click and not only by its own click.
    QVERIFY(button(bar, "maxButton")->styleSheet().contains(":/titlebar/max_button_hover"));
    QTest::mouseDClick(bar, Qt::RightButton, Qt::NoModifier, QPoint(300, 10));
    QVERIFY(!host.isMaximized());
    QVERIFY(button(bar, "maxButton")->styleSheet().contains(":/titlebar/btn_max_normal"));
    QTest::mouseClick(button(bar, "maxButton"), Qt::LeftButton);
    QVERIFY(host.isMaximized());
    QTest::mouseClick(button(bar, "minButton"), Qt::LeftButton);
    QVERIFY(host.isMinimized());
}

// The class with Q_OBJECT lives in this source file, so the generated moc code has to be included
// after its definition.
QTEST_MAIN(tst_TitleBar)
#include "tst_titlebar.moc"
