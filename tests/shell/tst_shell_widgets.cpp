// Status bar, tab bar, docking wait panel and the top-level window's resize band.
#include "MainWindow/UIAdsorption.h"
#include "MainWindow/UIStatusBar.h"
#include "MainWindow/UIToolControl.h"
#include "MainWindow/UIWndManager.h"
#include "widgets/DialogMessage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Checks the status bar, tab bar, docking panel, mini strip and resize band by calling each widget
// directly and reading back its labels, buttons and signals. Table-driven cases pair a `_data`
// slot that fills rows with a slot that fetches one row and compares it. The panel cases share a
// clock and a dialog hook held outside the test object, set before or during a case and cleared
// after it. Question records come from one helper, and the panel's button grid is flattened to
// strings so that a whole layout compares in one step.
class tst_ShellWidgets : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each row, so start times computed in a test body and the panel's own
    // reading come from the same fixed second. The `_data` slots run before it, so questions built
    // there do not see the pinned time; panelButtons compares nothing that depends on it.
    void init() { UIAdsorption::setClock([] { return qint64(1700000000); }); }
    void cleanup()
    {
        // Both hooks outlive a single test, and QtTest calls cleanup even after a failed check.
        // The dialog hook set in panelConfirmations captures locals by reference, so it must not
        // stay installed once that function has returned.
        UIAdsorption::setClock({});
        DialogMessage::setModalHook({});
    }

    void statusBarStates_data();
    void statusBarStates();
    void statusBarIgnoresUnknownStates();
    void statusBarReconnectButton();

    void tabBarStartsOnHomework();
    void tabBarWebSiteKeepsCurrentTab();
    void tabBarClickItem();
    void logoShowsTheWholeName_data();
    void logoShowsTheWholeName();

    void panelButtons_data();
    void panelButtons();
    void panelEstimate_data();
    void panelEstimate();
    void panelClock();
    void panelConfirmations_data();
    void panelConfirmations();
    void panelRebuildKeepsOneClock();
    void panelSlides();
    void miniStrip();

    void hitTest_data();
    void hitTest();
};

void tst_ShellWidgets::statusBarStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icons"); // connecting, connected, disconnected, button: 1 shown
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("button");
    // State 0 replaces the text and shows no icon. The button text is the one it was built with,
    // since only states 3 and 4 change it.
    QTest::newRow("0 text only") << 0 << "x" << "0000" << "x" << "重新连接(10s)";
    QTest::newRow("1 connecting") << 1 << "正在连接通讯服务器..." << "1000" << "正在连接通讯服务器..." << "重新连接(10s)";
    QTest::newRow("2 connected") << 2 << "通讯服务器连接成功" << "0100" << "通讯服务器连接成功" << "重新连接(10s)";
    // In state 3 the text argument is the number of seconds: "7" goes into the button as (7s),
    // while the label gets a fixed failure message.
    QTest::newRow("3 countdown") << 3 << "7" << "0011" << "通讯服务器连接失败" << "重新连接(7s)";
    QTest::newRow("4 failed") << 4 << "通讯服务器连接失败" << "0011" << "通讯服务器连接失败" << "重新连接";
}

void tst_ShellWidgets::statusBarStates()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(QString, icons);
    QFETCH(QString, status);
    QFETCH(QString, button);
    UIStatusBar bar;
    bar.show();
    QCOMPARE(bar.statusLabel()->text(), QStringLiteral("正在连接通讯服务器..."));
    // A new bar already carries the connecting text but not its icon, so the icon in the state 1
    // row can only come from setStatus.
    QVERIFY(bar.connectingLabel()->isHidden() && bar.reconnectButton()->isHidden());
    bar.setStatus(state, text);
    const QList<QWidget*> parts{bar.connectingLabel(), bar.connectedLabel(), bar.disconnectedLabel(),
                                bar.reconnectButton()};
    // The index ties the two lists together: parts must stay in the order given at the icons
    // column. For "0011" the first two must be hidden, the disconnected icon and the button shown.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(!parts[i]->isHidden(), icons[i] == QLatin1Char('1'));
    QCOMPARE(bar.statusLabel()->text(), status);
    QCOMPARE(bar.reconnectButton()->text(), button);
}

void tst_ShellWidgets::statusBarIgnoresUnknownStates()
{
    UIStatusBar bar;
    // The countdown first puts (7s) on the button, so the bare caption checked below proves that
    // state 4 removes it.
    bar.setStatus(3, QStringLiteral("7"));
    bar.setStatus(4, QStringLiteral("通讯服务器连接失败"));
    QCOMPARE(bar.reconnectButton()->text(), QStringLiteral("重新连接"));
    // 5 and -1 lie just outside the handled range 0 to 4. Neither the text nor the icons of the
    // failed state may change.
    for (int state : {5, -1}) {
        bar.setStatus(state, QStringLiteral("ignored"));
        QCOMPARE(bar.statusLabel()->text(), QStringLiteral("通讯服务器连接失败"));
        // The bar is never shown here, so isVisible() would be false for each part; isHidden()
        // reports only what the bar itself hid.
        QVERIFY(!bar.disconnectedLabel()->isHidden());
        QVERIFY(!bar.reconnectButton()->isHidden());
    }
}

void tst_ShellWidgets::statusBarReconnectButton()
{
    UIStatusBar bar;
    QSignalSpy spy(&bar, &UIStatusBar::sigReConnect);
    bar.setStatus(3, QStringLiteral("9"));
    bar.reconnectButton()->click();
    bar.reconnectButton()->click();
    // Two clicks give two reports: the button stays usable during the countdown and does not
    // disable itself after the first click.
    QCOMPARE(spy.count(), 2);
}

void tst_ShellWidgets::tabBarStartsOnHomework()
{
    UIToolControl bar;
    QVERIFY(bar.button(2)->isChecked());
    // Button numbers run one ahead of currentItem: button 2 is item 1, and button 3 below is item
    // 2.
    QCOMPARE(bar.currentItem(), 1);
    QCOMPARE(bar.height(), 80);
}

void tst_ShellWidgets::tabBarWebSiteKeepsCurrentTab()
{
    UIToolControl bar;
    QSignalSpy spy(&bar, &UIToolControl::sigitemChanged);
    bar.button(3)->click();
    QCOMPARE(bar.currentItem(), 2);
    // Button 1 is reported like a tab, with its number in the signal, but the check mark and the
    // current item must stay with button 3.
    bar.button(1)->click();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 1);
    QVERIFY(bar.button(3)->isChecked());
    QVERIFY(!bar.button(1)->isChecked());
    QCOMPARE(bar.currentItem(), 2);
}

void tst_ShellWidgets::tabBarClickItem()
{
    UIToolControl bar;
    QSignalSpy spy(&bar, &UIToolControl::sigitemChanged);
    bar.clickItem(2); // already checked: still reported
    // No button has the number 7 or 0, so neither call may emit; the single report comes from
    // clickItem(2).
    bar.clickItem(7);
    bar.clickItem(0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
}

void tst_ShellWidgets::logoShowsTheWholeName_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("size");
    QTest::newRow("tab bar") << ":/mainwindow/mainwindow_logo" << QSize(100, 45);
    QTest::newRow("login page") << ":/login/login_logo" << QSize(97, 44);
}

// The logo's name is drawn whole inside its picture: the name's ink stops
// short of the last columns, where a name too wide for the picture is cut.
void tst_ShellWidgets::logoShowsTheWholeName()
{
    QFETCH(QString, picture);
    QFETCH(QSize, size);
    const QImage logo = QImage(picture).convertToFormat(QImage::Format_ARGB32);
    // A picture that failed to load has size 0 x 0 and stops here, before the pixel loop could
    // pass without looking at anything.
    QCOMPARE(logo.size(), size); // drawn at its own size, so nothing is scaled away either
    // Covers the last three columns, for example x = 97 to 99 in the 100 pixel wide logo. A single
    // pixel that is not fully transparent fails.
    for (int x = logo.width() - 3; x < logo.width(); ++x)
        for (int y = 0; y < logo.height(); ++y)
            QVERIFY2(qAlpha(logo.pixel(x, y)) == 0, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
}

namespace {
// Only the exact text "true" switches an offer on. The off values differ on purpose of coverage:
// "false", "no", empty and "TRUE" must each count as off, which the "nothing offered" row relies
// on.
SubmitQuestionInf question(bool similar, bool courses, bool peak, bool listen, int estimate = 5, int age = 0)
{
    SubmitQuestionInf q;
    q.similar = similar ? "true" : "false";
    q.similar_course = courses ? "true" : "no";
    q.peak_period = peak ? "true" : "";
    q.live_room = listen ? "true" : "TRUE";
    q.estimation_time = estimate;
    // age is in seconds before now; a negative age puts the start in the future.
    q.start_time = int(UIAdsorption::now()) - age;
    return q;
}

// "name@row,col" for each button in the grid, in creation order.
QStringList gridCells(UIAdsorption& panel)
{
    QStringList cells;
    QGridLayout* grid = panel.buttonGrid();
    for (int i = 0; i < grid->count(); ++i) {
        int row, col, rs, cs;
        grid->getItemPosition(i, &row, &col, &rs, &cs);
        auto* button = qobject_cast<QPushButton*>(grid->itemAt(i)->widget());
        cells << QStringLiteral("%1@%2,%3").arg(button->text()).arg(row).arg(col);
        // An extra entry makes the list differ from the expected cells, so alignment is checked
        // without an assertion of its own.
        if (!(grid->itemAt(i)->alignment() & Qt::AlignRight))
            cells << QStringLiteral("not right-aligned");
    }
    return cells;
}
} // namespace

void tst_ShellWidgets::panelButtons_data()
{
    QTest::addColumn<SubmitQuestionInf>("q");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("peakPrompt");
    QTest::newRow("nothing offered") << question(false, false, false, false)
                                     << QStringList{"查看问题@0,0", "删除提问@0,1"} << 145 << false;
    // Three buttons fit in a row, so the fourth wraps to 1,0 and the panel grows from 145 to 180.
    // The delete button comes last whatever else is offered.
    QTest::newRow("four buttons") << question(true, false, true, false)
                                  << QStringList{"查看问题@0,0", "查看相似问题与答案@0,1", "一键转成文字提问@0,2",
                                                 "删除提问@1,0"}
                                  << 180 << true;
    QTest::newRow("everything") << question(true, true, true, true)
                                << QStringList{"查看问题@0,0", "查看相似问题与答案@0,1", "查看相关课程@0,2",
                                               "一键转成文字提问@1,0", "旁听@1,1", "删除提问@1,2"}
                                << 180 << true;
}

void tst_ShellWidgets::panelButtons()
{
    QFETCH(SubmitQuestionInf, q);
    QFETCH(QStringList, cells);
    QFETCH(int, height);
    QFETCH(bool, peakPrompt);
    UIAdsorption panel;
    panel.setQuestion(q);
    QCOMPARE(gridCells(panel), cells);
    QCOMPARE(panel.height(), height);
    QCOMPARE(panel.width(), 480);
    QCOMPARE(panel.peakLabel() != nullptr, peakPrompt);
}

void tst_ShellWidgets::panelEstimate_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("text");
    // 20 is the last value printed as minutes; from 21 on the label only says more than 20
    // minutes. Minutes are not padded, so 0 reads 0：00.
    QTest::newRow("20") << 20 << "预计时间：20：00";
    QTest::newRow("21") << 21 << "预计时间：大于20分钟";
    QTest::newRow("0") << 0 << "预计时间：0：00";
}

void tst_ShellWidgets::panelEstimate()
{
    QFETCH(int, minutes);
    QFETCH(QString, text);
    UIAdsorption panel;
    panel.setQuestion(question(false, false, false, false, minutes));
    QCOMPARE(panel.estimateLabel()->text(), text);
}

void tst_ShellWidgets::panelClock()
{
    UIAdsorption panel;
    panel.setQuestion(question(false, false, false, false, 5, 3725));
    QCOMPARE(panel.elapsedLabel()->text(), QStringLiteral("用时：00：00"));
    // The label stays at 00：00 until the first tick. 3725 s plus one tick is 3726 = 62 * 60 + 6,
    // and minutes run past 59 without turning into hours. As the clock is pinned, the extra second
    // must come from the panel's own counting.
    QTRY_COMPARE_WITH_TIMEOUT(panel.elapsedLabel()->text(),
                              QStringLiteral("用时：<font color = '#c62f2f'>62</font>：06"), 3000);
    // A start in the future counts from zero.
    panel.setQuestion(question(false, false, false, false, 5, -500));
    QCOMPARE(panel.elapsed(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(panel.elapsedLabel()->text(),
                              QStringLiteral("用时：<font color = '#c62f2f'>00</font>：01"), 3000);
}

void tst_ShellWidgets::panelConfirmations_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("operate");
    QTest::newRow("transform") << "transformButton" << "确定要转成文字问题吗？" << 3;
    QTest::newRow("delete") << "deleteButton" << "确定要删除该问题吗？" << 5;
}

void tst_ShellWidgets::panelConfirmations()
{
    QFETCH(QString, button);
    QFETCH(QString, question);
    QFETCH(int, operate);
    UIAdsorption panel;
    // The local QString hides the helper, hence the `::`. All offers are on, so that each button
    // looked up by name below exists.
    panel.setQuestion(::question(true, true, true, true));
    QSignalSpy spy(&panel, &UIAdsorption::sigAdsOperate);
    int answer = 0;
    QString asked;
    // The hook answers in place of a user. It reads answer by reference, so the same hook declines
    // the first click with 0 and accepts the second with 1.
    DialogMessage::setModalHook([&](DialogMessage* box) {
        asked = box->text();
        box->done(answer);
    });
    auto* target = panel.findChild<QPushButton*>(button);
    target->click();
    QCOMPARE(asked, question);
    QCOMPARE(spy.count(), 0);
    answer = 1;
    target->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(int(spy.at(0).at(0).value<OperateAdsType>()), operate);

    // The plain buttons emit at once.
    const QList<QPair<QString, int>> plain{{"viewIssuesButton", 0}, {"viewAnswersButton", 1},
                                           {"viewCoursesButton", 2}, {"listenButton", 4}};
    for (const auto& entry : plain) {
        panel.findChild<QPushButton*>(entry.first)->click();
        QCOMPARE(int(spy.last().at(0).value<OperateAdsType>()), entry.second);
    }
}

void tst_ShellWidgets::panelRebuildKeepsOneClock()
{
    UIAdsorption panel;
    panel.setQuestion(question(true, true, true, true));
    panel.setQuestion(question(false, false, false, false, 5, 10));
    QCOMPARE(gridCells(panel), (QStringList{"查看问题@0,0", "删除提问@0,1"}));
    QVERIFY(!panel.peakLabel());
    // Widgets released with deleteLater() stay children until their delete event is handled;
    // without this flush the old buttons could still be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(panel.findChildren<QPushButton*>().size(), 3); // switch button and two actions
    // One running clock: two seconds later the count is 12, not more, within
    // this time.
    QTest::qWait(2300);
    // 10 s of age plus two ticks is 12. A timer left from the first question would also count and
    // give about 14.
    QCOMPARE(panel.elapsed(), 12);
}

void tst_ShellWidgets::panelSlides()
{
    QWidget host;
    host.resize(1000, 600);
    // Declared after its parent, the panel is destroyed first and leaves the host's child list, so
    // the host does not delete a stack object.
    UIAdsorption panel(&host);
    panel.move(522, 200);
    host.show();
    QSignalSpy hidden(&panel, &UIAdsorption::sigWndHideFinished);
    panel.slideOut();
    // 1002 is 522 plus the panel width of 480, two pixels past the host's right edge, so nothing
    // of the panel remains in view.
    QCOMPARE(panel.animation()->endValue().toPoint(), QPoint(1002, 200));
    QVERIFY(hidden.wait(2000));
    QCOMPARE(panel.pos(), QPoint(1002, 200));
    panel.move(522, 200);
    panel.slideIn();
    // Although the panel was just moved to 522, sliding in must start from outside the host and
    // not from the current position.
    QCOMPARE(panel.animation()->startValue().toPoint(), QPoint(1002, 200));
    QTRY_COMPARE_WITH_TIMEOUT(panel.pos(), QPoint(522, 200), 2000);
    QTest::qWait(100); // no hide report comes within this time
    QCOMPARE(hidden.count(), 1); // sliding in ends quietly
}

void tst_ShellWidgets::miniStrip()
{
    UIMiniAdsorption strip;
    QCOMPARE(strip.size(), QSize(150, 45));
    strip.setStartTime(int(UIAdsorption::now()) - 3725);
    // Same sum as in panelClock, 3726 s = 62：06, but here as plain text without colour markup.
    QTRY_COMPARE_WITH_TIMEOUT(strip.timeLabel()->text(), QStringLiteral("62：06"), 3000);
    QSignalSpy spy(&strip, &UIMiniAdsorption::sigSwitchToNormalWnd);
    // A release alone, with no press before it, is enough to ask for the normal window.
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(spy.count(), 1);
}

void tst_ShellWidgets::hitTest_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("code");
    // A 1440 x 792 window.
    QTest::newRow("top-left 3 inside") << 3 << 3 << 13;
    QTest::newRow("top-right") << 1437 << 2 << 14;
    QTest::newRow("bottom edge") << 700 << 789 << 15;
    QTest::newRow("bottom-left") << 1 << 790 << 16;
    QTest::newRow("bottom-right") << 1439 << 791 << 17;
    QTest::newRow("left") << 0 << 400 << 10;
    QTest::newRow("right") << 1438 << 400 << 11;
    QTest::newRow("top") << 700 << 0 << 12;
    // A point beyond the frame, with a negative x, still counts as the left edge.
    QTest::newRow("left of the frame") << -2 << 400 << 10;
    QTest::newRow("4 inside the left edge") << 4 << 400 << 0;
    QTest::newRow("4 inside the bottom edge") << 700 << 788 << 0;
    QTest::newRow("4 inside the corner") << 4 << 4 << 0;
    QTest::newRow("inside") << 700 << 400 << 0;
}

void tst_ShellWidgets::hitTest()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, code);
    QCOMPARE(UIWndManager::hitTest(x, y, 1440, 792), code);
}

// Creates the QApplication that widgets need before the first slot runs.
QTEST_MAIN(tst_ShellWidgets)
#include "tst_shell_widgets.moc"
