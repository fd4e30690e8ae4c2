// The full-time tutor tab and its lesson home page against a scripted service:
// the menu by booking state, lessons over pages, the row forms and countdown,
// cancelling, the lesson information, entering a room and the tutor pictures.
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextEdit>
#include <climits>

#include "BusinessLogicLayer/Requests.h"
#include "HostilePictures.h"
#include "LatencyProbe.h"
#include "MainWindow/FullTimeTutor/TutorClock.h"
#include "MainWindow/FullTimeTutor/UIFreeAppointment.h"
#include "MainWindow/FullTimeTutor/UIFullTimeTutor.h"
#include "MainWindow/FullTimeTutor/UIHomePage.h"
#include "MainWindow/FullTimeTutor/UITimeTable.h"
#include "MainWindow/TutorStudio/UITutorStudio.h"
#include "TutorFixture.h"
#include "Utils/Session.h"
#include "widgets/DialogMessage.h"
#include "ScriptedLiveLayer.h"
#include "widgets/UIEditControl.h"
#include "widgets/UILoadPage.h"
#include "widgets/UIViewControl.h"

using namespace tutortest;

namespace {
// These must match the routes registered by Fixture, since requests are counted by path.
const QByteArray kPersonal = "/one_on_one/personal/api/index_app.php";
const QByteArray kLiveStatus = "/one_on_one/personal/api/search_living_status.php";
const QByteArray kLivePrep = "/one_on_one/personal/action/live_prep.php";
const QByteArray kClassInfo = "/one_on_one/personal/action/class_information.php";
const QByteArray kCheck = "/one_on_one/personal/api/check_appointment_app.php";

// The list follows the order in which the rows were created, so at(1) is the second lesson. The
// rows belong to the table: fetch them again after each reload.
QList<UITimeTableItem*> rowsOf(UIAppTimeTable* table)
{
    return table->findChildren<UITimeTableItem*>();
}

// Returns null when the row form has no such button.
QPushButton* button(QWidget* row, const char* name)
{
    return row->findChild<QPushButton*>(QLatin1String(name));
}

// A null image means that the label holds no pixmap at all, which is how a rejected picture shows.
QImage picture(QWidget* row)
{
    return row->findChild<QLabel*>("avatarLabel")->pixmap(Qt::ReturnByValue).toImage();
}

// One pixel inside the avatar is enough to tell the solid blue served picture from the default
// head.
bool showsServedPicture(QWidget* row)
{
    const QImage image = picture(row);
    return !image.isNull() && image.pixelColor(45, 45) == QColor(Qt::blue);
}

// Items are 40 pixels high and start 40 pixels down, and the click lands mid-item: item 0 at y =
// 60, item 1 at y = 100, item 2 at y = 140.
void clickRow(UIOptionControl* bar, int item)
{
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(90, 40 * (item + 1) + 20));
}
} // namespace

class tst_TutorPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuByReplyState_data();
    void menuByReplyState();
    void menuChoices();
    void onceDetect_data();
    void onceDetect();

    void lessonsOverPages();
    void pagerOfExtremeCounts_data();
    void pagerOfExtremeCounts();
    void thousandsOfLessonsBuildBoundedRows();
    void newReplyBuildsOnlyOnce();
    void emptyOrFailedList_data();
    void emptyOrFailedList();
    void rowForms_data();
    void rowForms();
    void countdown();
    void cancelLesson();
    void writeLessonInfo();
    void readAndEditLessonInfo();
    void enterRoom();
    void roomGoesWithPage();
    void refusedEntry_data();
    void refusedEntry();
    void pictures();
    void hostilePicture();
    void largePictureLoadsWithoutHoldingTheWindow();
    void reloadWhilePictureLoads();

private:
    // Loads page 1 of `lessons` and waits for its table.
    UIAppTimeTable* showLessons(UIHomePage& page, const QJsonArray& lessons, int pageCount = 1);

    // One service for all cases, so changed replies are put back at the end of the case that
    // changed them, or set afresh by the next one that uses them.
    std::unique_ptr<Fixture> m_fx;
    QStringList m_boxes;
    // Result given to each message box: 1 accepts, 0 declines.
    int m_answer = 1;
};

void tst_TutorPages::initTestCase()
{
    m_fx = std::make_unique<Fixture>();
    standin::useScriptedLiveLayer(); // the videos stay off real devices and servers
    m_fx->useRecorders();
    // Sent as user_name in requests; menuByReplyState looks for this value.
    currentUserName = QStringLiteral("demo");
    currentUserPwdHash = QStringLiteral("0123456789abcdef0123456789abcdef");
}

void tst_TutorPages::init()
{
    m_boxes.clear();
    m_answer = 1;
    // m_answer is read when a box opens, not when the hook is set, so a case can change its answer
    // between two clicks.
    DialogMessage::setModalHook([this](DialogMessage* box) {
        m_boxes << box->text();
        box->done(m_answer);
    });
    // At 20 ms a second, the three-step countdown of a classroom button takes about 60 ms.
    tutorclock::setSecondMs(20);
    m_fx->server.clearRequests();
    // Start records left by earlier cases would be counted again by records().
    QDir dir(m_fx->env->dir());
    for (const QString& f : dir.entryList({"*.rec"}, QDir::Files))
        dir.remove(f);
}

void tst_TutorPages::cleanup()
{
    // The hook captures this and the length of a second is global, so both return to normal here.
    DialogMessage::setModalHook({});
    tutorclock::setSecondMs(1000);
    // Recorders that are still up would make the next case's launcher start nothing.
    QTest::qWait(0);
}

// Returns null after five seconds without a table, so callers check the result with QVERIFY. Pass
// a page that has no table yet: the wait ends at the first non-null table and would accept an old
// one.
UIAppTimeTable* tst_TutorPages::showLessons(UIHomePage& page, const QJsonArray& lessons, int pageCount)
{
    // Captured by value, because the handler stays installed after this call and also answers the
    // later reloads of the page.
    m_fx->personal = [lessons, pageCount](const standin::HttpRequest&) {
        return standin::HttpResponse::json(lessonsPage(lessons, 1, pageCount));
    };
    page.loadPage(1);
    if (!QTest::qWaitFor([&] { return page.table() != nullptr; }, 5000))
        return nullptr;
    return page.table();
}

// ---- The tab ------------------------------------------------------------------------------

void tst_TutorPages::menuByReplyState_data()
{
    // The status comes as a number in some rows and as a string in others, and both forms have to
    // be understood.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("booked");
    const QStringList three{"待上课程", "免费预约", "预约课程"};
    const QStringList two{"待上课程", "预约课程"};
    // Only 0 and 3 offer the free booking. 3 also marks it as used, and any other state, even an
    // unknown one, falls back to two items.
    QTest::newRow("0 free trial open") << QByteArray(R"({"status":0})") << false << three << true << false;
    QTest::newRow("3 already booked") << QByteArray(R"({"status":3})") << false << three << true << true;
    QTest::newRow("1") << QByteArray(R"({"status":"1"})") << false << two << false << false;
    QTest::newRow("2") << QByteArray(R"({"status":2})") << false << two << false << false;
    QTest::newRow("4") << QByteArray(R"({"status":4})") << false << two << false << false;
    QTest::newRow("9 unknown") << QByteArray(R"({"status":"9"})") << false << two << false << false;
    QTest::newRow("network error") << QByteArray() << true << two << false << false;
}

void tst_TutorPages::menuByReplyState()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, drop);
    QFETCH(QStringList, items);
    QFETCH(bool, offered);
    QFETCH(bool, booked);

    m_fx->appointmentReply = standin::HttpResponse::json(reply);
    // Set after the assignment above, which replaced the whole response and with it the flag of
    // the previous row.
    m_fx->appointmentReply.dropConnection = drop;
    UIFullTimeTutor tab;
    UIOptionControl* bar = tab.optionControl();
    // The menu stays empty until the booking state is known.
    QVERIFY(bar->items().isEmpty());
    clickRow(bar, 0); // nothing to choose before the first reply
    QCOMPARE(bar->current(), 0);

    tab.refresh();
    QTRY_COMPARE(bar->items(), items);
    QCOMPARE(bar->hasFreeBooking(), offered);
    QCOMPARE(bar->isFreeBooked(), booked);
    const auto asked = m_fx->server.requestsTo(kCheck);
    QVERIFY(!asked.isEmpty()); // a dropped connection is tried once more by the transport
    QCOMPARE(asked.first().queryValue("user_name"), QStringLiteral("demo"));
}

void tst_TutorPages::menuChoices()
{
    m_fx->appointmentReply = standin::HttpResponse::json(R"({"status":3})");
    UIFullTimeTutor tab;
    UIOptionControl* bar = tab.optionControl();
    UITutor* tutor = tab.tutor();
    // Asks for the booking state and also loads page 1 of the lessons, which is the first personal
    // request counted below.
    tab.refresh();
    QTRY_COMPARE(bar->items().size(), 3);
    QVERIFY(m_fx->server.waitForRequests(kPersonal, 1));

    // "免费预约" with the free lesson already booked opens the finished page.
    clickRow(bar, 1);
    // The right-hand side moves to the booking page, already switched to its finished view because
    // the reply was status 3.
    QCOMPARE(tutor->currentPage(), tutor->freeAppointmentPage());
    QVERIFY(tutor->freeAppointmentPage()->isFinishedShown());

    // The booking item opens the web page and leaves the right-hand page.
    clickRow(bar, 2);
    QCOMPARE(bar->current(), 2);
    QCOMPARE(tutor->currentPage(), tutor->freeAppointmentPage());
    // The recorder is a separate process, so its start gets up to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->records("Pagora").size(), 1, 10000);
    // The program receives a single argument, the login address on the scripted service.
    QCOMPARE(m_fx->records("Pagora").first().args,
             QStringList{m_fx->server.baseUrl() + QStringLiteral("/solo/login.html")});

    // Choosing the tab again: home page, first item, page 1 asked for.
    tab.refresh();
    // Item 2 was current before, so this proves that choosing the tab again resets the menu.
    QCOMPARE(bar->current(), 0);
    QCOMPARE(tutor->currentPage(), tutor->homePage());
    QVERIFY(m_fx->server.waitForRequests(kPersonal, 2));
    QCOMPARE(m_fx->server.requestsTo(kPersonal).last().queryValue("page"), QStringLiteral("1"));

    // With two items the booking item is index 1.
    m_fx->appointmentReply = standin::HttpResponse::json(R"({"status":1})");
    tab.refresh();
    QTRY_COMPARE(bar->items().size(), 2);
    // Still the one start from before: refreshing the tab opens no browser.
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->records("Pagora").size(), 1, 10000);
    // The first recorder has ended; the launcher's own view of it shows nowhere.
    QTest::qWait(100);
    // Index 1 was the free booking while there were three items. The unchanged home page and the
    // second start show that a click is matched to the item and not to a fixed position.
    clickRow(bar, 1);
    QCOMPARE(tutor->currentPage(), tutor->homePage());
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->records("Pagora").size(), 2, 10000);
}

void tst_TutorPages::onceDetect_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("starts");
    // Only a value of "1" skips the device check; an empty value and a missing key both start it.
    QTest::newRow("done before") << "1" << true << 0;
    QTest::newRow("empty") << "" << true << 1;
    QTest::newRow("missing") << "" << false << 1;
}

void tst_TutorPages::onceDetect()
{
    QFETCH(QString, value);
    QFETCH(bool, present);
    QFETCH(int, starts);
    {
        // The inner scope destroys the settings object before the tab is made, which writes its
        // changes to the file.
        QSettings settings(m_fx->env->dir() + "/config.ini", QSettings::IniFormat);
        if (present)
            settings.setValue("Running/onceDetect", value);
        else
            settings.remove("Running/onceDetect");
    }
    UIFullTimeTutor tab;
    tab.checkOnceDetect();
    if (starts > 0) {
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->records("Perivo").size(), 1, 10000);
    } else {
        // A start that must not happen can only be given time to show itself.
        QTest::qWait(300); // no device check starts within this time
        QCOMPARE(m_fx->records("Perivo").size(), 0);
    }
}

// ---- Lessons ---------------------------------------------------------------------------------

void tst_TutorPages::lessonsOverPages()
{
    // Seven lessons, three to a page.
    m_fx->personal = [](const standin::HttpRequest& r) {
        // Page 1 covers i = 0 to 2, lessons 100 to 102. Page 3 starts at i = 6 and qMin(9, 7)
        // stops it at 7, which leaves lesson 106 alone.
        const int page = r.queryValue("page").toInt();
        QJsonArray lessons;
        for (int i = (page - 1) * 3; i < qMin(page * 3, 7); ++i)
            lessons << lesson(QString::number(100 + i), 1);
        return standin::HttpResponse::json(lessonsPage(lessons, page, 3));
    };
    UIHomePage page;
    page.resize(1100, 900);
    page.show();
    page.loadPage(1);
    // Checked before the event loop runs again, so the reply cannot have replaced the loading page
    // yet.
    QVERIFY(page.loadingPage()->isVisible());
    QTRY_VERIFY(page.table());
    QVERIFY(!page.loadingPage()->isVisible());
    QCOMPARE(rowsOf(page.table()).size(), 3);
    QCOMPARE(page.pageCount(), 3);

    // "<" on page 1 asks for nothing; ">" asks for page 2.
    UIAppTimeTable* table = page.table();
    QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, table->pageButtonCenter(0));
    QTest::qWait(100); // nothing is asked for within this time
    QCOMPARE(m_fx->requestCount(kPersonal), 1);
    QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, table->pageButtonCenter(4));
    QVERIFY(m_fx->server.waitForRequests(kPersonal, 2));
    QCOMPARE(m_fx->server.requestsTo(kPersonal).last().queryValue("page"), QStringLiteral("2"));
    // The table is replaced on each load and may be missing meanwhile, so the pointer is tested
    // before it is used.
    QTRY_VERIFY(page.table() && page.table()->currentPage() == 2);

    // Page 3 directly: one lesson; ">" there does nothing.
    table = page.table();
    // The number buttons use their own page number as index, so 3 jumps straight to page 3.
    QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, table->pageButtonCenter(3));
    QTRY_VERIFY(page.table() && page.table()->currentPage() == 3);
    QCOMPARE(rowsOf(page.table()).size(), 1);
    QCOMPARE(page.lessons().front().lessonid, QStringLiteral("106"));
    table = page.table();
    QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, table->pageButtonCenter(4));
    QTest::qWait(100); // nothing is asked for within this time
    // Pages 1, 2 and 3 were asked for once each; the clicks on "<" and ">" at the two ends added
    // nothing.
    QCOMPARE(m_fx->requestCount(kPersonal), 3);

    // "刷新课程" reloads the current page.
    auto* strip = page.findChild<UIHomePageOptionControl*>();
    // The point lies on the part of the strip that reloads the lessons.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));
    QVERIFY(m_fx->server.waitForRequests(kPersonal, 4));
    QCOMPARE(m_fx->server.requestsTo(kPersonal).last().queryValue("page"), QStringLiteral("3"));
}

// The window holds at most nine buttons, four on each side of the current page, and is pushed back
// at the ends: page 15 of 20 shows 11 to 19, page 20 shows 12 to 20. Counts above 9999 are cut to
// 9999 and the current page is then held within the count, so page 500000 becomes 9999 with
// buttons 9991 to 9999.
void tst_TutorPages::pagerOfExtremeCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("shownCount");   // the count the pager works with
    QTest::addColumn<int>("shownCurrent");
    QTest::addColumn<int>("first");        // first and last page button shown
    QTest::addColumn<int>("last");

    QTest::newRow("3 pages") << 3 << 2 << 3 << 2 << 1 << 3;
    QTest::newRow("20 pages, page 15") << 20 << 15 << 20 << 15 << 11 << 19;
    QTest::newRow("20 pages, page 20") << 20 << 20 << 20 << 20 << 12 << 20;
    QTest::newRow("2,000,000 pages") << 2000000 << 1 << 9999 << 1 << 1 << 9;
    QTest::newRow("2147483646 pages, page 500000") << 2147483646 << 500000 << 9999 << 9999 << 9991 << 9999;
    QTest::newRow("largest int, both") << INT_MAX << INT_MAX << 9999 << 9999 << 9991 << 9999;
    QTest::newRow("page beyond the count") << 5 << 99 << 5 << 5 << 1 << 5;
    // A count of 0 still has current page 1. First 1 with last 0 stands for no page buttons at
    // all, so the loop and the last click below are skipped.
    QTest::newRow("negative count") << -7 << -3 << 0 << 1 << 1 << 0;
}

// The bar shows a bounded window of page buttons around the current page;
// a count beyond any real one is cut to the largest sensible value.
void tst_TutorPages::pagerOfExtremeCounts()
{
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(int, shownCount);
    QFETCH(int, shownCurrent);
    QFETCH(int, first);
    QFETCH(int, last);

    // The table is built directly, without a page or a request, so the counts reach it just as the
    // row gives them.
    UIAppTimeTable table({}, &count, &current);
    table.resize(900, 100);
    table.show();
    QElapsedTimer clock;
    // Painting must not take longer as the page count grows; one button per page would show here.
    clock.start();
    const QImage drawn = table.grab().toImage();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("a paint took %1 ms").arg(clock.elapsed())));
    QVERIFY(!drawn.isNull());
    QCOMPARE(table.pageCount(), shownCount);
    QCOMPARE(table.currentPage(), shownCurrent);

    const QPoint none(-1, -1);
    // Index 0 is "<" and the count plus one is ">"; both have a place even when there are no page
    // buttons.
    QVERIFY(table.pageButtonCenter(0) != none);
    QVERIFY(table.pageButtonCenter(shownCount + 1) != none);
    for (int page = first; page <= last; ++page)
        QVERIFY2(table.pageButtonCenter(page) != none, qPrintable(QString::number(page)));
    // With first = 11, button 10 is outside the window and has no place. With first = 1, index 0
    // is the "<" button, so it is compared with itself.
    QCOMPARE(table.pageButtonCenter(first - 1), first > 1 ? none : table.pageButtonCenter(0));
    if (last < shownCount)
        QCOMPARE(table.pageButtonCenter(last + 1), none);

    QSignalSpy chosen(&table, &UIAppTimeTable::sigCurrentItemChanged);
    // On the last page ">" must stay silent. Elsewhere it reports the next page, and takeFirst
    // removes that report, so the count afterwards is 0 in both cases.
    QTest::mouseClick(&table, Qt::LeftButton, Qt::NoModifier, table.pageButtonCenter(shownCount + 1));
    if (shownCurrent < shownCount)
        QCOMPARE(chosen.takeFirst().at(0).toInt(), shownCurrent + 1);
    QCOMPARE(chosen.count(), 0);
    if (last >= first) {
        // A page button reports its number even when that page is already the current one, as with
        // 20 of 20.
        QTest::mouseClick(&table, Qt::LeftButton, Qt::NoModifier, table.pageButtonCenter(last));
        QCOMPARE(chosen.takeFirst().at(0).toInt(), last);
    }
}

// A reply of 20,000 lessons (short ones, to stay below the reply size
// limit): the page builds the rows one page can hold.
void tst_TutorPages::thousandsOfLessonsBuildBoundedRows()
{
    QJsonArray lessons;
    for (int i = 0; i < 20000; ++i)
        lessons << QJsonObject{{"lessonid", QString::number(i)}, {"status", 1}, {"s_time", "1700000000"}};
    UIHomePage page;
    page.resize(1100, 900);
    page.show();
    QElapsedTimer clock;
    clock.start();
    UIAppTimeTable* table = showLessons(page, lessons);
    QVERIFY(table);
    // All lessons of the reply are kept as data, while widgets are built for the first 50 at most.
    QCOMPARE(page.lessons().size(), std::size_t(20000));
    QCOMPARE(rowsOf(table).size(), 50);
    // Covers the request, the parsing and the building of the rows together.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
}

void tst_TutorPages::newReplyBuildsOnlyOnce()
{
    UIHomePage page;
    // An empty page, then lessons: the second reply comes while the first's
    // no-courses timer is still pending.
    m_fx->personal = [](const standin::HttpRequest&) {
        return standin::HttpResponse::json(lessonsPage({}, 1, 0));
    };
    page.loadPage(1);
    QVERIFY(m_fx->server.waitForRequests(kPersonal, 1));
    // The page was never shown, so isVisible() would be false in any case; isVisibleTo tells
    // whether the loading page itself has been hidden, which marks the arrival of the first reply.
    QTRY_VERIFY(!page.loadingPage()->isVisibleTo(&page) && page.lessons().empty());
    std::vector<PersonalItemInf> lessons(2);
    lessons[0].lessonid = "a";
    lessons[1].lessonid = "b";
    // Hands the second reply straight to the page, with no request and no turn of the event loop
    // in between, so the pending timer cannot run first.
    page.on_personal_course(true, QString(), lessons, 1, 1, 0);
    QTRY_VERIFY(page.table());
    QVERIFY(!page.message());
    // The late timer must neither add the no-courses message nor build a second table.
    QCOMPARE(page.findChildren<UIAppTimeTable*>().size(), 1);
    QCOMPARE(page.findChildren<UIUnAppTimeTable*>().size(), 0);

    // Two reloads in a row leave one table.
    m_fx->personal = [](const standin::HttpRequest&) {
        return standin::HttpResponse::json(lessonsPage({lesson("x", 1)}, 1, 1));
    };
    page.loadPage(1);
    page.loadPage(1);
    // One request from the start of the case plus the two reloads.
    QVERIFY(m_fx->server.waitForRequests(kPersonal, 3));
    QTest::qWait(300); // both replies are in and no further table comes within this time
    // Tables given to deleteLater still count as children until this event is handled, so it is
    // forced before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(page.findChildren<UIAppTimeTable*>().size(), 1);
}

void tst_TutorPages::emptyOrFailedList_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("box");
    // An empty list is a normal answer and opens no box. A refusal shows the service's own text in
    // a box and a fixed prompt on the page.
    QTest::newRow("no lessons") << lessonsPage({}, 1, 0) << "您暂时没有任何课程预约，立即去约课" << "";
    QTest::newRow("refused") << QByteArray(R"({"status":0,"msg":"请先登录"})") << "获取课程失败，请稍后尝试刷新"
                             << "请先登录";
}

void tst_TutorPages::emptyOrFailedList()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, prompt);
    QFETCH(QString, box);
    m_fx->personal = [reply](const standin::HttpRequest&) { return standin::HttpResponse::json(reply); };
    UIHomePage page;
    page.loadPage(1);
    QTRY_VERIFY(page.message());
    QCOMPARE(page.message()->prompt(), prompt);
    QVERIFY(!page.table());
    // The list is compared whole, so a second box would fail the case too.
    QCOMPARE(m_boxes, box.isEmpty() ? QStringList() : QStringList{box});

    // "立即约课" of the no-courses message opens the booking page; of the failure, nothing.
    QTest::mouseClick(page.message()->findChild<QPushButton*>("app_courseButton"), Qt::LeftButton);
    // An empty box text marks the no-courses row, the one where the button leads to the booking
    // page.
    if (box.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->records("Pagora").size(), 1, 10000);
    } else {
        QTest::qWait(300); // no browser starts within this time
        QCOMPARE(m_fx->records("Pagora").size(), 0);
    }
}

// Without lesson information, statuses 1 and 3 offer to write it, but status 2 does not; with
// information, 1, 2 and 3 offer to view it. Only status 3 carries the label saying that the tutor
// is coming, and status 4 has no buttons.
void tst_TutorPages::rowForms_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("comes");
    QTest::newRow("1 without info") << 1 << "" << QStringList{"cancel_courseButton", "write_classButton"} << false;
    QTest::newRow("1 with info") << 1 << "带计算器" << QStringList{"cancel_courseButton", "view_classButton"} << false;
    QTest::newRow("2 without info") << 2 << "" << QStringList{"classroomButton"} << false;
    QTest::newRow("2 with info") << 2 << "带计算器" << QStringList{"classroomButton", "view_classButton"} << false;
    QTest::newRow("3 without info") << 3 << "" << QStringList{"write_classButton"} << true;
    QTest::newRow("3 with info") << 3 << "带计算器" << QStringList{"view_classButton"} << true;
    QTest::newRow("4") << 4 << "" << QStringList{} << false;
}

void tst_TutorPages::rowForms()
{
    QFETCH(int, status);
    QFETCH(QString, info);
    QFETCH(QStringList, buttons);
    QFETCH(bool, comes);
    PersonalItemInf lesson;
    lesson.s_time = QString::number(kLessonStart);
    // 5400 seconds is an hour and a half, so the date label has to end at 11:30.
    lesson.e_time = QString::number(kLessonStart + 5400);
    lesson.stage = "初中";
    lesson.subject = "物理";
    lesson.nick_name = "李老师";
    lesson.class_information = info;
    lesson.status = status;
    UITimeTableItem row(lesson);
    QStringList shown;
    for (QPushButton* b : row.findChildren<QPushButton*>())
        shown << b->objectName();
    // The order matters as well: the names are collected in the order in which the buttons were
    // created.
    QCOMPARE(shown, buttons);
    QCOMPARE(row.findChild<QLabel*>("comeLabel") != nullptr, comes);
    QCOMPARE(row.findChild<QLabel*>("dateLabel")->text(), QStringLiteral("2024-12-28 10:00-11:30"));
    QCOMPARE(row.findChild<QLabel*>("subjectLabel")->text(), QStringLiteral("【初中 物理】"));
    QCOMPARE(row.findChild<QLabel*>("nameLabel")->text(), QStringLiteral("李老师"));
    QVERIFY(!picture(&row).isNull()); // the default head
}

void tst_TutorPages::countdown()
{
    // At the usual 20 ms a text could come and go between two polls of QTRY_COMPARE; 300 ms leaves
    // time to see each one.
    tutorclock::setSecondMs(300);
    PersonalItemInf lesson;
    lesson.lessonid = "L2";
    lesson.status = 2;
    // The countdown starts with the construction of the row, which need not be shown for it.
    UITimeTableItem row(lesson);
    QSignalSpy enter(&row, &UITimeTableItem::sigEnterClassRoom);
    QPushButton* classroom = button(&row, "classroomButton");
    QCOMPARE(classroom->text(), QStringLiteral("进入教室 3"));
    QVERIFY(!classroom->isEnabled());
    // A click on the disabled button must not report an entry.
    QTest::mouseClick(classroom, Qt::LeftButton);
    QCOMPARE(enter.count(), 0);
    QTRY_COMPARE(classroom->text(), QStringLiteral("进入教室 2"));
    QVERIFY(!classroom->isEnabled());
    QTRY_COMPARE(classroom->text(), QStringLiteral("进入教室 1"));
    QVERIFY(!classroom->isEnabled());
    QTRY_COMPARE(classroom->text(), QStringLiteral("进入教室"));
    QVERIFY(classroom->isEnabled());
    // More than two steps of 300 ms, enough for a countdown that went on or started over to show.
    QTest::qWait(700); // the text does not change within this time
    QCOMPARE(classroom->text(), QStringLiteral("进入教室")); // the countdown runs once
    QTest::mouseClick(classroom, Qt::LeftButton);
    QCOMPARE(enter.count(), 1);
    // The signal carries the lesson id, from which the page finds the lesson to enter.
    QCOMPARE(enter.first().first().toString(), QStringLiteral("L2"));
}

void tst_TutorPages::cancelLesson()
{
    UIHomePage page;
    UIAppTimeTable* table = showLessons(page, {lesson("C1", 1)});
    QVERIFY(table);
    QPushButton* cancel = button(rowsOf(table).first(), "cancel_courseButton");

    // Declining the question must leave the lesson alone.
    m_answer = 0;
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The question is put together from the tutor's nick name and the lesson's local start and end
    // time.
    QCOMPARE(m_boxes, QStringList{"确认取消王老师 2024-12-28 10:00-11:00 的课程吗？"});
    QTest::qWait(100); // nothing is sent within this time
    QCOMPARE(m_fx->requestCount(kLivePrep), 0);

    m_answer = 1;
    m_boxes.clear();
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(m_fx->server.waitForRequests(kLivePrep, 1));
    const standin::HttpRequest sent = m_fx->server.requestsTo(kLivePrep).first();
    QCOMPARE(sent.queryValue("teacher_id"), QStringLiteral("t-C1"));
    // Cancelling sends the start as local time text, 1735351200 becoming "2024-12-28 10:00",
    // whereas entering a room sends the plain seconds.
    QCOMPARE(sent.queryValue("s_time"), QStringLiteral("2024-12-28 10:00"));
    QCOMPARE(sent.queryValue("type"), QStringLiteral("2"));
    QCOMPARE(sent.queryValue("stage"), QStringLiteral("初中"));
    // The server's text first, then the same page again.
    QVERIFY(m_fx->server.waitForRequests(kPersonal, 2));
    // The last box, because the confirmation question comes before it in the list.
    QCOMPARE(m_boxes.last(), QStringLiteral("取消成功"));
    QCOMPARE(m_fx->server.requestsTo(kPersonal).last().queryValue("page"), QStringLiteral("1"));

    // A refused cancel shows its text and reloads nothing.
    QTRY_VERIFY(page.table());
    // 202 is the success status. For another status the box adds the number in brackets to the
    // service's text.
    m_fx->cancelReply = standin::HttpResponse::json(R"({"status":"203","msg":"不可取消"})");
    // The reload built a new table, so the earlier button pointer is no longer usable.
    QTest::mouseClick(button(rowsOf(page.table()).first(), "cancel_courseButton"), Qt::LeftButton);
    QTRY_COMPARE(m_boxes.last(), QStringLiteral("不可取消(203)"));
    QTest::qWait(100); // nothing is reloaded within this time
    QCOMPARE(m_fx->requestCount(kPersonal), 2);
    // Puts back the default for the cases that follow.
    m_fx->cancelReply = standin::HttpResponse::json(R"({"status":"202","msg":"取消成功"})");
}

void tst_TutorPages::writeLessonInfo()
{
    UIHomePage page;
    UIAppTimeTable* table = showLessons(page, {lesson("W1", 1)});
    QVERIFY(table);
    // Holds characters with a meaning in a query string, which have to be encoded to arrive
    // unchanged.
    const QString text = QStringLiteral("带 & 计算器 #2 + 课本 a=b");

    // First an empty text: refused, the dialog stays; then the real text.
    bool stayedOpen = false;
    // Registered before the click below, since that click returns only after the dialog has
    // closed. For the same reason the action may use local variables by reference.
    onNextDialog<UIEditControl>([&](UIEditControl* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        // Noted while the dialog is still there, as it is gone by the time the test goes on.
        stayedOpen = dialog->isVisible();
        dialog->inputEdit()->setPlainText(text);
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    QTest::mouseClick(button(rowsOf(table).first(), "write_classButton"), Qt::LeftButton);
    QVERIFY(stayedOpen);
    QCOMPARE(m_boxes.value(0), QStringLiteral("输入内容为空！"));
    QVERIFY(m_fx->server.waitForRequests(kClassInfo, 1));
    const auto sent = m_fx->server.requestsTo(kClassInfo);
    // The refused empty text must not have been sent, so one request is all there is.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().queryValue("information"), text);
    QCOMPARE(sent.first().queryValue("s_time"), QStringLiteral("2024-12-28 10:00"));
    // The pairs are information and s_time.
    QCOMPARE(sent.first().query().queryItems().size(), 2); // "&" and "=" added no pairs
    QVERIFY(m_fx->server.waitForRequests(kPersonal, 2));
    // On success the client shows its own fixed text, not the "已保存" of the reply.
    QCOMPARE(m_boxes.value(1), QStringLiteral("保存成功"));
}

void tst_TutorPages::readAndEditLessonInfo()
{
    UIHomePage page;
    const QString info = QStringLiteral("第3章 #习题 + 错题 & 笔记");
    UIAppTimeTable* table = showLessons(page, {lesson("V1", 1, info)});
    QVERIFY(table);

    QString shown;
    QString prefilled;
    // Two dialogs are nested: the viewer is answered first, and its edit button opens the editor
    // while the viewer's action is still running.
    onNextDialog<UIViewControl>([&](UIViewControl* view) {
        shown = view->findChild<QLabel*>("contentLabel")->text();
        // Set up before the click on the edit button, for that click does not return until the
        // editor closes.
        onNextDialog<UIEditControl>([&](UIEditControl* edit) {
            prefilled = edit->inputEdit()->toPlainText();
            // Adds a percent sign, which would break the query if it were sent as it is.
            edit->inputEdit()->setPlainText(prefilled + QStringLiteral(" 100%"));
            QTest::mouseClick(edit->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        });
        QTest::mouseClick(view->findChild<QPushButton*>("editButton"), Qt::LeftButton);
    });
    // Any status but 105 would do for a failed save; the box then shows the text with its number.
    m_fx->classInfoReply = standin::HttpResponse::json(R"({"status":130,"msg":"课程已开始"})");
    QTest::mouseClick(button(rowsOf(table).first(), "view_classButton"), Qt::LeftButton);
    QCOMPARE(shown, info);
    QCOMPARE(prefilled, info);
    QVERIFY(m_fx->server.waitForRequests(kClassInfo, 1));
    // The old text comes back whole with the addition, so "#", "+", "&" and "%" all survived the
    // request.
    QCOMPARE(m_fx->server.requestsTo(kClassInfo).first().queryValue("information"), info + QStringLiteral(" 100%"));
    QTRY_COMPARE(m_boxes, QStringList{"课程已开始(130)"});
    QTest::qWait(100); // nothing is reloaded within this time
    QCOMPARE(m_fx->requestCount(kPersonal), 1); // a failed save reloads nothing
    m_fx->classInfoReply = standin::HttpResponse::json(R"({"status":105,"msg":"已保存"})");
}

void tst_TutorPages::enterRoom()
{
    UIHomePage page;
    // The second lesson is entered first, so an entry that took the first row by mistake would
    // show in the ids.
    UIAppTimeTable* table = showLessons(page, {lesson("R1", 2), lesson("R2", 2)});
    QVERIFY(table);
    QList<bool> hides;
    bool roomShownWhenHidden = false;
    connect(&page, &UIHomePage::sigHideMainWnd, this, [&](bool hide) {
        hides << hide;
        // Noted inside the signal, because afterwards nothing tells whether the room was up before
        // the main window was hidden.
        if (hide)
            roomShownWhenHidden = page.tutorStudio() && page.tutorStudio()->isVisible();
    });

    QPushButton* enter = button(rowsOf(table).at(1), "classroomButton");
    QTRY_VERIFY(enter->isEnabled());
    QTest::mouseClick(enter, Qt::LeftButton);
    QVERIFY(m_fx->server.waitForRequests(kLiveStatus, 1));
    const standin::HttpRequest asked = m_fx->server.requestsTo(kLiveStatus).first();
    QCOMPARE(asked.queryValue("teacher_id"), QStringLiteral("t-R2"));
    // Here the start is sent as Unix seconds, just as the lesson list delivered it.
    QCOMPARE(asked.queryValue("s_time"), QString::number(kLessonStart));

    QTRY_COMPARE(hides, QList<bool>{true});
    QVERIFY(roomShownWhenHidden);
    UITutorStudio* room = page.tutorStudio();
    QVERIFY(room->isEntered());
    // The channel is taken from the lesson's stream field.
    QCOMPARE(room->channel(), QStringLiteral("channel-R2"));
    QCOMPARE(room->lessonId(), QStringLiteral("R2"));
    QCOMPARE(room->roomId(), QStringLiteral("room-R2"));
    QCOMPARE(room->teacherNickName(), QStringLiteral("王老师"));
    QCOMPARE(room->windowTitle(), QStringLiteral("专职家教直播间"));
    // Stays true for as long as the room is open, and turns false when it has closed.
    QVERIFY(page.isEntering());

    // Cancel keeps the room; OK closes it, and the page reloads its page.
    m_answer = 0;
    room->close();
    // A declined question ignores the close event, so the room is still there when close()
    // returns.
    QVERIFY(room->isVisible());
    QCOMPARE(m_boxes, QStringList{"是否要退出直播间？"});
    // OK leaves: the clean-up, then "close_mic", whose reply closes the room.
    m_answer = 1;
    room->close();
    // Waited for, because leaving depends on a reply and close() returns before it arrives.
    QTRY_VERIFY(!room->isVisible());
    // The main window is hidden once and shown again once.
    QCOMPARE(hides, (QList<bool>{true, false}));
    QVERIFY(!page.isEntering());
    QVERIFY(m_fx->server.waitForRequests(kPersonal, 2));

    // A late second close report changes nothing.
    emit room->sigHideMainWnd(false);
    QTest::qWait(100); // nothing changes within this time
    QCOMPARE(hides.size(), 2);
    QCOMPARE(m_fx->requestCount(kPersonal), 2);

    // The next entry reuses the same room window.
    QTRY_VERIFY(page.table());
    // The first row this time, so that the reused room must take over the new lesson's id.
    enter = button(rowsOf(page.table()).first(), "classroomButton");
    QTRY_VERIFY(enter->isEnabled());
    QTest::mouseClick(enter, Qt::LeftButton);
    QTRY_COMPARE(hides.size(), 3);
    QCOMPARE(page.tutorStudio(), room);
    QCOMPARE(room->lessonId(), QStringLiteral("R1"));
    m_answer = 1;
    room->close();
    QTRY_COMPARE(hides.size(), 4);
    QCOMPARE(hides.last(), false);
    // The room is removed ahead of the page here, the reverse of the order in roomGoesWithPage.
    delete room;
}

void tst_TutorPages::roomGoesWithPage()
{
    // A room left behind would outlive the client's window, and its chat
    // page the web engine: the ending client would crash.
    auto page = std::make_unique<UIHomePage>();
    UIAppTimeTable* table = showLessons(*page, {lesson("R1", 2)});
    QVERIFY(table);
    QPushButton* enter = button(rowsOf(table).first(), "classroomButton");
    QTRY_VERIFY(enter->isEnabled());
    QTest::mouseClick(enter, Qt::LeftButton);
    QTRY_VERIFY(page->tutorStudio() && page->tutorStudio()->isVisible());
    // A QPointer turns null when its object is destroyed, which a plain pointer could not show.
    const QPointer<UITutorStudio> room = page->tutorStudio();
    // Checked with no turn of the event loop in between, so the room has to be gone with the page
    // itself and not by a later deletion.
    page.reset();
    QVERIFY(room.isNull());
}

void tst_TutorPages::refusedEntry_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("text");
    // An answer from the service means that the list may be out of date, so it is loaded again
    // once; after a network error it is not.
    QTest::addColumn<int>("reloads");
    QTest::newRow("tutor on the way") << QByteArray(R"({"status":100005})") << false << "老师正在赶来！" << 1;
    QTest::newRow("expired") << QByteArray(R"({"status":100002})") << false << "预约课程已过期！" << 1;
    QTest::newRow("network error") << QByteArray() << true << "网络请求异常" << 0;
}

void tst_TutorPages::refusedEntry()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, drop);
    QFETCH(QString, text);
    QFETCH(int, reloads);
    m_fx->liveStatus = standin::HttpResponse::json(reply);
    // A dropped connection gives no status at all and leads to the general network message.
    m_fx->liveStatus.dropConnection = drop;
    UIHomePage page;
    QSignalSpy hide(&page, &UIHomePage::sigHideMainWnd);
    UIAppTimeTable* table = showLessons(page, {lesson("E1", 2)});
    QVERIFY(table);
    QPushButton* enter = button(rowsOf(table).first(), "classroomButton");
    QTRY_VERIFY(enter->isEnabled());
    // Counted from here: a late request of the case before may still arrive
    // on a loaded machine.
    const int loads = m_fx->requestCount(kPersonal);
    QTest::mouseClick(enter, Qt::LeftButton);
    QTRY_COMPARE(m_boxes, QStringList{text});
    QTest::qWait(200); // no further reload comes within this time
    // The difference to the count taken before the click, so earlier loads play no part.
    QCOMPARE(m_fx->requestCount(kPersonal) - loads, reloads);
    QCOMPARE(hide.count(), 0);
    // The room window is made only for an accepted entry.
    QVERIFY(!page.tutorStudio());
    // Replaces the whole response, which also ends the dropping of connections set by the last
    // row.
    m_fx->liveStatus = standin::HttpResponse::json(R"({"status":100004})");
}

void tst_TutorPages::pictures()
{
    UIHomePage page;
    // The first path has a query part and the second has none, and that alone decides whether a
    // picture is fetched.
    UIAppTimeTable* table = showLessons(
        page, {lesson("P1", 1, QString(), QStringLiteral("/upload/t1.png?v=3")),
               lesson("P2", 1, QString(), QStringLiteral("/upload/t2.png"))});
    QVERIFY(table);
    QVERIFY(m_fx->server.waitForRequests("/login/v/", 1));
    const standin::HttpRequest asked = m_fx->server.requestsTo("/login/v/").first();
    // The path is completed with the service's address and loses its "?v=3" on the way.
    QCOMPARE(asked.queryValue("url"), m_fx->server.baseUrl() + QStringLiteral("/upload/t1.png"));
    QTRY_VERIFY(showsServedPicture(rowsOf(table).at(0)));
    // The second row keeps its default head.
    QVERIFY(!showsServedPicture(rowsOf(table).at(1)));
    QTest::qWait(200); // nothing more is asked for within this time
    QCOMPARE(m_fx->requestCount("/login/v/"), 1); // no "?", no download
}

// A tutor's picture that declares more pixels than the client decodes, in a
// few bytes, is taken as a body that is no picture: the label is emptied.
void tst_TutorPages::hostilePicture()
{
    const standin::HttpResponse served = m_fx->pictureReply;
    // A guard and not a closing assignment, since a failed check returns from the function early.
    const auto restore = qScopeGuard([&] { m_fx->pictureReply = served; }); // the fixture serves every case
    m_fx->pictureReply =
        standin::HttpResponse::text(standin::pictureDeclaring("jpeg", standin::sizePastPictureBound("jpeg")),
                                    "image/jpeg");
    UIHomePage page;
    UIAppTimeTable* table = showLessons(page, {lesson("H1", 1, QString(), QStringLiteral("/upload/h.png?v=1"))});
    QVERIFY(table);
    QVERIFY(!picture(rowsOf(table).at(0)).isNull()); // the default head first
    QVERIFY(m_fx->server.waitForRequests("/login/v/", 1));
    // The label goes from the default head to no pixmap, so the wait ends only when the picture
    // has been turned down.
    QTRY_VERIFY(picture(rowsOf(table).at(0)).isNull());
}

// A tutor's picture that takes seconds to decode arrives while the window
// keeps answering.
void tst_TutorPages::largePictureLoadsWithoutHoldingTheWindow()
{
    const standin::HttpResponse served = m_fx->pictureReply;
    const auto restore = qScopeGuard([&] { m_fx->pictureReply = served; });
    // 96 million pixels: slow to decode but, unlike the picture in hostilePicture, still accepted
    // and shown.
    m_fx->pictureReply =
        standin::HttpResponse::text(standin::pictureDeclaring("jpeg", QSize(12000, 8000)), "image/jpeg");
    UIHomePage page;
    UIAppTimeTable* table = showLessons(page, {lesson("L1", 1, QString(), QStringLiteral("/upload/l.png?v=1"))});
    QVERIFY(table);
    QWidget* row = rowsOf(table).at(0);
    // Kept for comparison, as the label shows the default head until the decoded picture replaces
    // it.
    const QImage head = picture(row);
    standin::LatencyProbe probe;
    // Started once the table stands, so building the page does not count towards the held time.
    probe.start();
    QVERIFY(m_fx->server.waitForRequests("/login/v/", 1));
    // Decoding may take many seconds on a slow machine; the limit that matters is the held time
    // checked below.
    QTRY_VERIFY_WITH_TIMEOUT(picture(row) != head && !picture(row).isNull(), 30000);
    const qint64 heldMs = probe.stop();
    // Decoding on the window's own thread would hold it for far more than 100 ms.
    QVERIFY2(heldMs < 100, qPrintable(QStringLiteral("held the window %1 ms").arg(heldMs)));
}

void tst_TutorPages::reloadWhilePictureLoads()
{
    // Long enough for the table to be rebuilt while both replies are still pending.
    m_fx->pictureReply.delayMs = 600;
    UIHomePage page;
    const QJsonArray lessons{lesson("A1", 1, QString(), QStringLiteral("/upload/a.png?x=1")),
                             lesson("A2", 1, QString(), QStringLiteral("/upload/b.png?x=1"))};
    UIAppTimeTable* table = showLessons(page, lessons);
    QVERIFY(table);
    // Both requests must have reached the service before the reload, or nothing would be on its
    // way to the old rows.
    QVERIFY(m_fx->server.waitForRequests("/login/v/", 2));
    // The table is rebuilt while both pictures are still on their way.
    page.loadPage(1);
    QTRY_VERIFY(page.table() && page.table() != table);
    // The new rows ask again for their own pictures, two more requests on top of the first two.
    QVERIFY(m_fx->server.waitForRequests("/login/v/", 4));
    UITimeTableItem* row = rowsOf(page.table()).at(1);
    // The replies meant for the old rows must do no harm, and the new row still gets its picture;
    // the longer limit allows for the delay.
    QTRY_VERIFY_WITH_TIMEOUT(showsServedPicture(row), 5000);
    // Takes the delay off again for anything that runs later.
    m_fx->pictureReply.delayMs = 0;
}

QTEST_MAIN(tst_TutorPages)
#include "tst_tutorpages.moc"
