// The homework tab's page flow against the demo service: the state machine as
// rows of events and the page, title buttons, "已选：" summary and return flag
// they lead to; what the tab tells the main window; the requests of a
// refresh; the web pages opened in Pagora; Cinaro under the cover dialog.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "HomeworkFixture.h"
#include "MainWindow/HomeWorkTime/UIDetailsInput.h"
#include "MainWindow/HomeWorkTime/UIDetailsPage.h"
#include "MainWindow/HomeWorkTime/UIHomeWorkTitleBar.h"
#include "MainWindow/HomeWorkTime/UISimilarIssuesPage.h"
#include "MainWindow/HomeWorkTime/UIWaitPage.h"
#include "RecordedStarts.h"
#include "Utils/Utils.h"
#include "launch/StartExternalProcess.h"

using namespace homeworktest;
using standin::HttpRequest;
using standin::HttpResponse;

namespace {

// The same number is written out as ask_id in pendingQuestion(), so the two must change together.
const int kPendingId = 4001;

// The service's answer when a question is waiting: total is "1" and data carries it, where
// init()'s other reply has total "0" and no data. The title is compared in questionSignals().
QByteArray pendingQuestion()
{
    // Two raw strings make one JSON object: the first ends after the comma behind the title, the
    // second goes on with "ask_id" and closes both braces.
    return QByteArray(R"({"state":"0","message":"","total":"1","data":{"grade":"9","course":"2","title":"待解答的题",)")
        + R"("ask_id":4001,"start_time":1700000000,"estimation_time":6,"similar":"true"}})";
}

} // namespace

// Qt calls init() and cleanup() around each data row, so every row starts with a new fixture and
// builds its own tab. States are numbered as the rows show: 1 start, 2 to 4 the choices and the
// question form, 5 waiting, 6 question view, 7 similar questions, 8 courses, 9 a question's
// detail.
class tst_HomeworkFlow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stateMachine_data();
    void stateMachine();
    void questionSignals();
    void detailsEmptiedWhenEnteredAgain();
    void refreshRequests_data();
    void refreshRequests();
    void waitPageCommands();
    void panelActions_data();
    void panelActions();
    void webPages();
    void playerUnderCover_data();
    void playerUnderCover();
    void playerThatCannotStart();

private:
    // Takes a step written as "word" or "word:number", so that a data row can be a plain list of
    // strings.
    void apply(UIHomeWorkTime& tab, const QString& event);
    QStringList records(const QString& program) const;
    // While the hold file exists the recorder keeps running, which gives playerUnderCover() a
    // player it can end when it likes.
    void setHold(const QString& program, bool hold);

    // Owns the demo service, the folder of the recorders and the list of message boxes. The tab is
    // a local of the test function and so is gone before cleanup() drops this.
    std::unique_ptr<Fixture> m_fx;
    // Read by the handler at the moment of a request, so a step can change the service's answer
    // without registering a new handler.
    bool m_pending = false;
};

// The fixture comes first because the recorders go into its folder and the handler onto its
// server. A failed QVERIFY here makes Qt skip the test function for that row.
void tst_HomeworkFlow::init()
{
    m_fx = std::make_unique<Fixture>();
    // The companion programs are recording stand-ins in the application folder.
    QVERIFY(recorded::installRecorders(m_fx->env->dir(), {"Pagora", "Cinaro"}));
    // Boxes are answered with 1 without anyone present; the "sameAnswer" step relies on this to
    // get from the refusal to the answer.
    m_fx->answerBoxes(1);
    m_pending = false;
    // Replies by the "type" query item first and by m_pending second. The order matters: while a
    // question is being deleted m_pending is still true, and the delete request would otherwise
    // get the pending question back.
    m_fx->server.on("GET", "/api/user_question.php", [this](const HttpRequest& request) {
        if (request.queryValue("type") == "delete_ask")
            return HttpResponse::json(R"({"state":"0","message":"删除成功"})");
        if (m_pending)
            return HttpResponse::json(pendingQuestion());
        // No question waiting: total "0" and no data object.
        return HttpResponse::json(R"({"state":"0","message":"success","total":"0"})");
    });
}

// Qt runs this after a failed row too, so the next row does not inherit the requests or boxes of
// this one.
void tst_HomeworkFlow::cleanup()
{
    m_fx.reset();
}

// What the recorders noted of each start of the program. webPages() relies on the newest start
// being first.
QStringList tst_HomeworkFlow::records(const QString& program) const
{
    return recorded::texts(m_fx->env->dir(), program);
}

// Creates or removes an empty file named after the program, such as "Cinaro.hold". The file
// outlives the QFile object, which closes it on return. Removing one that is already gone does
// nothing, so playerUnderCover() may release the player twice.
void tst_HomeworkFlow::setHold(const QString& program, bool hold)
{
    QFile file(QDir(m_fx->env->dir()).filePath(program + ".hold"));
    if (hold)
        QVERIFY(file.open(QIODevice::WriteOnly));
    else
        file.remove();
}

// One student action or page answer; each waits until the tab has taken it in.
void tst_HomeworkFlow::apply(UIHomeWorkTime& tab, const QString& event)
{
    // "grade:8" gives the word "grade" and n = 8; "back" has no second section, so toInt() turns
    // the empty string into 0.
    const QString word = event.section(':', 0, 0);
    const int n = event.section(':', 1).toInt();
    // Asks isHidden() and not isVisible(): the tests do not show the tab, so isVisible() would be
    // false even for a button the page offers.
    auto press = [&](QPushButton* button, void (UIHomeWorkTime::*slot)()) {
        if (button->isHidden())
            (tab.*slot)(); // a hidden button cannot be pressed; the tab must ignore the step anyway
        else
            button->click();
    };
    // The title decides how the demo service answers, and the state to wait for goes with it: 5
    // for an accepted question, 9 for one answered already. The macro returns from this lambda
    // alone, so callers have to look at currentTestFailed().
    auto submit = [&](const QString& title, int state) {
        tab.detailsPage()->titleEdit()->setText(title);
        tab.detailsPage()->input()->editor()->setPlainText(QStringLiteral("内容"));
        tab.detailsPage()->submitButton()->click();
        QTRY_COMPARE(tab.state(), state);
    };
    // The reply is chosen and the spy attached before the request goes out, so the answer cannot
    // be missed. Tab 3 is passed because refreshRequests() shows that it brings no badge request
    // along.
    auto refresh = [&](bool pending) {
        m_pending = pending;
        QSignalSpy answered(&tab, &UIHomeWorkTime::sigQuestionInf);
        tab.refresh(3);
        QVERIFY(answered.wait());
    };
    // An empty list and a detail with nothing but an id will do here, since the rows look at the
    // page reached and not at its content.
    IssAllData list;
    IssueDetailData detail;
    detail.id = QStringLiteral("9002");
    // The words from "viewQuestion" to "deleted" emit a page's signal directly. The tab changes
    // state within the emit, so these steps need no wait, while those that go through the service
    // wait for its answer. A word not in the chain fails the row, so a misspelt step cannot pass
    // unnoticed.
    if (word == "help")
        chooseHelp(tab, HomePageType(n));
    else if (word == "grade")
        QVERIFY(chooseGrade(tab, GradeType(n)));
    else if (word == "gradeClick") // the answer comes later
        tab.gradePage()->buttons()->button(n)->click();
    else if (word == "subject")
        QVERIFY(chooseSubject(tab, SubjectType(n)));
    else if (word == "back")
        press(tab.titleBar()->backButton(), &UIHomeWorkTime::on_goback_clicked);
    else if (word == "home")
        press(tab.titleBar()->homeButton(), &UIHomeWorkTime::on_gohomepage_clicked);
    else if (word == "submit")
        submit(QStringLiteral("三角形内角和"), 5);
    else if (word == "sameAnswer") // refused as answered already; the box's OK opens the answer
        submit(QStringLiteral("二次函数的最值"), 9);
    else if (word == "pending" || word == "nopending")
        refresh(word == "pending");
    else if (word == "viewQuestion")
        emit tab.waitPage()->sigViewQuestion(ViewQuestionInf());
    else if (word == "similar")
        emit tab.waitPage()->sigViewSimilarIssues(1, list, kPendingId);
    else if (word == "courses")
        emit tab.waitPage()->sigViewRelatedCourses(1, RelatedVideoList(), QStringLiteral("题"));
    else if (word == "detail")
        emit tab.similarIssuesPage()->sigToIssueDetailPage(detail);
    else if (word == "listReply")
        emit tab.similarIssuesPage()->sigViewSimilarIssues(2, list, 0);
    else if (word == "deleted")
        emit tab.waitPage()->sigDeleteQuestion();
    else if (word == "settle")
        QTest::qWait(300); // a late answer comes within this time; the tab must not take it in
    else
        QFAIL(qPrintable("unknown step " + event));
}

// Each row is a path from a new tab and what must hold at its end. For example "back from 4" goes
// to state 4, presses back, and expects state 3 with the subject dropped from the summary.
void tst_HomeworkFlow::stateMachine_data()
{
    // QTEST looks the columns up by these names, so a renamed column has to be renamed in
    // stateMachine() as well.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("home");
    QTest::addColumn<bool>("back");
    QTest::addColumn<QString>("backTip");
    QTest::addColumn<QString>("summary"); // after "已选：" on pages 2 to 4
    QTest::addColumn<bool>("returnToQuestion");
    const QString up = QStringLiteral("返回上一页");
    const QString toQuestion = QStringLiteral("返回提问页");
    // The way to state 4, where the summary reads "视频辅导 初三 数学".
    const QStringList toDetails{"help:2", "grade:8", "subject:1"};
    // A detail reached from the waiting question's list of similar ones: back leads to that list.
    const QStringList fromWait{"pending", "similar", "detail"};
    // A detail reached because the submitted question was answered already: back leads to the
    // question form, and the return flag is set.
    const QStringList answered = toDetails + QStringList{"sameAnswer"};
    // The tip is compared just when the back button is shown, so in rows with back = false its
    // value has no effect.
    auto row = [](const char* name, const QStringList& steps, int state, bool home, bool back, const QString& tip,
                  const QString& summary = QString(), bool ret = false) {
        QTest::newRow(name) << steps << state << home << back << tip << summary << ret;
    };
    row("start", {}, 1, false, false, up);
    row("back on 1 does nothing", {"back"}, 1, false, false, up);
    row("text help", {"help:0"}, 2, false, true, up, "文字辅导");
    // The tryout opens a web page instead of a page of the tab; webPages() checks which one.
    row("tryout stays on 1", {"help:3"}, 1, false, false, up);
    row("back from 2", {"help:1", "back"}, 1, false, false, up);
    row("grade", {"help:2", "grade:8"}, 3, true, true, up, "视频辅导 初三");
    // "gradeClick" does not wait, so back is pressed while the answer is on its way. "settle" then
    // gives the answer time to arrive, and the tab must still be on 1.
    row("late grade answer after back", {"help:2", "gradeClick:8", "back", "settle"}, 1, false, false, up);
    row("back from 3", {"help:2", "grade:8", "back"}, 2, false, true, up, "视频辅导");
    row("home from 3", {"help:2", "grade:8", "home"}, 1, false, false, up);
    row("subject", toDetails, 4, true, true, up, "视频辅导 初三 数学");
    row("back from 4", toDetails + QStringList{"back"}, 3, true, true, up, "视频辅导 初三");
    // The new subject replaces the old one in the summary; grade and kind of help are kept.
    row("back and another subject", {"help:1", "grade:10", "subject:1", "back", "subject:7"}, 4, true, true, up,
        "语音辅导 高二 物理");
    row("submitted", toDetails + QStringList{"submit"}, 5, false, false, up);
    row("pending question found", {"pending"}, 5, false, false, up);
    // A question found waiting takes the student out of a half-made choice.
    row("pending found on 3", {"help:0", "grade:3", "pending"}, 5, false, false, up);
    // The opposite answer also ends a choice in progress: the tab goes from 4 to the start page.
    row("none pending on 4", toDetails + QStringList{"nopending"}, 1, false, false, up);
    // The back button is hidden on 5, so the step calls the slot directly and the slot itself has
    // to do nothing.
    row("back on 5 does nothing", {"pending", "back"}, 5, false, false, up);
    row("question view", {"pending", "viewQuestion"}, 6, false, true, up);
    row("back from 6", {"pending", "viewQuestion", "back"}, 5, false, false, up);
    row("similar questions", {"pending", "similar"}, 7, false, true, up);
    row("back from 7", {"pending", "similar", "back"}, 5, false, false, up);
    row("related courses", {"pending", "courses"}, 8, false, true, up);
    row("back from 8", {"pending", "courses", "back"}, 5, false, false, up);
    row("home from 7", {"pending", "similar", "home"}, 1, false, false, up);
    row("detail from 7", fromWait, 9, true, true, up);
    // Back asks the service for the list again, so the detail stays until the list answer comes;
    // the next row supplies it.
    row("back from 9 waits for the list", fromWait + QStringList{"back"}, 9, true, true, up);
    row("the list answer shows 7", fromWait + QStringList{"back", "listReply"}, 7, false, true, up);
    // With a question waiting, home from a detail ends at 5. In "home from 9 with return" there is
    // none, and the same button ends at 1.
    row("home from 9 via the wait page", fromWait + QStringList{"home"}, 5, false, false, up);
    row("none pending on 9 via the wait page", fromWait + QStringList{"nopending"}, 5, false, false, up);
    row("answered question from 4", answered, 9, true, true, toQuestion, QString(), true);
    row("back from 9 to 4", answered + QStringList{"back"}, 4, true, true, up, "视频辅导 初三 数学");
    row("home from 9 with return", answered + QStringList{"home"}, 1, false, false, up);
    // The return flag outlives the move to the wait page, so the next detail opened, even from the
    // list of similar questions, still leads back to the question form. The two rows after this
    // one follow that path to its end, where the flag is cleared.
    row("pending on 9 keeps the return", answered + QStringList{"pending"}, 5, false, false, up, QString(), true);
    row("later similar question goes back to 4", answered + QStringList{"pending", "similar", "detail"}, 9, true,
        true, toQuestion, QString(), true);
    row("...and back there", answered + QStringList{"pending", "similar", "detail", "back"}, 4, true, true, up,
        "视频辅导 初三 数学");
    row("question deleted", {"pending", "similar", "back", "deleted"}, 1, false, false, up);
}

// Plays the steps and compares everything the student sees of the state.
void tst_HomeworkFlow::stateMachine()
{
    QFETCH(QStringList, steps);
    UIHomeWorkTime tab;
    for (const QString& step : steps) {
        apply(tab, step);
        // A macro that fails inside apply() returns from apply() alone; without this check the
        // remaining steps would run on from a wrong state and bury the first failure.
        if (QTest::currentTestFailed())
            return;
    }
    QTEST(tab.state(), "state");
    // The stack counts pages from 0 and the states from 1, so state 5 is page index 4.
    QCOMPARE(tab.stack()->currentIndex(), tab.state() - 1);
    QTEST(!tab.titleBar()->homeButton()->isHidden(), "home");
    QTEST(!tab.titleBar()->backButton()->isHidden(), "back");
    if (!tab.titleBar()->backButton()->isHidden())
        QTEST(tab.titleBar()->backButton()->toolTip(), "backTip");
    QTEST(tab.returnToQuestion(), "returnToQuestion");
    // A page without a "typeLabel" gives an empty summary, which is what the rows outside pages 2
    // to 4 expect.
    const auto* summary = tab.stack()->currentWidget()->findChild<QLabel*>("typeLabel");
    QTEST(summary ? summary->text() : QString(), "summary");
}

// The signal carries a flag and the question. The count is checked after every step, so a signal
// too many fails as surely as one left out.
void tst_HomeworkFlow::questionSignals()
{
    UIHomeWorkTime tab;
    QSignalSpy told(&tab, &UIHomeWorkTime::sigQuestionInf);
    apply(tab, "pending");
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toBool(), true);
    QCOMPARE(told.at(0).at(1).value<SubmitQuestionInf>().ask_id, kPendingId);
    QCOMPARE(tab.waitPage()->question().title, QStringLiteral("待解答的题"));

    apply(tab, "deleted");
    QCOMPARE(told.count(), 2);
    QCOMPARE(told.at(1).at(0).toBool(), false);
    // With the flag false the question is an empty one, its id 0.
    QCOMPARE(told.at(1).at(1).value<SubmitQuestionInf>().ask_id, 0);

    // A submitted question goes to the wait page without a word to the main window.
    for (const QString& step : QStringList{"help:0", "grade:3", "subject:0", "submit"})
        apply(tab, step);
    QCOMPARE(told.count(), 2);
    QCOMPARE(tab.waitPage()->question().title, QStringLiteral("三角形内角和"));

    // The service has no question although the wait page shows one, and the main window must hear
    // of that.
    apply(tab, "nopending");
    QCOMPARE(told.count(), 3);
    QCOMPARE(told.at(2).at(0).toBool(), false);
}

// Leaves the form half filled, returns with another subject and expects it empty.
void tst_HomeworkFlow::detailsEmptiedWhenEnteredAgain()
{
    UIHomeWorkTime tab;
    for (const QString& step : QStringList{"help:2", "grade:8", "subject:1"})
        apply(tab, step);
    // The same page object is used again on the second entry, so this pointer stays good and old
    // text would show if it were not cleared.
    UIDetailsPage* details = tab.detailsPage();
    QCOMPARE(details->noticeLabel()->text(), QStringLiteral("视频辅导高峰期请耐心等待"));
    details->titleEdit()->setText(QStringLiteral("写了一半"));
    details->input()->editor()->setPlainText(QStringLiteral("内容"));
    apply(tab, "back");
    apply(tab, "subject:7");
    QVERIFY(details->titleEdit()->text().isEmpty());
    QVERIFY(details->input()->detailText().isEmpty());
    // The notice belongs to the kind of help, which has not changed, so emptying the form must not
    // take it away.
    QCOMPARE(details->noticeLabel()->text(), QStringLiteral("视频辅导高峰期请耐心等待"));
}

// The number passed to refresh() is the tab shown: 2 is the homework tab, the one that also asks
// for the badge.
void tst_HomeworkFlow::refreshRequests_data()
{
    QTest::addColumn<int>("shownTab");
    QTest::addColumn<int>("badgeRequests");
    QTest::newRow("homework tab shown") << 2 << 1;
    QTest::newRow("tutor tab shown") << 3 << 0;
}

void tst_HomeworkFlow::refreshRequests()
{
    QFETCH(int, shownTab);
    QFETCH(int, badgeRequests);
    UIHomeWorkTime tab;
    QSignalSpy told(&tab, &UIHomeWorkTime::sigQuestionInf);
    tab.refresh(shownTab);
    QVERIFY(told.wait());
    // value(0) gives an empty request when none was made, so a missing request fails the
    // comparison instead of stopping the program.
    const HttpRequest asked = m_fx->server.requestsTo("/api/user_question.php").value(0);
    QCOMPARE(asked.queryValue("type"), QStringLiteral("get_user_last_question"));
    QCOMPARE(asked.queryValue("user_name"), QStringLiteral("demo"));
    QTest::qWait(100); // no other badge request goes out within this time
    QCOMPARE(m_fx->server.requestsTo("/api/ask_index.php").size(), badgeRequests);
}

// Commands from outside the tab: a number without an action, then the deletion.
void tst_HomeworkFlow::waitPageCommands()
{
    UIHomeWorkTime tab;
    apply(tab, "pending");
    tab.waitPageCommand(OperateAdsType(6));
    QTest::qWait(100); // no request goes out within this time
    // The one request is that of the "pending" step; the command added none.
    QCOMPARE(m_fx->server.requestsTo("/api/user_question.php").size(), 1);
    tab.waitPageCommand(OperateDeleteQuestion);
    QTRY_COMPARE(tab.state(), 1);
    const HttpRequest deleted = m_fx->server.requestsTo("/api/user_question.php").last();
    QCOMPARE(deleted.queryValue("type"), QStringLiteral("delete_ask"));
    QCOMPARE(deleted.queryValue("ask_id"), QString::number(kPendingId));
    // Exactly one box, so a deletion is reported once.
    QCOMPARE(m_fx->boxes, QStringList{"问题删除成功！"});
}

// The last two actions leave the tab on 5 because their reply is a refusal; the first three open a
// page of their own.
void tst_HomeworkFlow::panelActions_data()
{
    QTest::addColumn<int>("operate");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type"); // the "type" query item, where the path has several
    QTest::addColumn<int>("state");
    QTest::newRow("view question") << 0 << "/my_ask_answer.php" << "" << 6;
    QTest::newRow("similar questions") << 1 << "/api/similar_ask_search.php" << "" << 7;
    QTest::newRow("related courses") << 2 << "/api/ask_index.php" << "" << 8;
    QTest::newRow("turn into text") << 3 << "/api/user_question.php" << "video_update_text" << 5;
    QTest::newRow("listen in") << 4 << "/api/user_question.php" << "listen" << 5;
}

// The docked panel's actions reach the wait page in the order of OperateAdsType.
void tst_HomeworkFlow::panelActions()
{
    QFETCH(int, operate);
    QFETCH(QString, path);
    QFETCH(QString, type);
    QFETCH(int, state);
    // Replaces the handler from init(): the question is pending regardless of m_pending, and every
    // other request to this path is refused.
    m_fx->server.on("GET", "/api/user_question.php", [](const HttpRequest& request) {
        if (request.queryValue("type") == "get_user_last_question")
            return HttpResponse::json(pendingQuestion());
        return HttpResponse::json(R"({"state":"100001","message":"稍后再试"})");
    });
    UIHomeWorkTime tab;
    apply(tab, "pending");
    // The "pending" step used the same path as the last two actions, so its request must go before
    // first() can mean the action's own.
    m_fx->server.clearRequests();
    tab.waitPageCommand(OperateAdsType(operate));
    QTRY_VERIFY(!m_fx->server.requestsTo(path.toUtf8()).isEmpty());
    QCOMPARE(m_fx->server.requestsTo(path.toUtf8()).first().queryValue("type"), type);
    QTRY_COMPARE(tab.state(), state);
}

// Both pages are opened through the login address, with the page wanted as its percent-encoded
// "url" item.
void tst_HomeworkFlow::webPages()
{
    // The starter is one object for the whole process and may still be busy with a program from an
    // earlier test.
    QTRY_VERIFY_WITH_TIMEOUT(!StartExternalProcessEx::instance()->isRunning(), 5000);
    const int before = records("Pagora").size();
    UIHomeWorkTime tab;
    apply(tab, "help:3");
    QTRY_COMPARE_WITH_TIMEOUT(records("Pagora").size(), before + 1, 5000);
    const QString base = m_fx->server.baseUrl();
    // The encoding covers slashes and colons too: "/tutorial_exp/" becomes "%2Ftutorial_exp%2F".
    const QString tryout = base + "/login/v/?url=" + QUrl::toPercentEncoding(base + "/tutorial_exp/");
    // The newline at the end makes the whole argument match and not just its beginning.
    QVERIFY2(records("Pagora").first().contains("arg=" + tryout + "\n"), qPrintable(records("Pagora").first()));
    // The user name and the credential derived from the password have to arrive on standard input.
    QVERIFY(records("Pagora").first().contains("stdin=demo\n" + standin::demoCredential("demo123")));

    // A press without a release is enough: the label acts on the press.
    QTest::mousePress(tab.titleBar()->recordLabel(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(records("Pagora").size(), before + 2, 5000);
    const QString record = base + "/login/v/?url=" + QUrl::toPercentEncoding(base + "/study_report/ask_report.php");
    QVERIFY2(records("Pagora").first().contains("arg=" + record + "\n"), qPrintable(records("Pagora").first()));
}

// The course player gets the title and four addresses, hence argc=5; an answer's video has one
// address, hence argc=2.
void tst_HomeworkFlow::playerUnderCover_data()
{
    QTest::addColumn<bool>("course");
    QTest::addColumn<bool>("closedByClient");
    QTest::addColumn<QString>("arguments");
    QTest::newRow("answer video ends") << false << false << "argc=2\narg=解答\narg=http://v/a.mp4\n";
    QTest::newRow("course video ends") << true << false
                                       << "argc=5\narg=课程\narg=http://v/sd\narg=http://v/hd\narg=http://v/shd\narg=http://v/hd\n";
    QTest::newRow("closed for a room") << false << true << "argc=2\narg=解答\narg=http://v/a.mp4\n";
}

// The slot that starts the player returns when the cover closes, so what happens under the cover
// is checked from a timer.
void tst_HomeworkFlow::playerUnderCover()
{
    QFETCH(bool, course);
    QFETCH(bool, closedByClient);
    QFETCH(QString, arguments);
    const int before = records("Cinaro").size();
    // Set before the start, or the player could be gone again before the poll has seen the cover.
    setHold("Cinaro", true);
    UIHomeWorkTime tab;
    apply(tab, "pending");
    apply(tab, "similar");
    bool covered = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        // Nothing is judged until the new player has written its record.
        if (records("Cinaro").size() <= before)
            return;
        // Stopped first, so that the check runs once and closes once.
        poll.stop();
        covered = tab.coverDialog() && QApplication::activeModalWidget() == tab.coverDialog();
        if (closedByClient)
            tab.closePlayerShow();
        else
            setHold("Cinaro", false);
    });
    poll.start(50);
    // Ends the cover should the player's end never close it.
    QTimer::singleShot(15000, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    QString title = course ? QStringLiteral("课程") : QStringLiteral("解答");
    if (course) {
        VideoUrlList urls{"http://v/sd", "http://v/hd", "http://v/shd", "http://v/hd"};
        tab.on_videoCoursePage_clicked(title, urls);
    } else {
        QString url = QStringLiteral("http://v/a.mp4");
        tab.on_videoSimilarPage_clicked(title, url);
    }
    // Lets go of the player in the row where the client closed the cover and the hold file is
    // still there.
    setHold("Cinaro", false);
    // Still false if the poll never saw a player, so a cover that closes too early fails here.
    QVERIFY(covered);
    QVERIFY(!tab.coverDialog());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY2(records("Cinaro").first().startsWith(arguments), qPrintable(records("Cinaro").first()));
}

// With no program to start there is no player whose end could close the cover; the failed start
// has to do it.
void tst_HomeworkFlow::playerThatCannotStart()
{
    QTemporaryDir empty;
    // The tab's player takes its program from the application folder it is made in.
    Utils::setAppDirOverride(empty.path());
    UIHomeWorkTime tab;
    // Put back once the tab is made, so that just the player looks into the empty folder.
    Utils::setAppDirOverride(m_fx->env->dir());
    // Keeps a cover that stays open from blocking the run. It comes after 5000 ms, past the 4000
    // ms allowed below, so a cover closed this way still counts as a failure.
    QTimer::singleShot(5000, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    QElapsedTimer clock;
    clock.start();
    QString title = QStringLiteral("解答");
    QString url = QStringLiteral("http://v/a.mp4");
    tab.on_videoSimilarPage_clicked(title, url);
    QVERIFY2(clock.elapsed() < 4000, "the cover stayed open after the player failed to start");
    QVERIFY(!tab.coverDialog());
    QVERIFY(!QApplication::activeModalWidget());
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it
// for the program to link.
QTEST_MAIN(tst_HomeworkFlow)
#include "tst_homework_flow.moc"
