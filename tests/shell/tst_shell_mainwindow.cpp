// The main window against the stand-in service and echo server: connection
// states, tutor invitations, answered-question notices, tab changes and the
// docking wait panel. One main window for the whole run, as in the client.
#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "ClientTestEnv.h"
#include "DemoService.h"
#include "RecordedStarts.h"
#include "StandinEchoServer.h"
#include "StandinHttpServer.h"

#include "MainWindow/FullTimeTutor/UIFullTimeTutor.h"
#include "MainWindow/HomeWorkTime/UIHomeWorkTime.h"
#include "MainWindow/HomeWorkTimeStudio/HomeWorkTimeStudio.h"
#include "MainWindow/LiveView/UIIllustrate.h"
#include "MainWindow/UIAdsorption.h"
#include "MainWindow/UIMainWindow.h"
#include "MainWindow/UIStatusBar.h"
#include "MainWindow/UIToolControl.h"
#include "Socket/SslEchoWebSocket.h"
#include "Utils/Session.h"
#include "launch/StartExternalProcess.h"
#include "widgets/DialogMessage.h"
#include "ScriptedLiveLayer.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace standin;

// Drives one real main window through its slots and widgets and checks what the user, the echo
// server and the HTTP service get to see. The tests share that window and run in the order
// declared: connectionStates brings the connection up, and the invitation tests hand the open room
// and its inviter on from one to the next until roomClosed leaves it. A test installs a modal hook
// before it triggers an event, because the triggering call returns only after its box has ended.
// The checks behind such a call therefore already see the result, while anything sent to a server
// still has to be waited for.
class tst_ShellMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void connectionStates();
    void invitationAcceptedAfterRings();
    void invitationRefused();
    void invitationTimesOut();
    void newerInvitationReplacesTheShownOne();
    void repeatedInvitationInRoomIsDropped();
    void roomClosed();
    void roomVideosMakeNoMainWindowWidgetNative();
    void answeredNotice_data();
    void answeredNotice();
    void webSiteTab();
    void dockingPanel();

private:
    // Status "3" makes the invitation a voice one; "1" and an empty status both show the video
    // text.
    CoachFormat coach(const QString& from, const QString& status = "1") const;
    // Answers the next invitation box after `delayMs` with `result`; records its text.
    void answerInvitation(int result, int delayMs = 0, std::function<void()> meanwhile = {});
    QStringList records(const QString& program) const;
    // Waits until the homework tab has its answer to every pending-question request.
    void settleHomework();
    // Counts over the whole run, so a test that expects exactly one refusal needs a tutor id it
    // shares with no other refusal.
    int refusalsTo(const QString& tutor) const;

    // The servers are declared before the environment and so outlive it: members are destroyed in
    // reverse order.
    StandinHttpServer m_http;
    StandinEchoServer m_echo;
    std::unique_ptr<ClientTestEnv> m_env;
    // Owned here without a parent; cleanupTestCase deletes it.
    UIMainWindow* m_window = nullptr;
    // Raised by the ring player set in initTestCase; a test that looks at it sets it to 0 first.
    int m_rings = 0;
    QStringList m_boxTexts;
    // Must keep step with the homework tab's refreshCount; settleHomework compares the two.
    int m_lastQuestionReplies = 0;
};

void tst_ShellMainWindow::initTestCase()
{
    // The echo server has to listen before the demo service is installed, since its port goes into
    // the service's options.
    QVERIFY(m_echo.listen());
    standin::useScriptedLiveLayer(); // the videos stay off real devices and servers
    QVERIFY(m_http.listen());
    DemoOptions demo;
    demo.echoPort = m_echo.port();
    installDemoService(m_http, demo);
    m_env = std::make_unique<ClientTestEnv>(m_http.baseUrl());
    // A start of either program now leaves a record in the test folder, which records() reads
    // back.
    QVERIFY(recorded::installRecorders(m_env->dir(), {"Pagora", "Cinaro"}));
    UIMainWindow::setRingPlayer([this] { ++m_rings; });
    // No login page runs here, so the session's user is set by hand. answeredNotice finds the same
    // name and credential again in the input of the started browser.
    currentUserName = "demo";
    currentUserPwdHash = demoCredential("demo123");
    SslEchoWebSocket::instance()->setTickInterval(30);

    m_window = new UIMainWindow;
    // Only a direct child counts, so a Bridge that belongs to a widget deeper inside the tab is
    // not picked up by mistake.
    auto* tabBridge = m_window->homeWorkTime()->findChild<Bridge*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(tabBridge);
    // Connected before start() causes the first refresh; one missed reply would leave
    // settleHomework waiting until it times out.
    connect(tabBridge->businessLogicManager(), &BusinessLogicManager::sigSubmitQuestion, this,
            [this] { ++m_lastQuestionReplies; });
    m_window->resize(1436, 760);
    m_window->show();
}

void tst_ShellMainWindow::cleanupTestCase()
{
    // The room is the main window's, though no child widget of it.
    QPointer<HomeWorkTimeStudio> room = m_window->room();
    QVERIFY(room);
    delete m_window;
    // The QPointer turns null when the room is destroyed, which shows that deleting the main
    // window took the room with it.
    QVERIFY(!room);
    // The ring player captures this test object, so it is taken out before the object goes.
    UIMainWindow::setRingPlayer({});
    DialogMessage::setModalHook({});
}

// Runs after each test function and each data row, also when a check ended it early. The hooks
// hold references to locals of the finished test, so none may stay installed.
void tst_ShellMainWindow::cleanup()
{
    DialogMessage::setModalHook({});
    // Undoes the 5 ms tick of invitationTimesOut.
    DialogMessage::setCountdownTickMs(1000);
}

// All the texts derive from the id, so a check can tell whose invitation it sees: "t1" gives
// "stream-t1", "room-t1" and "q-t1".
CoachFormat tst_ShellMainWindow::coach(const QString& from, const QString& status) const
{
    CoachFormat c;
    c.fromId = from;
    c.fromName = QStringLiteral("老师") + from;
    c.stream = "stream-" + from;
    c.roomKey = "room-" + from;
    c.questionId = "q-" + from;
    c.status = status;
    return c;
}

// Only installs the hook and returns; the box is answered later, while on_echo_server_coach is
// waiting in it.
void tst_ShellMainWindow::answerInvitation(int result, int delayMs, std::function<void()> meanwhile)
{
    m_boxTexts.clear();
    // Captures by value, because the arguments are gone by the time the box appears.
    DialogMessage::setModalHook([=](DialogMessage* box) {
        m_boxTexts << box->text();
        // Calling an empty std::function would throw, and the default argument is empty.
        if (meanwhile)
            meanwhile();
        // The box may be destroyed before the delay is over; the timer then finds a null pointer
        // and does nothing.
        QPointer<DialogMessage> target(box);
        QTimer::singleShot(delayMs, [=] {
            if (target)
                target->done(result);
        });
    });
}

QStringList tst_ShellMainWindow::records(const QString& program) const
{
    return recorded::texts(m_env->dir(), program);
}

// Call this before emitting sigQuestionInf by hand. A service reply still on its way would
// otherwise arrive afterwards and overrule the state the test has just set.
void tst_ShellMainWindow::settleHomework()
{
    // Both sides are read again on each try with events running in between, so a refresh made
    // during the wait is waited for as well.
    QTRY_COMPARE_WITH_TIMEOUT(m_lastQuestionReplies, m_window->homeWorkTime()->refreshCount(), 5000);
}

int tst_ShellMainWindow::refusalsTo(const QString& tutor) const
{
    int count = 0;
    // Matches the raw text of the frame. The closing quote belongs to the pattern, so that "t1"
    // does not also match a tutor called "t10".
    for (const QString& frame : m_echo.received())
        if (frame.contains("coach_no") && frame.contains("\"to\":\"" + tutor + "\""))
            ++count;
    return count;
}

void tst_ShellMainWindow::connectionStates()
{
    UIStatusBar* bar = m_window->statusBar();
    // The bar shows the connecting state even before start() is called.
    QCOMPARE(bar->statusLabel()->text(), QStringLiteral("正在连接通讯服务器..."));
    QVERIFY(!bar->connectingLabel()->isHidden());

    m_window->start();
    // Checked without waiting: start() itself asks for the refresh, before any answer from the
    // network.
    QCOMPARE(m_window->homeWorkTime()->lastRefreshTab(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(bar->statusLabel()->text(), QStringLiteral("通讯服务器连接成功"), 5000);
    QVERIFY(!bar->connectedLabel()->isHidden());
    // The echo login succeeded: the session is checked.
    QVERIFY(m_http.waitForRequests("/space/api/login_check.php", 1));

    // Connection lost: the countdown shows, then the final failure.
    m_echo.stopListening();
    // Listening has ended before the clients are dropped; in the other order a quick retry could
    // get through and the failure would not show.
    m_echo.dropClients();
    QTRY_VERIFY_WITH_TIMEOUT(!bar->reconnectButton()->isHidden(), 5000);
    // The opening bracket belongs to the countdown, as in "重新连接(" followed by the remaining time.
    // The bare text further down means that the countdown has run out.
    QVERIFY(bar->reconnectButton()->text().startsWith(QStringLiteral("重新连接(")));
    QCOMPARE(bar->statusLabel()->text(), QStringLiteral("通讯服务器连接失败"));
    QVERIFY(!bar->disconnectedLabel()->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(bar->reconnectButton()->text(), QStringLiteral("重新连接"), 20000);
    QCOMPARE(bar->statusLabel()->text(), QStringLiteral("通讯服务器连接失败"));

    // The button tries once more at once.
    QVERIFY(m_echo.listen(m_echo.port()));
    // The server listens again on its old port, the one the demo service was given at the start,
    // so this attempt can reach it.
    bar->reconnectButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(bar->statusLabel()->text(), QStringLiteral("通讯服务器连接成功"), 5000);
    QVERIFY(bar->reconnectButton()->isHidden());
}

void tst_ShellMainWindow::invitationAcceptedAfterRings()
{
    QSignalSpy hide(m_window, &UIMainWindow::sigHideMainWnd);
    QSignalSpy top(m_window, &UIMainWindow::sigSetTopHint);
    m_rings = 0;
    // Stays -1 if the answering timer never ran, which differs from an answer given before any
    // ring.
    int ringsWhenAnswered = -1;
    m_boxTexts.clear();
    DialogMessage::setModalHook([&](DialogMessage* box) {
        m_boxTexts << box->text();
        // The locals are still alive when this fires, since the box stays open until 4600 ms. A
        // failing QCOMPARE leaves only the lambda, but it still marks the test as failed.
        QTimer::singleShot(1500, [&] { QCOMPARE(m_rings, 0); });
        // With the box as context object the timer is dropped if the box goes first.
        QTimer::singleShot(4600, box, [&, box] {
            ringsWhenAnswered = m_rings;
            box->done(1);
        });
    });
    m_window->on_echo_server_coach(coach("t1", "3"));

    QCOMPARE(m_boxTexts, QStringList{QStringLiteral("来自老师t1的语音邀请...")});
    QCOMPARE(ringsWhenAnswered, 2);
    QCOMPARE(top.count(), 1);
    QVERIFY(!m_window->ringing());
    HomeWorkTimeStudio* room = m_window->room();
    QVERIFY(room);
    // The room has no parent widget, so Qt's parent-child rule alone would not delete it with the
    // main window.
    QVERIFY(room->isWindow() && !room->parentWidget());
    QVERIFY(room->isVisible() && room->isInRoom());
    QCOMPARE((QStringList{room->stream(), room->roomKey(), room->questionId(), room->fromId(), room->fromName(),
                          room->status(), room->pageName()}),
             (QStringList{"stream-t1", "room-t1", "q-t1", "t1", "老师t1", "3", "作业辅导"}));
    QCOMPARE(hide.count(), 1);
    // True asks for the main window to be hidden while the room is open; roomClosed expects the
    // same signal with false.
    QCOMPARE(hide.at(0).at(0).toBool(), true);
    QCOMPARE(m_window->lastInviter(), QStringLiteral("t1"));
    QVERIFY(m_http.waitForRequests("/api/log.php", 1));
    // The room's own logs follow it.
    QStringList logs;
    // The bodies arrive percent-encoded and are decoded before they are searched.
    for (const HttpRequest& request : m_http.requestsTo("/api/log.php"))
        logs << QUrl::fromPercentEncoding(request.body);
    QCOMPARE(logs.filter("accept_invite").size(), 1);
    QTest::qWait(2300); // no further ring comes within this time
    QCOMPARE(m_rings, 2); // the ring stopped with the answer
}

void tst_ShellMainWindow::invitationRefused()
{
    // Still t1's room from the test before; refusing someone else must leave this very object and
    // its tutor in place.
    HomeWorkTimeStudio* room = m_window->room();
    answerInvitation(0);
    m_window->on_echo_server_coach(coach("t2", ""));
    QCOMPARE(m_boxTexts, QStringList{QStringLiteral("来自老师t2的视频邀请...")});
    // The refusal travels over the socket, so it reaches the server some time after the call has
    // returned.
    QTRY_COMPARE_WITH_TIMEOUT(refusalsTo("t2"), 1, 3000);
    QVERIFY(!m_window->ringing());
    QCOMPARE(m_window->room(), room);
    QCOMPARE(room->fromId(), QStringLiteral("t1"));
    // The last inviter changes with a refused invitation too, so it can differ from the tutor in
    // the room.
    QCOMPARE(m_window->lastInviter(), QStringLiteral("t2"));
}

// The first box is left unanswered until its countdown ends; a second box then tells the student
// about it.
void tst_ShellMainWindow::invitationTimesOut()
{
    DialogMessage::setCountdownTickMs(5);
    QStringList texts;
    // Starts as true, so the check below also fails if the second box never appears.
    bool cancelShown = true;
    DialogMessage::setModalHook([&](DialogMessage* box) {
        texts << box->text();
        // On the first box this is false and the hook leaves it alone; only the notice is closed
        // by hand.
        if (texts.size() == 2) {
            cancelShown = !box->cancelButton()->isHidden();
            box->done(1);
        }
    });
    m_window->on_echo_server_coach(coach("t3"));
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.at(1),
             QStringLiteral("老师邀请了您，您未接受，稍后老师会把解答步骤发送给您，在[学习记录]注意查看。"));
    QVERIFY(!cancelShown);
    QTest::qWait(300); // no refusal is sent within this time
    QCOMPARE(refusalsTo("t3"), 0);
    QVERIFY(!m_window->ringing());
    QCOMPARE(m_window->lastInviter(), QStringLiteral("t3"));
}

// The second invitation arrives while the call for the first is still waiting in its box. It
// changes that box instead of opening another.
void tst_ShellMainWindow::newerInvitationReplacesTheShownOne()
{
    m_rings = 0;
    QStringList shown;
    DialogMessage::setModalHook([&](DialogMessage* box) {
        shown << box->text();
        QTimer::singleShot(50, [&, box] {
            // A nested call: it returns at once, with the new text already in the box.
            m_window->on_echo_server_coach(coach("t5", "3"));
            shown << box->text();
            box->done(1);
        });
    });
    m_window->on_echo_server_coach(coach("t4"));
    // Two entries, one from the hook and one from after the nested call. A second box would have
    // run the hook again and added a third.
    QCOMPARE(shown, (QStringList{QStringLiteral("来自老师t4的视频邀请..."), QStringLiteral("来自老师t5的语音邀请...")}));
    // The accepted invitation is the one the box showed last.
    QCOMPARE(m_window->room()->fromId(), QStringLiteral("t5"));
    QCOMPARE(m_window->room()->status(), QStringLiteral("3"));
    QCOMPARE(m_window->lastInviter(), QStringLiteral("t5"));
    // Nobody pressed cancel for t4; being replaced is enough to send that tutor a refusal.
    QTRY_COMPARE_WITH_TIMEOUT(refusalsTo("t4"), 1, 3000);
    QVERIFY(!m_window->ringing());
    QTest::qWait(2300); // no ring comes within this time
    QCOMPARE(m_rings, 0); // no second ring timer was left behind
}

// Needs t5's room, left open by the test before. A further invitation from t5 brings no box, while
// one from another tutor still does.
void tst_ShellMainWindow::repeatedInvitationInRoomIsDropped()
{
    QVERIFY(m_window->room()->isInRoom());
    int boxes = 0;
    DialogMessage::setModalHook([&](DialogMessage* box) {
        ++boxes;
        // Refused, so that t5's room stays as it is.
        box->done(0);
    });
    m_window->on_echo_server_coach(coach("t5"));
    QCOMPARE(boxes, 0);
    QCOMPARE(m_window->room()->fromId(), QStringLiteral("t5"));
    m_window->on_echo_server_coach(coach("t6"));
    QCOMPARE(boxes, 1);
    QCOMPARE(m_window->lastInviter(), QStringLiteral("t6"));
}

void tst_ShellMainWindow::roomClosed()
{
    // Back in t6's room, then the student leaves it.
    answerInvitation(1);
    m_window->on_echo_server_coach(coach("t6"));
    HomeWorkTimeStudio* room = m_window->room();
    QVERIFY(room->isInRoom());
    // Taken after the room has opened, so that only the refresh caused by leaving is counted.
    const int refreshes = m_window->homeWorkTime()->refreshCount();
    QSignalSpy hide(m_window, &UIMainWindow::sigHideMainWnd);
    QString asked;
    DialogMessage::setModalHook([&](DialogMessage* box) {
        asked = box->text();
        box->done(1);
    });
    // OK leaves the queue; the reply closes the room.
    room->close();
    QCOMPARE(asked, QStringLiteral("是否要退出直播间？"));
    // The main window comes back only after the service has answered the leave request, hence the
    // wait.
    QTRY_COMPARE(hide.count(), 1);
    QCOMPARE(hide.at(0).at(0).toBool(), false);
    QVERIFY(m_window->lastInviter().isEmpty());
    QCOMPARE(m_window->homeWorkTime()->refreshCount(), refreshes + 1);
    QCOMPARE(m_window->homeWorkTime()->lastRefreshTab(), 2);
}

// The room's videos draw into native windows. Qt makes every widget of such
// a window's parent widget native as well, and those die with the top-level
// X window that each invitation makes anew (the window flags of the top
// hint): the main window then stayed half drawn.
void tst_ShellMainWindow::roomVideosMakeNoMainWindowWidgetNative()
{
    // Counts the joins of the whole run. Earlier rooms have joined too, so the number is compared
    // with the one taken just before this invitation.
    auto queueJoins = [this] {
        int joins = 0;
        for (const HttpRequest& request : m_http.requestsTo("/kbtv/homework_action.php"))
            joins += request.formValue("method") == QLatin1String("joinMicQueue");
        return joins;
    };
    const int joins = queueJoins();
    answerInvitation(1);
    m_window->on_echo_server_coach(coach("t7"));
    HomeWorkTimeStudio* room = m_window->room();
    QVERIFY(room->isVisible());
    // internalWinId() only reports an existing native window. winId() would create one and so
    // bring about what is being waited for.
    QTRY_VERIFY(room->illustrate()->renderArea()->internalWinId());
    // Queued, so that the leave below is the service's to grant.
    QTRY_VERIFY(queueJoins() > joins);
    QStringList native;
    for (QWidget* widget : m_window->findChildren<QWidget*>()) {
        // Top-level windows are native anyway and the room's own widgets may be, so both are
        // passed over.
        if (!widget->isWindow() && !room->isAncestorOf(widget) && widget->testAttribute(Qt::WA_NativeWindow))
            native << QString::fromLatin1(widget->metaObject()->className());
    }
    QVERIFY2(native.isEmpty(), qPrintable(native.join(", ")));
    DialogMessage::setModalHook([](DialogMessage* box) { box->done(1); });
    room->close();
    // Waits for the service's reply, so that the next test does not start with the room still
    // open.
    QTRY_VERIFY(!room->isVisible());
}

void tst_ShellMainWindow::answeredNotice_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opens");
    QTest::newRow("取消") << 0 << false;
    QTest::newRow("查看") << 1 << true;
}

void tst_ShellMainWindow::answeredNotice()
{
    QFETCH(int, answer);
    QFETCH(bool, opens);
    // Leaves the homework page first; otherwise the switch the notice makes could not be seen.
    // Items count from 1 and pages from 0, so item 3 is page 2.
    m_window->toolControl()->clickItem(3);
    QCOMPARE(m_window->currentPage(), 2);
    // Earlier rows and tests may have left records, so the checks look for one more than this
    // number.
    const int before = records("Pagora").size();
    QString text, okText, cancelText;
    DialogMessage::setModalHook([&](DialogMessage* box) {
        text = box->text();
        okText = box->okButton()->text();
        cancelText = box->cancelButton()->text();
        box->done(answer);
    });
    AnsweredFormat answered;
    // Slashes, dots and a question mark would change the address if taken literally; the id has to
    // arrive as "42%2F..%2Fx%3Fy", a single path segment.
    answered.questionId = "42/../x?y";
    answered.questionTitle = QStringLiteral("二次函数");
    m_window->on_echo_server_answered(answered);
    QCOMPARE(text, QStringLiteral("您的提问【二次函数】已被老师解答"));
    QCOMPARE(okText, QStringLiteral("查看"));
    QCOMPARE(cancelText, QStringLiteral("取消"));
    QVERIFY(m_window->toolControl()->button(2)->isChecked());
    QCOMPARE(m_window->currentPage(), 1);
    QCOMPARE(m_window->currentPageName(), QStringLiteral("作业辅导"));
    QCOMPARE(m_window->pageStack()->currentWidget(), m_window->homeWorkTime());
    if (!opens) {
        QTest::qWait(300); // no browser starts within this time
        QCOMPARE(records("Pagora").size(), before);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(records("Pagora").size(), before + 1, 5000);
    const QString page = QUrl(m_http.baseUrl()).host() + ":" + QString::number(m_http.port())
        + "/forum/42%2F..%2Fx%3Fy/?channel=tv_ask";
    // The page address is encoded a second time as a parameter of the login address, so "%2F" in
    // it becomes "%252F".
    const QString expected = m_http.baseUrl() + "/login/v/?url="
        + QString::fromUtf8(QUrl::toPercentEncoding("http://" + page));
    // The newest start is read as first(). The line break after the address makes the match exact
    // at its end.
    QVERIFY2(records("Pagora").first().contains("arg=" + expected + "\n"), qPrintable(records("Pagora").first()));
    // User name and credential reach the browser through its standard input.
    QVERIFY(records("Pagora").first().contains("stdin=demo\n" + demoCredential("demo123")));
}

void tst_ShellMainWindow::webSiteTab()
{
    // The browser start of the test before must have ended before another one is asked for.
    QTRY_VERIFY_WITH_TIMEOUT(!StartExternalProcessEx::instance()->isRunning(), 5000);
    m_window->toolControl()->clickItem(3);
    const int before = records("Pagora").size();
    m_window->toolControl()->clickItem(1);
    QTRY_COMPARE_WITH_TIMEOUT(records("Pagora").size(), before + 1, 5000);
    const QString expected = m_http.baseUrl() + "/login/v/?url="
        + QString::fromUtf8(QUrl::toPercentEncoding("https://127.0.0.1:" + QString::number(m_http.port()) + "/"));
    QVERIFY2(records("Pagora").first().contains("arg=" + expected + "\n"), qPrintable(records("Pagora").first()));
    // Item 1 only opens the browser: the page and the checked button stay those of item 3.
    QCOMPARE(m_window->pageStack()->currentWidget(), m_window->fullTimeTutor());
    QVERIFY(m_window->toolControl()->button(3)->isChecked());
}

void tst_ShellMainWindow::dockingPanel()
{
    UIAdsorption* panel = m_window->adsorption();
    UIMiniAdsorption* strip = m_window->miniAdsorption();
    UIHomeWorkTime* homework = m_window->homeWorkTime();
    SubmitQuestionInf question;
    // A question put 30 seconds ago.
    question.start_time = int(QDateTime::currentSecsSinceEpoch()) - 30;
    question.estimation_time = 8;
    question.similar = "true";

    // Each tab switch asks for the pending question; its answer comes first.
    auto showTab = [&](int item) {
        m_window->toolControl()->clickItem(item);
        settleHomework();
    };
    // Earlier tests may have left refreshes without an answer.
    settleHomework();
    showTab(2);
    // The homework tab is showing, so a waiting question brings up no panel.
    emit homework->sigQuestionInf(true, question);
    QVERIFY(panel->isHidden());

    const int tutorRefreshes = m_window->fullTimeTutor()->refreshCount();
    showTab(3);
    QCOMPARE(homework->lastRefreshTab(), 3);
    QCOMPARE(m_window->fullTimeTutor()->refreshCount(), tutorRefreshes + 1);
    emit homework->sigQuestionInf(true, question);
    QVERIFY(!panel->isHidden());
    QVERIFY(strip->isHidden());
    const QSize size = m_window->size();
    // Integer arithmetic: in a window of 1436 by 760 the panel sits at x = 1436 - 480 + 2 = 958
    // and y = 380 - 72 = 308. The 2 lets it reach two pixels past the right edge.
    QCOMPARE(panel->geometry(), QRect(size.width() - 480 + 2, size.height() / 2 - 145 / 2, 480, 145));

    // Switched to the strip and back.
    panel->findChild<QPushButton*>("switchButton")->click();
    // The panel does not hide within the click itself, so this waits.
    QTRY_VERIFY_WITH_TIMEOUT(panel->isHidden(), 2000);
    QVERIFY(!strip->isHidden());
    // By the same rule the strip sits at x = 1288 and y = 380 - 22 = 358 in a window of that size.
    QCOMPARE(strip->geometry(), QRect(size.width() - 150 + 2, size.height() / 2 - 45 / 2, 150, 45));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!panel->isHidden());
    QVERIFY(strip->isHidden());
    // The panel is visible at once but may reach its place only later.
    QTRY_COMPARE_WITH_TIMEOUT(panel->pos(), QPoint(size.width() - 480 + 2, size.height() / 2 - 145 / 2), 2000);

    // A resize keeps it docked.
    m_window->resize(1200, 700);
    // Expected at x = 722 and y = 350 - 72 = 278, straight after the resize.
    QCOMPARE(panel->geometry(), QRect(1200 - 480 + 2, 350 - 145 / 2, 480, 145));

    // An action switches to the homework tab without refreshing it and hands the action on.
    const int refreshes = homework->refreshCount();
    panel->findChild<QPushButton*>("viewAnswersButton")->click();
    QCOMPARE(m_window->currentPage(), 1);
    QVERIFY(m_window->toolControl()->button(2)->isChecked());
    QCOMPARE(homework->refreshCount(), refreshes);
    QCOMPARE(homework->lastCommand(), int(OperateViewSimilar));
    QVERIFY(panel->isHidden());
    // A click on the tab refreshes even though its page is already showing, unlike the switch made
    // by the panel's action.
    m_window->toolControl()->clickItem(2);
    QCOMPARE(homework->refreshCount(), refreshes + 1);

    // No waiting question any more: panel and strip go.
    m_window->toolControl()->clickItem(3);
    // The signals are emitted directly after the click and checked at once, so this does not wait
    // for the service's reply.
    emit homework->sigQuestionInf(true, question);
    emit homework->sigQuestionInf(false, SubmitQuestionInf());
    QVERIFY(panel->isHidden() && strip->isHidden());
}

QTEST_MAIN(tst_ShellMainWindow)
#include "tst_shell_mainwindow.moc"
