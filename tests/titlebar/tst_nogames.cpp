// The no-games lock dialog and the next-start dialog against the stand-in
// service: page flow, the PIN field, exact request URLs, the service's answers.
#include "TitleFixture.h"

#include "TitleBar/UIForbidGameMode.h"
#include "TitleBar/UITitleNoGames.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace titletest;
using standin::HttpRequest;
using standin::HttpResponse;

// Checks that the lock dialog sends the right request at the right moment and goes to the right
// page on the service's answer. Most cases open a page, type a PIN through enter() and compare the
// server's recorded targets as whole strings, so parameter order and encoding count too. A lock
// takes two equal entries before anything is sent, an unlock takes one. The next-start choice
// lives in a stored setting shared by the success page and UIForbidGameMode, so cases that depend
// on it write it first. scriptLock() replaces the service's answers for one case, and init()
// brings the demo service back.
class tst_NoGames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pinFieldTakesDigitsOnly();
    void pinLettersTable();
    void closeButtonOnIntroductionOnly_data();
    void closeButtonOnIntroductionOnly();
    void lockFlowSendsExactRequests();
    void differentRepeatSendsNothing();
    void refusedLockStartsOver();
    void unlockPages_data();
    void unlockPages();
    void unlockFailures_data();
    void unlockFailures();
    void quitPageTipStaysWhileTyping();
    void cancelSendsNothing();
    void successPageResetsNextStart();
    void nextStartDialog_data();
    void nextStartDialog();

private:
    QLineEdit* field(UITitleNoGames& dlg) { return dlg.passwordPage()->findChild<QLineEdit*>("inter_lineEdit"); }
    void enter(UITitleNoGames& dlg, const QString& digits);
    // Takes the type together with what follows it: "lock&pwd=" and the letters give the complete
    // target of a lock request.
    QString lockUrl(const QString& rest) const
    {
        return QStringLiteral("/space/api/game_pwd.php?user_name=demo&type=") + rest;
    }
    // Returns the raw targets in the order the server holds them, so one comparison checks both
    // the number of requests and their exact text.
    QStringList lockTargets() const
    {
        QStringList out;
        for (const HttpRequest& r : m_server->requestsTo("/space/api/game_pwd.php"))
            out << QString::fromUtf8(r.target);
        return out;
    }
    // A lock service whose answers the test sets per type.
    void scriptLock(const QHash<QString, HttpResponse>& answers)
    {
        // The answers are captured by value because the handler stays on the server after the
        // caller's table is gone. A type missing from the table is answered with status 200, so a
        // case scripts just the answer it is about.
        m_server->on("GET", "/space/api/game_pwd.php", [answers](const HttpRequest& request) {
            return answers.value(request.queryValue(QStringLiteral("type")),
                                 HttpResponse::json(R"({"status":200,"message":""})"));
        });
    }

    // Declared before the environment and so destroyed after it, as the environment is built on
    // the server's address.
    std::unique_ptr<standin::StandinHttpServer> m_server;
    std::unique_ptr<standin::ClientTestEnv> m_env;
};

void tst_NoGames::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariants. The page type must be a registered metatype
    // for unlockPages() to read it back from the spy.
    qRegisterMetaType<StackedType>();
    m_server = std::make_unique<standin::StandinHttpServer>();
    QVERIFY(m_server->listen());
    m_env = std::make_unique<standin::ClientTestEnv>(m_server->baseUrl());
    currentUserName = QStringLiteral("demo");
}

void tst_NoGames::init()
{
    // A fresh demo service (and so a fresh lock) for every case.
    standin::installDemoService(*m_server);
    m_server->clearRequests();
}

void tst_NoGames::cleanup()
{
    // Toasts are top-level windows that outlive the dialog. One left open would show up in the
    // next case's toastTexts().
    closeToasts();
}

// Types into the password page that is currently shown and confirms it. The text is not emptied
// first, so a caller that follows a refused entry clears the field itself.
void tst_NoGames::enter(UITitleNoGames& dlg, const QString& digits)
{
    QLineEdit* edit = field(dlg);
    edit->setFocus();
    // The field is never really empty but holds blanks between the digit places, so the cursor has
    // to start in front of them for the first digit to land in the first place.
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, digits);
    QTest::mouseClick(dlg.passwordPage()->findChild<QPushButton*>("sure_button"), Qt::LeftButton);
}

void tst_NoGames::pinFieldTakesDigitsOnly()
{
    UITitleNoGames dlg;
    dlg.showPage(PageNewPassword);
    QLineEdit* edit = field(dlg);
    // Four digits with three blanks between neighbours need nine blanks, and these are there from
    // the start. Digits are added to them, so a full field is 13 characters long.
    QCOMPARE(edit->text(), QString(9, QLatin1Char(' ')));
    QTest::keyClicks(edit, "a1 b2");
    // The letters and the typed blank are dropped. The digits land at positions 0 and 4, and the
    // remaining six blanks keep the other two places open.
    QCOMPARE(edit->text(), QStringLiteral("1   2      "));
    QVERIFY(!StackedPassword::isComplete(edit->text()));
    QTest::keyClicks(edit, "34");
    QCOMPARE(edit->text(), QStringLiteral("1   2   3   4"));
    QVERIFY(StackedPassword::isComplete(edit->text()));

    // A double click or a drag selects nothing.
    QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(!edit->hasSelectedText());
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 20));
    // The move is built by hand to carry the held left button, which is what makes it a drag over
    // the text.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &move);
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));
    QVERIFY(!edit->hasSelectedText());
}

// The table is checked by its properties and not by its contents: a digit gives exactly one
// letter, and ten digits give ten different ones, so two PINs cannot end up as the same letters.
void tst_NoGames::pinLettersTable()
{
    QSet<QChar> letters;
    for (int d = 0; d < 10; ++d) {
        const QString one = StackedPassword::encodePin(QString::number(d));
        QCOMPARE(one.size(), 1);
        QVERIFY(one.at(0).isLetter());
        letters.insert(one.at(0));
    }
    QCOMPARE(letters.size(), 10);
    // Encoding skips the field's blanks, so the text can be passed as it stands in the field and
    // still gives four letters.
    const QString pin = StackedPassword::encodePin(QStringLiteral("1   2   3   4"));
    QCOMPARE(pin.size(), 4);
    QCOMPARE(pin, StackedPassword::encodePin("1") + StackedPassword::encodePin("2") + StackedPassword::encodePin("3")
                      + StackedPassword::encodePin("4"));
}

// The pages are given as numbers and cast to StackedType in the test. The title changes with the
// unlock pages, 4 to 6.
void tst_NoGames::closeButtonOnIntroductionOnly_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("closeVisible");
    QTest::addColumn<QString>("title");
    QTest::newRow("introduction") << 0 << true << "禁止游戏模式";
    QTest::newRow("new PIN") << 1 << false << "禁止游戏模式";
    QTest::newRow("success") << 3 << false << "禁止游戏模式";
    QTest::newRow("unlock") << 4 << false << "解除禁止游戏模式";
    QTest::newRow("unlock quit") << 5 << false << "解除禁止游戏模式";
    QTest::newRow("unlock switch") << 6 << false << "解除禁止游戏模式";
}

void tst_NoGames::closeButtonOnIntroductionOnly()
{
    QFETCH(int, page);
    QFETCH(bool, closeVisible);
    QFETCH(QString, title);
    UITitleNoGames dlg;
    dlg.showPage(StackedType(page));
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.findChild<QPushButton*>("close_button")->isVisible(), closeVisible);
    QCOMPARE(labelText(&dlg, "title_label"), title);
}

// Follows a lock from the introduction to the closed dialog. The first entry is held in the
// dialog, the equal second one sends the request, the service's answer brings up the success page,
// and confirming that page sends the next-start choice.
void tst_NoGames::lockFlowSendsExactRequests()
{
    UITitleNoGames dlg;
    // The spy must be connected before the flow starts, as it records just what is emitted after
    // its creation.
    QSignalSpy locked(&dlg, &UITitleNoGames::sigLock);
    dlg.showPage(PageSetting);
    QTest::mouseClick(dlg.settingPage()->findChild<QPushButton*>("no_game_button"), Qt::LeftButton);
    QCOMPARE(dlg.passwordPage()->pageType(), PageNewPassword);
    QCOMPARE(labelText(dlg.passwordPage(), "input_label"), QStringLiteral("输入密码 "));

    enter(dlg, "1234");
    QCOMPARE(dlg.passwordPage()->pageType(), PageRepeatPassword);
    QCOMPARE(labelText(dlg.passwordPage(), "input_label"), QStringLiteral("再次输入密码 "));
    QCOMPARE(field(dlg)->text(), QString(9, QLatin1Char(' ')));
    // The first entry alone must send nothing, since a mistyped PIN would lock the user out.
    QVERIFY(lockTargets().isEmpty());

    enter(dlg, "1234");
    const QString letters = StackedPassword::encodePin("1   2   3   4");
    QVERIFY(m_server->waitForRequests("/space/api/game_pwd.php", 1));
    QCOMPARE(lockTargets(), QStringList{lockUrl("lock&pwd=" + letters)});
    // The PIN is gone from the field as soon as it is sent.
    QCOMPARE(field(dlg)->text(), QString(9, QLatin1Char(' ')));

    // The signal waits for the service's answer, so it is given time; the page is compared only
    // after it has come.
    QTRY_COMPARE(locked.count(), 1);
    QCOMPARE(dlg.findChild<QStackedWidget*>()->currentWidget(), static_cast<QWidget*>(dlg.successPage()));
    QCOMPARE(nogames::readNextStartStatus(), 0);

    dlg.successPage()->checkBox()->click();
    // The tick is stored at the click, while the service hears of it when the page is confirmed
    // below.
    QCOMPARE(nogames::readNextStartStatus(), 1);
    QTest::mouseClick(dlg.successPage()->findChild<QPushButton*>("determine_button"), Qt::LeftButton);
    QTRY_VERIFY(!dlg.isVisible());
    QCOMPARE(lockTargets().last(), lockUrl("nextloginstatus&next=1"));
    // The PIN never reaches the log in the clear.
    QVERIFY(!standin::ClientTestEnv::logText().contains("pwd=" + letters));
}

// An entry can fail in two ways without a request: with fewer than four digits it stays on the
// first page, and as a repeat that differs it stays on the repeat page with the first entry kept.
void tst_NoGames::differentRepeatSendsNothing()
{
    UITitleNoGames dlg;
    dlg.showPage(PageNewPassword);
    enter(dlg, "12");
    QCOMPARE(labelText(dlg.passwordPage(), "tip_info_label"), QStringLiteral("请输入密码"));
    QCOMPARE(dlg.passwordPage()->pageType(), PageNewPassword);
    // Digits left from the refused entry would mix with the new ones, as enter() types in front of
    // whatever the field holds.
    field(dlg)->clear();
    enter(dlg, "1234");
    enter(dlg, "4321");
    QCOMPARE(dlg.passwordPage()->pageType(), PageRepeatPassword);
    QCOMPARE(labelText(dlg.passwordPage(), "tip_info_label"), QStringLiteral("输入的密码前后不一致"));
    QVERIFY(dlg.passwordPage()->findChild<QLabel*>("tip_info_label")->isVisible());
    // The repeat matches the first entry, which is still held: one request.
    field(dlg)->clear();
    enter(dlg, "1234");
    QVERIFY(m_server->waitForRequests("/space/api/game_pwd.php", 1));
    QTest::qWait(100); // no second request comes within this time
    QCOMPARE(lockTargets().size(), 1);
}

// The service's own message is shown in a box, and the dialog neither reports a lock nor goes on
// to the success page.
void tst_NoGames::refusedLockStartsOver()
{
    scriptLock({{"lock", HttpResponse::json(R"({"status":4,"message":"密码格式不对"})")}});
    MessageBoxes boxes;
    UITitleNoGames dlg;
    QSignalSpy locked(&dlg, &UITitleNoGames::sigLock);
    dlg.showPage(PageNewPassword);
    enter(dlg, "1234");
    enter(dlg, "1234");
    QTRY_COMPARE(boxes.texts, QStringList{"密码格式不对"});
    QCOMPARE(locked.count(), 0);
    // The first entry left with the request: the new PIN is asked for twice again.
    QCOMPARE(dlg.passwordPage()->pageType(), PageNewPassword);
    QCOMPARE(labelText(dlg.passwordPage(), "input_label"), QStringLiteral("输入密码 "));
}

// The three unlock pages send the same request. Just the one reached from the lock button confirms
// with a toast; the other two belong to quitting and switching user.
void tst_NoGames::unlockPages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("toast");
    QTest::newRow("lock button") << 4 << true;
    QTest::newRow("quit") << 5 << false;
    QTest::newRow("switch user") << 6 << false;
}

void tst_NoGames::unlockPages()
{
    QFETCH(int, page);
    QFETCH(bool, toast);
    const QString letters = StackedPassword::encodePin("2   4   6   8");
    scriptLock({{"unlock", HttpResponse::json(R"({"status":200,"message":"ok"})")}});
    UITitleNoGames dlg;
    QSignalSpy unlocked(&dlg, &UITitleNoGames::sigUnlock);
    dlg.showPage(StackedType(page));
    QCOMPARE(labelText(dlg.passwordPage(), "input_label"), QStringLiteral("输入解锁密码 "));
    enter(dlg, "2468");
    QTRY_COMPARE(unlocked.count(), 1);
    // The signal carries the page it was unlocked on, which lets a receiver tell a quit from a
    // switch of user or a plain unlock.
    QCOMPARE(unlocked.at(0).at(0).value<StackedType>(), StackedType(page));
    QCOMPARE(lockTargets(), QStringList{lockUrl("unlock&pwd=" + letters)});
    // Read without waiting: the toast has to be up by the time the signal has been seen.
    QCOMPARE(toastTexts().contains("解锁成功"), toast);
}

// Both refusals give the same tip in place of the service's message, so "not locked" looks like a
// wrong PIN. A broken connection has a text of its own and does not blame the PIN.
void tst_NoGames::unlockFailures_data()
{
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("tip");
    QTest::newRow("wrong PIN") << false << QByteArray(R"({"status":2,"message":"密码错误"})")
                               << "密码不正确，忘记密码请联系客服解锁";
    QTest::newRow("not locked") << false << QByteArray(R"({"status":1,"message":"未锁定"})")
                                << "密码不正确，忘记密码请联系客服解锁";
    QTest::newRow("network error") << true << QByteArray() << "网络请求异常";
}

void tst_NoGames::unlockFailures()
{
    QFETCH(bool, drop);
    QFETCH(QByteArray, reply);
    QFETCH(QString, tip);
    HttpResponse answer = HttpResponse::json(reply);
    // When the connection is dropped the reply body does not matter, so that row leaves it empty.
    answer.dropConnection = drop;
    scriptLock({{"unlock", answer}});
    UITitleNoGames dlg;
    QSignalSpy unlocked(&dlg, &UITitleNoGames::sigUnlock);
    dlg.showPage(PageUnlockQuit);
    enter(dlg, "1357");
    QTRY_COMPARE(labelText(dlg.passwordPage(), "tip_info_label"), tip);
    QVERIFY(dlg.passwordPage()->findChild<QLabel*>("tip_picture_label")->isVisible());
    QCOMPARE(unlocked.count(), 0);
    // A failed unlock leaves the dialog open, so another PIN can be entered.
    QVERIFY(dlg.isVisible());
}

// The switch-user page opens with a tip that explains why a PIN is asked for, so typing must not
// remove it. On the plain page a tip is an error message and goes with the next digit.
void tst_NoGames::quitPageTipStaysWhileTyping()
{
    UITitleNoGames dlg;
    dlg.showPage(PageUnlockSwitchUser);
    auto* tip = dlg.passwordPage()->findChild<QLabel*>("tip_info_label");
    QCOMPARE(tip->text(), QStringLiteral("关闭客户端需要输入密码"));
    QVERIFY(tip->isVisible());
    QTest::keyClicks(field(dlg), "12");
    QVERIFY(tip->isVisible());
    QTest::mouseClick(dlg.passwordPage()->findChild<QPushButton*>("sure_button"), Qt::LeftButton);
    // Two digits are refused by the dialog itself, with the same text as a wrong PIN. That is why
    // the tip can be compared at once and the server has seen nothing.
    QCOMPARE(tip->text(), QStringLiteral("密码不正确，忘记密码请联系客服解锁"));
    QVERIFY(lockTargets().isEmpty());

    // On the plain unlock page typing clears the tip.
    dlg.showPage(PageUnlock);
    // Confirming the untouched field is the quickest way to raise the error tip that the next
    // digit has to clear.
    QTest::mouseClick(dlg.passwordPage()->findChild<QPushButton*>("sure_button"), Qt::LeftButton);
    QVERIFY(tip->isVisible());
    QTest::keyClicks(field(dlg), "1");
    QVERIFY(!tip->isVisible());
}

void tst_NoGames::cancelSendsNothing()
{
    UITitleNoGames dlg;
    QSignalSpy unlocked(&dlg, &UITitleNoGames::sigUnlock);
    dlg.showPage(PageUnlockQuit);
    // A complete PIN is typed on purpose: cancelling must drop it although it could have been
    // sent, and must wipe it from the field.
    QTest::keyClicks(field(dlg), "1234");
    QTest::mouseClick(dlg.passwordPage()->findChild<QPushButton*>("cancel_button"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(field(dlg)->text(), QString(9, QLatin1Char(' ')));
    QTest::qWait(50); // nothing is sent within this time
    QVERIFY(lockTargets().isEmpty());
    QCOMPARE(unlocked.count(), 0);
}

// A new lock starts with the next-start choice off. The stored value and the tick are both set
// beforehand, since the reset could not be seen from a state that is already 0.
void tst_NoGames::successPageResetsNextStart()
{
    nogames::writeNextStartStatus(1);
    UITitleNoGames dlg;
    dlg.successPage()->checkBox()->setChecked(true);
    scriptLock({{"lock", HttpResponse::json(R"({"status":200,"message":""})")}});
    dlg.showPage(PageNewPassword);
    enter(dlg, "1111");
    enter(dlg, "1111");
    QTRY_COMPARE(dlg.currentType(), PageSuccess);
    QVERIFY(!dlg.successPage()->checkBox()->isChecked());
    QCOMPARE(nogames::readNextStartStatus(), 0);
    QCOMPARE(dlg.successPage()->nextStartValue(), 0);
}

// The stored column is the raw text put into the settings file. The next column is the value
// expected both in the settings and in the request.
void tst_NoGames::nextStartDialog_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("toast");
    QTest::newRow("stored 1, untouched") << "1" << false << QByteArray(R"({"status":200})") << "1" << "";
    QTest::newRow("missing, untouched") << "" << false << QByteArray(R"({"status":200})") << "0" << "";
    // Text that is not a number counts as 0, the same as a missing entry.
    QTest::newRow("not a number reads 0") << "x" << false << QByteArray(R"({"status":200})") << "0" << "";
    QTest::newRow("stored 0, ticked") << "0" << true << QByteArray(R"({"status":200})") << "1" << "设置成功";
    // The new value is stored before the service is asked, so a refusal changes the toast but not
    // the value sent.
    QTest::newRow("stored 1, unticked, refused") << "1" << true << QByteArray(R"({"status":1,"message":"x"})") << "0"
                                                 << "设置失败";
}

void tst_NoGames::nextStartDialog()
{
    QFETCH(QString, stored);
    QFETCH(bool, toggle);
    QFETCH(QByteArray, reply);
    QFETCH(QString, next);
    QFETCH(QString, toast);
    {
        // The inner block matters: the QSettings destructor writes pending changes to the file
        // before the dialog reads it.
        QSettings settings(m_env->dir() + "/config.ini", QSettings::IniFormat);
        if (stored.isEmpty())
            settings.remove("Lock/nextStartStatus");
        else
            settings.setValue("Lock/nextStartStatus", stored);
    }
    scriptLock({{"nextloginstatus", HttpResponse::json(reply)}});
    UIForbidGameMode dlg;
    dlg.loadNextStart();
    dlg.show();
    QCOMPARE(dlg.checkBox()->isChecked(), stored == "1");
    if (toggle)
        dlg.checkBox()->click();
    // Compared before the confirm button is pressed, so the value must come from the stored entry
    // or from the click on the box.
    QCOMPARE(nogames::readNextStartStatus(), next.toInt());
    QTest::mouseClick(dlg.findChild<QPushButton*>("sure_define_button"), Qt::LeftButton);
    // The dialog closes at the click and does not stay open for the answer, which is why the
    // outcome is reported by a toast.
    QVERIFY(!dlg.isVisible());
    QVERIFY(m_server->waitForRequests("/space/api/game_pwd.php", 1));
    QCOMPARE(lockTargets(), QStringList{lockUrl("nextloginstatus&next=" + next)});
    if (toast.isEmpty()) {
        // An unchanged choice is still sent but confirmed silently. The pause gives a wrong toast
        // time to appear before its absence is checked.
        QTest::qWait(200); // no toast comes within this time
        QVERIFY(toastTexts().isEmpty());
    } else {
        QTRY_COMPARE(toastTexts(), QStringList{toast});
    }
}

QTEST_MAIN(tst_NoGames)
#include "tst_nogames.moc"
