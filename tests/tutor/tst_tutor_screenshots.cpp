// Renders the full-time tutor pages in real windows and writes PNGs for a
// person to look at: <build>/screenshots/tutor_*.png.
#include <QComboBox>
#include <QPushButton>

#include "MainWindow/FullTimeTutor/TutorClock.h"
#include "MainWindow/FullTimeTutor/UIFreeAppointment.h"
#include "MainWindow/FullTimeTutor/UIFullTimeTutor.h"
#include "MainWindow/FullTimeTutor/UIHomePage.h"
#include "MainWindow/FullTimeTutor/UITimeTable.h"
#include "Screenshots.h"
#include "TutorFixture.h"
#include "widgets/WidgetStyle.h"

using namespace tutortest;

namespace {
// grab() paints the widget and its children into a pixmap; the result is false when the PNG cannot
// be written.
bool saveShot(QWidget* widget, const QString& name)
{
    return widget->grab().save(QDir(screenshots::outDir()).filePath(name + ".png"));
}
} // namespace

class tst_TutorScreenshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void lessonTable();
    void noCourses();
    void freeBooking();

private:
    std::unique_ptr<Fixture> m_fx;
};

void tst_TutorScreenshots::initTestCase()
{
    // Fonts and style sheet are set before any page exists, so the pages are laid out with them
    // from the start.
    widgets::installFontSubstitutions();
    qApp->setStyleSheet(widgets::commonStyleSheet());
    m_fx = std::make_unique<Fixture>();
    // One countdown second lasts 50 ms, so the three steps before the classroom button is enabled
    // pass in about 150 ms.
    tutorclock::setSecondMs(50);
}

void tst_TutorScreenshots::lessonTable()
{
    // Status 0 brings the menu with three items, which the wait below relies on.
    m_fx->appointmentReply = standin::HttpResponse::json(R"({"status":0})");
    m_fx->personal = [](const standin::HttpRequest&) {
        // One lesson for each of the statuses 1, 2 and 3, so the shot holds three row forms. The
        // page count of 3 gives the pager something to show although the reply carries just these
        // lessons, and the "?" in the third picture path makes the client fetch it.
        return standin::HttpResponse::json(lessonsPage(
            {lesson("1", 1), lesson("2", 2, QStringLiteral("带计算器")), lesson("3", 3, QString(), "/t.png?v=1")}, 1,
            3));
    };
    UIFullTimeTutor tab;
    tab.resize(1280, 1020);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    tab.refresh();
    UIHomePage* home = tab.tutor()->homePage();
    // The menu and the lessons come from separate replies in no fixed order, so both are waited
    // for.
    QTRY_VERIFY(home->table() && tab.optionControl()->items().size() == 3);
    // The countdown has run and the third tutor's picture has come.
    QTRY_VERIFY(home->table()->findChild<QPushButton*>("classroomButton")->isEnabled());
    QVERIFY(m_fx->server.waitForRequests("/login/v/", 1));
    // Pictures for people: a moment for the picture just asked for and the last
    // paints, which report nothing; no assertion reads them.
    QTest::qWait(300);
    QVERIFY(saveShot(&tab, "tutor_lesson_table"));
}

void tst_TutorScreenshots::noCourses()
{
    m_fx->personal = [](const standin::HttpRequest&) {
        return standin::HttpResponse::json(lessonsPage({}, 1, 0));
    };
    UIHomePage page;
    page.resize(1100, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.loadPage(1);
    QTRY_VERIFY(page.message());
    QTest::qWait(100); // as above
    QVERIFY(saveShot(&page, "tutor_no_courses"));
}

void tst_TutorScreenshots::freeBooking()
{
    // A fixed day keeps the dates in the picture the same on each run.
    tutorclock::setSource([] { return QDateTime(QDate(2024, 12, 28), QTime(10, 0)); });
    UIFreeAppointmentPage page;
    page.resize(1100, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.form()->gradeBox()->setCurrentIndex(7);
    page.form()->subjectBox()->setCurrentIndex(2);
    QTest::qWait(100); // as above
    QVERIFY(saveShot(&page, "tutor_free_booking"));
    // Switches to the finished page directly, so no booking request is needed.
    page.showFinished();
    QTest::qWait(100); // as above
    QVERIFY(saveShot(&page, "tutor_free_booking_done"));
    // The source is global and would stay in force after this case.
    tutorclock::setSource({});
}

QTEST_MAIN(tst_TutorScreenshots)
#include "tst_tutor_screenshots.moc"
