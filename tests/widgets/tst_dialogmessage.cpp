/*
 * Checks a modal message box from the inside: what it returns for each way of closing it, where
 * its buttons sit, how it counts down, fades in and follows a drag. A modal call blocks the test,
 * so a hook set before the call receives the box while it is up, and there the test clicks, closes
 * or measures it. What the hook sees goes into local variables that are compared once the call has
 * returned. The hook and the length of a countdown tick are static, shared by every box, so they
 * are set before a call and put back after each test.
 */
#include "widgets/DialogMessage.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
// Holds plain copies of the box's state, so a test can compare them after the modal call has
// returned and the box is no longer up.
struct Seen {
    bool okVisible = false;
    bool cancelVisible = false;
    QRect ok;
    QRect cancel;
    QString okText;
    QString cancelText;
    QSize size;
    QRect label;
    QRect close;
};

// Must run while the box is on screen: isVisible() is false for a child of a hidden window, so a
// look taken after closing would report both buttons as hidden.
Seen look(DialogMessage* box)
{
    Seen s;
    s.okVisible = box->okButton()->isVisible();
    s.cancelVisible = box->cancelButton()->isVisible();
    s.ok = box->okButton()->geometry();
    s.cancel = box->cancelButton()->geometry();
    s.okText = box->okButton()->text();
    s.cancelText = box->cancelButton()->text();
    s.size = box->size();
    s.label = box->contentLabel()->geometry();
    s.close = box->closeButton()->geometry();
    return s;
}

// Collects the OK button's text as it stands before each countdown tick.
class TickRecorder : public QObject {
public:
    QStringList texts;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An event filter runs before the watched object handles the event, so the text read here
        // is the one the previous tick left. Returning false lets the tick go on to the box. The
        // cast relies on the filter being installed on a DialogMessage and nothing else.
        if (event->type() == QEvent::Timer)
            texts << static_cast<DialogMessage*>(watched)->okButton()->text();
        return false;
    }
};
} // namespace

class tst_DialogMessage : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void results_data();
    void results();
    void answeredBoxStopsItsTimers();
    void layout_data();
    void layout();
    void invitationCountsDown();
    void invitationReusesBoxWithNewTexts();
    void fadesIn();
    void dragFollowsPointer();
};

// Qt Test calls this after every test function and every data row, also when one fails. Without it
// a hook left over from one test would answer the boxes of the next, and the short ticks would
// stay in force.
void tst_DialogMessage::cleanup()
{
    DialogMessage::setModalHook({});
    DialogMessage::setCountdownTickMs(1000);
}

// The result is 1 for OK, 0 for every way of declining (cancel, close button, Escape, closing the
// window) and 2 when the box runs out of time unanswered.
void tst_DialogMessage::results_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    QTest::newRow("ok") << "ok" << 1;
    QTest::newRow("cancel") << "cancel" << 0;
    QTest::newRow("close button") << "closeButton" << 0;
    QTest::newRow("escape") << "escape" << 0;
    QTest::newRow("window closed") << "close" << 0;
    QTest::newRow("auto-close") << "none-timed" << 2;
    QTest::newRow("countdown") << "none-countdown" << 2;
}

void tst_DialogMessage::results()
{
    QFETCH(QString, action);
    QFETCH(int, expected);
    DialogMessage::setCountdownTickMs(20);
    // The two "none-" actions match no branch, so the hook leaves those boxes alone and they must
    // end by their own timer.
    DialogMessage::setModalHook([action](DialogMessage* box) {
        if (action == "ok")
            QTest::mouseClick(box->okButton(), Qt::LeftButton);
        else if (action == "cancel")
            QTest::mouseClick(box->cancelButton(), Qt::LeftButton);
        else if (action == "closeButton")
            QTest::mouseClick(box->closeButton(), Qt::LeftButton);
        else if (action == "escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (action == "close")
            box->close();
    });
    QElapsedTimer clock;
    clock.start();
    int result = -1;
    if (action == "none-timed")
        result = DialogMessage::showTimedMessage("timed", 3, 300);
    else if (action == "none-countdown")
        result = DialogMessage::showCountdownMessage("count", 3, "接受", "拒绝", 5);
    else
        result = DialogMessage::showMessage("text<br>second line", 3);
    QCOMPARE(result, expected);
    // The box was asked to stay for 300 ms; the bound of 250 leaves some slack for a timer that
    // fires slightly early, yet still catches a box that closes at once.
    if (action == "none-timed")
        QVERIFY2(clock.elapsed() >= 250, "closed before its time");
}

void tst_DialogMessage::answeredBoxStopsItsTimers()
{
    DialogMessage::setCountdownTickMs(20);
    DialogMessage box;
    // Both timers would fall due soon after the answer: one after 50 ms, the other after 2 ticks
    // of 20 ms, about 40 ms. The later wait of 250 ms outlasts both, so a timer still running
    // would have time to change the result from 1.
    box.startAutoClose(50);
    box.startCountdown(2);
    // A zero-delay timer fires once exec() runs its event loop. Calling done() before exec() would
    // not end a loop that has yet to start.
    QTimer::singleShot(0, &box, [&box] { box.done(1); });
    QCOMPARE(box.exec(), 1);
    QTest::qWait(250); // the pending timers change nothing within this time
    QCOMPARE(box.result(), 1);
}

// Bit 1 of the mask asks for OK and bit 2 for cancel, so 3 shows both. A default QRect() in a row
// means that button must be hidden.
void tst_DialogMessage::layout_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QRect>("ok");
    QTest::addColumn<QRect>("cancel");
    QTest::addColumn<QString>("okText");
    QTest::addColumn<QString>("cancelText");
    // The box is 520 wide and a button 130, so a single one is centred at (520 - 130) / 2 = 195. A
    // pair leaves equal margins: 70 on the left, and 520 - (320 + 130) = 70 on the right.
    const QRect centre(195, 170, 130, 30), left(70, 170, 130, 30), right(320, 170, 130, 30);
    const QRect largeCentre(195, 240, 130, 30), largeLeft(60, 240, 130, 30), largeRight(330, 240, 130, 30);
    QTest::newRow("plain 1") << "plain" << 1 << centre << QRect() << "确定" << "";
    QTest::newRow("plain 2") << "plain" << 2 << QRect() << centre << "" << "取消";
    QTest::newRow("plain 3") << "plain" << 3 << left << right << "确定" << "取消";
    QTest::newRow("timed 3") << "timed" << 3 << left << right << "确定" << "取消";
    QTest::newRow("ex 1") << "ex" << 1 << centre << QRect() << "好" << "";
    QTest::newRow("ex 3") << "ex" << 3 << left << right << "好" << "不";
    QTest::newRow("swapped 2") << "swapped" << 2 << QRect() << centre << "" << "不";
    // Swapping shows only with both buttons up, where OK moves to the right; a lone button stays
    // centred, as in the row above. The countdown box uses the swapped order too.
    QTest::newRow("swapped 3") << "swapped" << 3 << right << left << "好" << "不";
    QTest::newRow("countdown 3") << "countdown" << 3 << right << left << "好" << "不";
    QTest::newRow("large 1") << "large" << 1 << largeCentre << QRect() << "好" << "";
    QTest::newRow("large 2") << "large" << 2 << QRect() << largeCentre << "" << "不";
    QTest::newRow("large 3") << "large" << 3 << largeLeft << largeRight << "好" << "不";
}

void tst_DialogMessage::layout()
{
    QFETCH(QString, variant);
    QFETCH(int, mask);
    QFETCH(QRect, ok);
    QFETCH(QRect, cancel);
    QFETCH(QString, okText);
    QFETCH(QString, cancelText);
    Seen seen;
    // The look comes before done(), which hides the box. The done() call is what ends the modal
    // call here, as the plain variants have no timer to do it.
    DialogMessage::setModalHook([&seen](DialogMessage* box) {
        seen = look(box);
        box->done(0);
    });
    const QString text = "内容";
    if (variant == "plain")
        DialogMessage::showMessage(text, mask);
    else if (variant == "timed")
        DialogMessage::showTimedMessage(text, mask, 5000);
    else if (variant == "ex")
        DialogMessage::showMessageEx(text, mask, "好", "不");
    else if (variant == "swapped")
        DialogMessage::showMessageSwapped(text, mask, "好", "不");
    else if (variant == "countdown")
        DialogMessage::showCountdownMessage(text, mask, "好", "不", 30);
    else
        DialogMessage::showLargeMessage(text, mask, "好", "不");

    QCOMPARE(seen.okVisible, ok.isValid());
    QCOMPARE(seen.cancelVisible, cancel.isValid());
    if (ok.isValid()) {
        QCOMPARE(seen.ok, ok);
        QCOMPARE(seen.okText, okText);
    }
    if (cancel.isValid()) {
        QCOMPARE(seen.cancel, cancel);
        QCOMPARE(seen.cancelText, cancelText);
    }
    if (variant == "large") {
        QCOMPARE(seen.size, QSize(520, 300));
        QCOMPARE(seen.label, QRect(35, 100, 450, 200));
        QCOMPARE(seen.close, QRect(470, 25, 20, 20));
    } else {
        QCOMPARE(seen.size, QSize(520, 230));
        QCOMPARE(seen.label, QRect(47, 65, 410, 60));
        QCOMPARE(seen.close, QRect(480, 16, 20, 20));
    }
}

void tst_DialogMessage::invitationCountsDown()
{
    DialogMessage::setCountdownTickMs(5);
    TickRecorder recorder;
    DialogMessage* box = SingletonInviteDlg::instance()->box();
    box->installEventFilter(&recorder);
    const int result = SingletonInviteDlg::instance()->show("老师邀请你", 3, "接受", "拒绝", 60);
    box->removeEventFilter(&recorder);
    QCOMPARE(result, 2);
    // The first tick still finds the bare text, then the numbers run from 59 down to 1, which
    // makes 60 entries for a count of 60. The tick that finds 1 ends the countdown, so a zero is
    // never seen on the button.
    QStringList expected{"接受"};
    for (int left = 59; left >= 1; --left)
        expected << QString("接受（%1s）").arg(left);
    QCOMPARE(recorder.texts, expected);
    QCOMPARE(box->countdownLeft(), 0);
}

void tst_DialogMessage::invitationReusesBoxWithNewTexts()
{
    DialogMessage::setCountdownTickMs(5);
    // No hook is set yet, so this first invitation runs out after 2 ticks and leaves the shared
    // box with a finished countdown. The next call must start afresh, with a count of 7 and no
    // number on its button.
    SingletonInviteDlg::instance()->show("first", 3, "接受", "拒绝", 2);

    Seen seen;
    int left = -1;
    DialogMessage::setModalHook([&](DialogMessage* box) {
        seen = look(box);
        left = box->countdownLeft();
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
    });
    QCOMPARE(SingletonInviteDlg::instance()->show("second", 3, "好的", "不要", 7), 1);
    QCOMPARE(seen.okText, QString("好的"));
    QCOMPARE(seen.cancelText, QString("不要"));
    QCOMPARE(seen.ok, QRect(320, 170, 130, 30));
    QCOMPARE(left, 7);
    QCOMPARE(SingletonInviteDlg::instance()->box()->text(), QString("second"));

    DialogMessage::setModalHook([](DialogMessage* box) {
        QTest::mouseClick(box->cancelButton(), Qt::LeftButton);
    });
    QCOMPARE(SingletonInviteDlg::instance()->show("third", 3, "接受", "拒绝", 60), 0);
}

void tst_DialogMessage::fadesIn()
{
    double first = -1, later = -1;
    DialogMessage::setModalHook([&](DialogMessage* box) {
        first = box->windowOpacity();
        // The box pointer is captured by value because the hook's parameter is gone when the timer
        // fires. The references to the outer variables stay valid, since showMessage() is still
        // blocking at that time.
        QTimer::singleShot(450, box, [&, box] {
            later = box->windowOpacity();
            box->done(1);
        });
    });
    DialogMessage::showMessage("fade", 1);
    QVERIFY2(first < 0.5, qPrintable(QString::number(first)));
    QCOMPARE(later, 1.0);
}

void tst_DialogMessage::dragFollowsPointer()
{
    DialogMessage box;
    box.move(200, 150);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Read back after the window is exposed instead of assuming (200, 150), because the window
    // manager may have placed it elsewhere.
    const QPoint start = box.pos();
    const QPoint inside(100, 100);
    QMouseEvent press(QEvent::MouseButtonPress, inside, box.mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
    const QPoint moved = box.mapToGlobal(inside) + QPoint(40, 25);
    QMouseEvent move(QEvent::MouseMove, box.mapFromGlobal(moved), moved, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    QCOMPARE(box.pos(), start + QPoint(40, 25));
    QMouseEvent release(QEvent::MouseButtonRelease, box.mapFromGlobal(moved), moved, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &release);
    const QPoint after = box.pos();
    // A move with no button held, after the release: it reaches 60 pixels away, and the box must
    // stay where the drag left it.
    QMouseEvent stray(QEvent::MouseMove, QPoint(5, 5), box.mapToGlobal(QPoint(5, 5)) + QPoint(60, 60),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &stray);
    QCOMPARE(box.pos(), after);
}

QTEST_MAIN(tst_DialogMessage)
#include "tst_dialogmessage.moc"
