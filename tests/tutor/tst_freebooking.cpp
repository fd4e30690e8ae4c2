// The free booking form: its lists for a given clock, the subjects by grade,
// the checks before sending, the exact request and the finished page.
#include <QComboBox>
#include <QPushButton>

#include "MainWindow/FullTimeTutor/TutorClock.h"
#include "MainWindow/FullTimeTutor/UIFreeAppointment.h"
#include "TutorFixture.h"
#include "widgets/DialogMessage.h"

using namespace tutortest;

namespace {
const QByteArray kOrder = "/one_on_one/order_free/order_free.php";

// The prompt at index 0 is part of the result, so a list of fourteen hours has fifteen entries.
QStringList entries(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Builds the expected hour list, prompt first: hours(9) gives 09:00 to 22:00, hours(22) a single
// hour, and anything above 22 just the prompt.
QStringList hours(int from)
{
    QStringList out{"上课时间"};
    for (int h = from; h <= 22; ++h)
        out << QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0'));
    return out;
}

// The clock stands still at this moment until cleanup() removes the source.
void pinClock(const QDateTime& at)
{
    tutorclock::setSource([at] { return at; });
}
} // namespace

class tst_FreeBooking : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void todaysHours_data();
    void todaysHours();
    void yearEndAndExactBody();
    void subjectsByGrade();
    void incompleteForm_data();
    void incompleteForm();
    void refusedBooking();

private:
    // Shared by all cases, so a case that changes a reply has to put it back.
    std::unique_ptr<Fixture> m_fx;
    // Texts of the message boxes shown in the current case, in order.
    QStringList m_boxes;
};

void tst_FreeBooking::initTestCase()
{
    m_fx = std::make_unique<Fixture>();
}

void tst_FreeBooking::init()
{
    m_boxes.clear();
    // Closes each box at once with result 1; a modal box would otherwise wait for input and block
    // the test.
    DialogMessage::setModalHook([this](DialogMessage* box) {
        m_boxes << box->text();
        box->done(1);
    });
    m_fx->server.clearRequests();
}

void tst_FreeBooking::cleanup()
{
    // The hook captures this and the clock source is global, so both are removed before the next
    // case sets its own.
    DialogMessage::setModalHook({});
    tutorclock::setSource({});
}

// Today offers the full hours that lie strictly after now. 21:59 still leaves 22:00, while at
// 22:00 sharp only the prompt remains. The 05:10 row starts at 06:00, so today is not held to the
// 09:00 start of the other days.
void tst_FreeBooking::todaysHours_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QStringList>("today");
    QTest::newRow("08:30") << QTime(8, 30) << hours(9);
    QTest::newRow("05:10") << QTime(5, 10) << hours(6);
    QTest::newRow("21:59") << QTime(21, 59) << hours(22);
    QTest::newRow("22:00") << QTime(22, 0) << QStringList{"上课时间"};
    QTest::newRow("23:30") << QTime(23, 30) << QStringList{"上课时间"};
}

void tst_FreeBooking::todaysHours()
{
    QFETCH(QTime, now);
    QFETCH(QStringList, today);
    pinClock(QDateTime(QDate(2025, 3, 7), now));
    UIFreeAppointmentPage page;
    UIFreeAppHomePage* form = page.form();
    QCOMPARE(entries(form->dateBox()),
             (QStringList{"上课日期", "03-07(今天)", "03-08", "03-09", "03-10", "03-11", "03-12", "03-13"}));
    // With no date chosen yet the full list is offered, whatever the clock says.
    QCOMPARE(entries(form->timeBox()), hours(9));

    // Index 1 is today, as index 0 holds the prompt.
    form->dateBox()->setCurrentIndex(1);
    QCOMPARE(entries(form->timeBox()), today);
    QCOMPARE(form->timeBox()->currentIndex(), 0);

    // Another day brings back all fourteen hours and resets the hour.
    if (form->timeBox()->count() > 1)
        form->timeBox()->setCurrentIndex(1);
    // The hour was moved off the prompt just before, where the list allowed it, so the index check
    // below proves a real reset.
    form->dateBox()->setCurrentIndex(3);
    QCOMPARE(entries(form->timeBox()), hours(9));
    QCOMPARE(form->timeBox()->currentIndex(), 0);
}

void tst_FreeBooking::yearEndAndExactBody()
{
    pinClock(QDateTime(QDate(2024, 12, 28), QTime(10, 0)));
    UIFreeAppointmentPage page;
    UIFreeAppHomePage* form = page.form();
    // Seven days counting today: index 1 is 12-28, index 4 is 12-31 and index 7 is 01-03. The
    // entry shows no year, so the request below has to supply 2025 by itself.
    QCOMPARE(form->dateBox()->itemText(7), QStringLiteral("01-03"));

    form->gradeBox()->setCurrentIndex(7);   // 初一
    form->subjectBox()->setCurrentIndex(5); // 物理
    form->dateBox()->setCurrentIndex(7);    // 2025-01-03
    form->timeBox()->setCurrentIndex(1);    // 09:00
    QTest::mouseClick(form->findChild<QPushButton*>("freeAppointmentButton"), Qt::LeftButton);
    QVERIFY(m_fx->server.waitForRequests(kOrder, 1));
    const standin::HttpRequest sent = m_fx->server.requestsTo(kOrder).first();
    QCOMPARE(sent.method, QByteArray("POST"));
    // Compared byte for byte, so field order and encoding count too: the colon of 09:00 travels as
    // %3A.
    QCOMPARE(sent.body, QByteArray("method=order_free&grade=7&course=5&course_date=2025-01-03&course_time=09%3A00"
                                   "&device=client_order_free"));
    QCOMPARE(sent.formValue("course_time"), QStringLiteral("09:00"));
    QTRY_VERIFY(page.isFinishedShown());
    QVERIFY(m_boxes.isEmpty());
}

void tst_FreeBooking::subjectsByGrade()
{
    UIFreeAppointmentPage page;
    UIFreeAppHomePage* form = page.form();
    const QStringList all{"选择科目", "语文", "数学", "英语", "政治", "物理", "化学", "历史", "地理", "生物"};
    QCOMPARE(entries(form->gradeBox()).size(), 13);
    QCOMPARE(entries(form->subjectBox()), all);

    // Index 8 exists only in the long list; grade 6 cuts the list to the prompt and three
    // subjects.
    form->subjectBox()->setCurrentIndex(8);
    form->gradeBox()->setCurrentIndex(6); // 六年级
    QCOMPARE(entries(form->subjectBox()), all.mid(0, 4));
    QCOMPARE(form->subjectBox()->currentIndex(), 0);
    // Index 3 is valid in both lists, so its return to 0 shows that a change of list clears the
    // choice even where the old index would still fit.
    form->subjectBox()->setCurrentIndex(3);
    form->gradeBox()->setCurrentIndex(7); // 初一
    QCOMPARE(entries(form->subjectBox()), all);
    QCOMPARE(form->subjectBox()->currentIndex(), 0);
    form->gradeBox()->setCurrentIndex(1);
    form->gradeBox()->setCurrentIndex(0); // back to the prompt
    QCOMPARE(entries(form->subjectBox()), all);
}

// The form reports the first gap in the order grade, subject, date, time. The first row leaves all
// four open and still expects just the grade message.
void tst_FreeBooking::incompleteForm_data()
{
    QTest::addColumn<int>("grade");
    QTest::addColumn<int>("subject");
    QTest::addColumn<int>("date");
    QTest::addColumn<int>("time");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << 0 << 0 << 0 << 0 << "请选择年级";
    QTest::newRow("no subject") << 2 << 0 << 2 << 2 << "请选择科目";
    QTest::newRow("no date") << 2 << 1 << 0 << 2 << "请选择上课日期";
    QTest::newRow("no time") << 2 << 1 << 2 << 0 << "请选择上课时间";
    // At the pinned 22:15 today has no hours left, so the time box can hold nothing but its
    // prompt.
    QTest::newRow("today after 22:00") << 2 << 1 << 1 << 0 << "请选择上课时间";
}

void tst_FreeBooking::incompleteForm()
{
    QFETCH(int, grade);
    QFETCH(int, subject);
    QFETCH(int, date);
    QFETCH(int, time);
    QFETCH(QString, message);
    // Rows with date index 2 mean tomorrow and still get the full hour list at this late time.
    pinClock(QDateTime(QDate(2025, 3, 7), QTime(22, 15)));
    UIFreeAppointmentPage page;
    UIFreeAppHomePage* form = page.form();
    form->gradeBox()->setCurrentIndex(grade);
    form->subjectBox()->setCurrentIndex(subject);
    form->dateBox()->setCurrentIndex(date);
    form->timeBox()->setCurrentIndex(time);
    QTest::mouseClick(form->findChild<QPushButton*>("freeAppointmentButton"), Qt::LeftButton);
    QCOMPARE(m_boxes, QStringList{message});
    QTest::qWait(100); // no booking is sent within this time
    QCOMPARE(m_fx->requestCount(kOrder), 0);
}

void tst_FreeBooking::refusedBooking()
{
    // A state of "0" is a refusal; the box shows the service's message and the form keeps its
    // choices.
    m_fx->orderReply = standin::HttpResponse::json(R"({"state":"0","message":"该手机号已预约"})");
    UIFreeAppointmentPage page;
    UIFreeAppHomePage* form = page.form();
    form->gradeBox()->setCurrentIndex(10);
    form->subjectBox()->setCurrentIndex(2);
    // Tomorrow, whose hours do not depend on the time of day, so this case needs no pinned clock.
    form->dateBox()->setCurrentIndex(2);
    // Index 1 is 09:00, so index 14 is 9 + 13 = 22:00, the last hour.
    form->timeBox()->setCurrentIndex(14);
    QTest::mouseClick(form->findChild<QPushButton*>("freeAppointmentButton"), Qt::LeftButton);
    QTRY_COMPARE(m_boxes, QStringList{"该手机号已预约"});
    QVERIFY(!page.isFinishedShown());
    QCOMPARE(form->gradeBox()->currentIndex(), 10);
    QCOMPARE(form->timeBox()->currentText(), QStringLiteral("22:00"));
    m_fx->orderReply = standin::HttpResponse::json(R"({"state":"1","message":"预约成功"})");
}

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included at
// the end.
QTEST_MAIN(tst_FreeBooking)
#include "tst_freebooking.moc"
