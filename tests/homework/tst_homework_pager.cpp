// The pager under the similar-questions list and the related courses: which
// buttons a page count and current page show and which one is highlighted,
// the refused ranges, and the page every control chooses, up to the largest
// page count an int holds. The pager is built into this test with a trap on
// signed overflow, so arithmetic that passes an int ends the test.
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <climits>

#include "MainWindow/HomeWorkTime/CFlip.h"

// Drives a CFlip by itself and compares the buttons it reports with tables of expected pages. Each
// _data() slot fills a table, and Qt Test then runs the slot of the same name once for each row,
// with a new pager every time. The tests set a page with setPage(), then read the row of buttons
// back, press a control, or try a range that must be refused. A chosen page is followed through
// sigPageChanged and the pager's own state. pagesFor() is checked apart, since it needs no pager.
class tst_HomeworkPager : public QObject {
    Q_OBJECT

private slots:
    void beforeFirstPage();
    void rows_data();
    void rows();
    void refused_data();
    void refused();
    void controls_data();
    void controls();
    void pagesFor_data();
    void pagesFor();
};

void tst_HomeworkPager::beforeFirstPage()
{
    // setPage() has not been called yet: a new pager reads as page 1 between two ellipses, a row
    // that no page count in the table below gives.
    CFlip pager;
    QCOMPARE(pager.shownButtons(), (QStringList{"...", "1", "..."}));
    QCOMPARE(pager.centreButton()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(pager.pageBox()->contextMenuPolicy(), Qt::NoContextMenu);
}

void tst_HomeworkPager::rows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("shown"); // the current page in brackets
    // The two numbers also form the row's name, so a failure is reported as "4 of 9".
    auto row = [](int count, int current, const char* shown) {
        QTest::addRow("%d of %d", current, count) << count << current << QString(shown);
    };
    row(1, 1, "[1]");
    row(2, 1, "[1] 2");
    row(2, 2, "1 [2]");
    row(3, 1, "[1] 2 3");
    row(3, 2, "1 [2] 3");
    row(3, 3, "1 2 [3]");
    row(4, 1, "[1] 2 3 4");
    row(4, 2, "1 [2] 3 4");
    row(4, 3, "1 2 [3] 4");
    row(4, 4, "1 2 3 [4]");
    row(5, 3, "1 2 [3] 4 5");
    row(5, 5, "1 2 3 4 [5]");
    // Up to five pages all fit. From six on the row keeps the first page, the last page and at
    // least the neighbours of the current one, and dots replace the rest: on page 4 of 6 only page
    // 2 is hidden, while 5 and 6 follow each other and need no dots.
    row(6, 4, "1 ... 3 [4] 5 6");
    row(9, 1, "[1] 2 3 4 ... 9");
    row(9, 3, "1 2 [3] 4 ... 9");
    row(9, 4, "1 ... 3 [4] 5 ... 9");
    row(9, 6, "1 ... 5 [6] 7 ... 9");
    row(9, 7, "1 ... 6 [7] 8 9");
    row(9, 9, "1 ... 6 7 8 [9]");
    row(INT_MAX, 1, "[1] 2 3 4 ... 2147483647");
    // The last position with dots on both sides: 2147483646 is still hidden between the right
    // neighbour and the last page. One page further on, in the next row, that gap has closed.
    row(INT_MAX, INT_MAX - 3, "1 ... 2147483643 [2147483644] 2147483645 ... 2147483647");
    row(INT_MAX, INT_MAX - 2, "1 ... 2147483644 [2147483645] 2147483646 2147483647");
    row(INT_MAX, INT_MAX - 1, "1 ... 2147483644 2147483645 [2147483646] 2147483647");
    row(INT_MAX, INT_MAX, "1 ... 2147483644 2147483645 2147483646 [2147483647]");
}

void tst_HomeworkPager::rows()
{
    QFETCH(int, count);
    QFETCH(int, current);
    CFlip pager;
    QCOMPARE(pager.setPage(count, current), 0);
    const QStringList shown = pager.shownButtons();
    QStringList marked;
    // Brackets only the first button that reads the current page. If the number appeared twice,
    // the second would stay bare and the joined text would not match the table.
    for (const QString& b : shown)
        marked << (b == QString::number(current) && !marked.join(' ').contains('[') ? "[" + b + "]" : b);
    QTEST(marked.join(' '), "shown");
    QCOMPARE(pager.pageBox()->text(), QString::number(current));

    // Exactly the highlighted one of the five page buttons is blue, and it reads the current page.
    QPushButton* const buttons[] = {pager.firstButton(), pager.leftButton(), pager.centreButton(),
                                    pager.rightButton(), pager.lastButton()};
    // highlighted() counts from 1 in the order of the array above: 1 is the first-page button and
    // 5 the last-page button.
    QPushButton* blue = buttons[pager.highlighted() - 1];
    QCOMPARE(blue->text(), QString::number(current));
    QVERIFY(!blue->isHidden());
    // Only the start of the style sheet is compared, and in both directions: the blue button must
    // have it and the other four must not.
    for (QPushButton* b : buttons)
        QCOMPARE(b->styleSheet().startsWith("QPushButton{ background-color:#3498DB; }"), b == blue);
}

void tst_HomeworkPager::refused_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::newRow("no pages") << 0 << 1;
    QTest::newRow("page 0") << 3 << 0;
    QTest::newRow("past the last") << 3 << 4;
    QTest::newRow("no pages, the largest page") << 0 << INT_MAX;
    // Count and page are equal here, so a test for a page past the last would let this through;
    // only the lower bounds refuse it.
    QTest::newRow("the least int") << INT_MIN << INT_MIN;
}

void tst_HomeworkPager::refused()
{
    QFETCH(int, count);
    QFETCH(int, current);
    CFlip pager;
    // A valid state that differs from a new pager's, so the checks below show that a refused call
    // leaves the count, the page and the buttons as they were.
    pager.setPage(5, 2);
    const QStringList before = pager.shownButtons();
    QCOMPARE(pager.setPage(count, current), -1);
    QCOMPARE(pager.pageCount(), 5);
    QCOMPARE(pager.currentPage(), 2);
    QCOMPARE(pager.shownButtons(), before);
}

void tst_HomeworkPager::controls_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("chosen"); // 0: nothing emitted, the pager unchanged
    QTest::newRow("back arrow") << 9 << 5 << "back" << "" << 4;
    QTest::newRow("back arrow on page 1") << 9 << 1 << "back" << "" << 0;
    QTest::newRow("forward arrow") << 9 << 5 << "forward" << "" << 6;
    QTest::newRow("forward arrow on the last page") << 9 << 9 << "forward" << "" << 0;
    QTest::newRow("first page") << 9 << 5 << "first" << "" << 1;
    QTest::newRow("last page") << 9 << 5 << "last" << "" << 9;
    // The dots lead two pages on, to the nearest hidden page: 7 - 2 = 5, where the row reads 1 ...
    // 6 [7] 8 9. From page 4 the right dots give 4 + 2 = 6 in the same way.
    QTest::newRow("left ellipsis from 7") << 9 << 7 << "leftDots" << "" << 5;
    QTest::newRow("right ellipsis from 4") << 9 << 4 << "rightDots" << "" << 6;
    QTest::newRow("left page button") << 9 << 5 << "left" << "" << 4;
    QTest::newRow("right page button") << 9 << 5 << "right" << "" << 6;
    // Pressing the current page is still a choice and emits its number, unlike an arrow at either
    // end, which emits nothing.
    QTest::newRow("current page again") << 9 << 5 << "centre" << "" << 5;
    // A number past the end is brought down to the last page instead of being refused.
    QTest::newRow("typed 50 of 9, confirmed") << 9 << 2 << "confirm" << "50" << 9;
    QTest::newRow("typed 3, Return") << 9 << 7 << "return" << "3" << 3;
    QTest::newRow("empty box") << 9 << 7 << "confirm" << "" << 0;
    const int most = INT_MAX;
    QTest::newRow("forward arrow on the largest last page") << most << most << "forward" << "" << 0;
    QTest::newRow("forward arrow to the largest page") << most << most - 1 << "forward" << "" << most;
    // The right dots are hidden on this page, but click() works on a hidden button, so the handler
    // still runs. Two pages on would be INT_MAX + 1, which must neither be computed nor emitted.
    QTest::newRow("right ellipsis past the largest page") << most << most - 1 << "rightDots" << "" << 0;
    QTest::newRow("right ellipsis to the largest page") << most << most - 2 << "rightDots" << "" << most;
    // On the last page the highlight is on the last button, so the right page button shows the
    // page before it.
    QTest::newRow("right page button on the largest page") << most << most << "right" << "" << most - 1;
    QTest::newRow("back arrow from the largest page") << most << most << "back" << "" << most - 1;
    QTest::newRow("last of the largest count") << most << 1 << "last" << "" << most;
    QTest::newRow("typed 50 of the largest count") << most << 1 << "confirm" << "50" << 50;
}

void tst_HomeworkPager::controls()
{
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(int, chosen);
    CFlip pager;
    pager.setPage(count, current);
    // Attached after setPage(), so only signals caused by the control are counted.
    QSignalSpy changed(&pager, &CFlip::sigPageChanged);
    // The keys must match the names in controls_data(): value() gives a null pointer for an
    // unknown name. "return" has no entry because it is a key press in the page box.
    const QHash<QString, QPushButton*> buttons{
        {"back", pager.backArrow()},  {"forward", pager.forwardArrow()}, {"first", pager.firstButton()},
        {"last", pager.lastButton()}, {"leftDots", pager.leftDots()},    {"rightDots", pager.rightDots()},
        {"left", pager.leftButton()}, {"right", pager.rightButton()},    {"centre", pager.centreButton()},
        {"confirm", pager.confirmButton()}};
    if (control == "confirm" || control == "return")
        pager.pageBox()->setText(typed);
    if (control == "return")
        QTest::keyClick(pager.pageBox(), Qt::Key_Return);
    else
        buttons.value(control)->click();

    // Pages start at 1, so 0 is free to mean that nothing was chosen.
    if (chosen == 0) {
        QCOMPARE(changed.count(), 0);
        QCOMPARE(pager.currentPage(), current);
        return;
    }
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), chosen);
    // Redrawn for the page before the page hears of it.
    QCOMPARE(pager.currentPage(), chosen);
    QCOMPARE(pager.pageBox()->text(), QString::number(chosen));
}

void tst_HomeworkPager::pagesFor_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("pages"); // ten to a page
    // No items still give one page, which agrees with setPage() refusing a count of 0.
    QTest::newRow("none") << 0 << 1;
    QTest::newRow("fewer than none") << -5 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("ten") << 10 << 1;
    QTest::newRow("eleven") << 11 << 2;
    QTest::newRow("twenty-one") << 21 << 3;
    // 2147483647 / 10 rounds up to 214748365. Adding 9 before dividing would pass the largest int.
    QTest::newRow("the largest int") << INT_MAX << 214748365;
    QTest::newRow("the least int") << INT_MIN << 1;
}

void tst_HomeworkPager::pagesFor()
{
    QFETCH(int, total);
    QTEST(CFlip::pagesFor(total, 10), "pages");
}

// Makes a main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_HomeworkPager)
#include "tst_homework_pager.moc"
