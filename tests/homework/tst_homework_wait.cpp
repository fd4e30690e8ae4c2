// The wait page and the question view against the demo service: the buttons
// a question gets, the timer texts, each action's request and every answer to
// it, the listen-in room's life cycle, answers that come after the tab moved
// on, and the question view with its picture.
#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextEdit>
#include <QtTest>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "DemoFamilies.h"
#include "FloodServer.h"
#include "HomeworkFixture.h"
#include "HostilePictures.h"
#include "MainWindow/HomeWorkTime/ListenStudioLink.h"
#include "MainWindow/HomeWorkTime/UIQuestionInfPage.h"
#include "MainWindow/HomeWorkTime/UIWaitPage.h"
#include "NetWorkLayer/FileTransfer.h"
#include "NetWorkLayer/NetWork.h"
#include "NetWorkLayer/NetworkCookie.h"
#include "Utils/Utils.h"
#include "widgets/UIImageViewer.h"
#include "widgets/UIToast.h"

using namespace homeworktest;
using standin::HttpRequest;
using standin::HttpResponse;

namespace {

// The id of every question built by question(). Expected targets and signal records spell it out
// as 4001, so they change with it.
const int kAskId = 4001;

// The defaults give a question with every button, an estimate of 6 minutes and a start 150 seconds
// ago. The start is worked out anew at each call, since a default argument is evaluated where the
// function is called.
SubmitQuestionInf question(const QString& flags = QStringLiteral("true true true true"), int estimate = 6,
                           qint64 startTime = QDateTime::currentSecsSinceEpoch() - 150)
{
    // The four words are taken in the order similar, similar courses, peak period, live room. A
    // leading space makes the first one empty: " TRUE yes true" gives "", "TRUE", "yes" and
    // "true". Missing words become empty texts through value().
    const QStringList f = flags.split(' ');
    SubmitQuestionInf q;
    q.ask_id = kAskId;
    q.title = QStringLiteral("二次函数的最值怎么求？");
    q.grade = QStringLiteral("初三");
    q.course = QStringLiteral("数学");
    q.similar = f.value(0);
    q.similar_course = f.value(1);
    q.peak_period = f.value(2);
    q.live_room = f.value(3);
    q.estimation_time = estimate;
    q.start_time = int(startTime);
    return q;
}

// "row,column:object name" for every button in the grid.
QStringList gridCells(UIWaitPage& page)
{
    QStringList cells;
    QGridLayout* grid = page.buttonGrid();
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rs = 0, cs = 0;
        grid->getItemPosition(i, &row, &column, &rs, &cs);
        // The alignment is part of the cell's text only when it is wrong, so the expected lists
        // stay short and a button that is not right-aligned still fails the comparison.
        const QString right = grid->itemAt(i)->alignment() == Qt::AlignRight ? QString() : QStringLiteral("(not right)");
        cells << right + QStringLiteral("%1,%2:%3").arg(row).arg(column).arg(grid->itemAt(i)->widget()->objectName());
    }
    return cells;
}

// Moves the page's clock one step without waiting for a real second. The event is delivered before
// the call returns, so the label can be read straight after. It has to carry the page's own timer
// id, as the page ignores others; the id is 0 until setQuestion() has run.
void tick(UIWaitPage& page)
{
    QTimerEvent event(page.timerId());
    QCoreApplication::sendEvent(&page, &event);
}

// What the page told the tab, in order.
struct Told {
    QStringList seen;
    explicit Told(UIWaitPage& page)
    {
        QObject::connect(&page, &UIWaitPage::sigViewQuestion, &page,
                         [this](ViewQuestionInf q) { seen << "view:" + q.ask_title; });
        QObject::connect(&page, &UIWaitPage::sigViewSimilarIssues, &page, [this](int n, IssAllData d, int id) {
            // The number given with the signal, the count of entries and the question's id:
            // "similar:1/2/4001" is two entries for question 4001.
            seen << QStringLiteral("similar:%1/%2/%3").arg(n).arg(d.data.size()).arg(id);
        });
        QObject::connect(&page, &UIWaitPage::sigViewRelatedCourses, &page,
                         [this](int n, RelatedVideoList l, QString title) {
                             seen << QStringLiteral("courses:%1/%2/%3").arg(n).arg(l.data_list.size()).arg(title);
                         });
        QObject::connect(&page, &UIWaitPage::sigDeleteQuestion, &page, [this] { seen << "deleted"; });
        QObject::connect(&page, &UIWaitPage::sigGetUserLastQuestion, &page, [this] { seen << "fetch again"; });
    }
};

QString toastText(QWidget* page)
{
    const QList<UIToast*> toasts = page->findChildren<UIToast*>();
    // findChildren() lists children in the order they were added, so the last one is the newest
    // toast. An empty text means that none was shown.
    return toasts.isEmpty() ? QString() : toasts.last()->text();
}

using Action = void (UIWaitPage::*)();
// Lets a data row name a page method by a word. A row's word has to be one of these keys: value()
// gives a null member pointer for an unknown one, and calling through that is undefined.
const QHash<QString, Action>& actions()
{
    static const QHash<QString, Action> all{
        {"view", &UIWaitPage::viewQuestion},          {"similar", &UIWaitPage::viewSimilarIssues},
        {"courses", &UIWaitPage::viewRelatedCourses}, {"transform", &UIWaitPage::transformToText},
        {"listen", &UIWaitPage::listenRoom},          {"delete", &UIWaitPage::deleteQuestion}};
    return all;
}

// The listen-in room as the page sees it: a dialog that reports its closes.
// It records what the page asks of it; the room itself is not part of this test.
struct RoomDouble {
    QPointer<QDialog> dialog;
    int made = 0;
    QStringList entered;
    bool modalWhenEntered = false;
    std::function<void(QDialog*)> whileOpen;

    homework::ListenStudioLink make(QObject* context, std::function<void()> closed)
    {
        // Counts the dialogs built, apart from the visits in `entered`: two visits to one room
        // give made == 1 and two entries.
        ++made;
        dialog = new QDialog;
        // The page hears of a close through finished(), whichever way the dialog was closed. The
        // page passes its own context object, so the callback is dropped when that object is
        // destroyed.
        QObject::connect(dialog, &QDialog::finished, context, [closed](int) { closed(); });
        return {dialog, [this](const QString& channel, const QString& roomId) {
                    entered << channel + "/" + roomId;
                    // Put off to the next turn of the event loop, because the page starts the
                    // dialog's modal run only after this function has returned. The timer then
                    // fires inside that run, where the modal state can be seen, and closing the
                    // dialog there ends it. Closing it here at once would come before the run and
                    // leave it without an end.
                    QTimer::singleShot(0, dialog, [this] {
                        modalWhenEntered = QApplication::activeModalWidget() == dialog;
                        if (whileOpen)
                            whileOpen(dialog);
                        else
                            dialog->close();
                    });
                }};
    }
};

} // namespace

// Most tests drive a bare UIWaitPage and read its signals through Told;
// closedRoomFetchesTheQuestion() and lateAnswers() use the whole tab, because the state it ends in
// is what they check. The rest build the question view alone. Replies come from the demo service
// unless a test installs its own handler on the fixture's server.
class tst_HomeworkWait : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttons_data();
    void buttons();
    void timeTexts_data();
    void timeTexts();
    void oneTimerAndReset();
    void requests_data();
    void requests();
    void confirmations_data();
    void confirmations();
    void answers_data();
    void answers();
    void timeout();
    void listenRoom();
    void closedRoomFetchesTheQuestion();
    void lateAnswers_data();
    void lateAnswers();

    void questionView_data();
    void questionView();
    void questionViewerAndLatePicture();
    void questionPictureOnItsWayIsGivenUp();

private:
    std::unique_ptr<Fixture> m_fx;
};

void tst_HomeworkWait::init()
{
    // QtTest calls init() before every data row too, so each row has a new service, without the
    // handlers, recorded requests or boxes of the row before.
    m_fx = std::make_unique<Fixture>();
    // Message boxes are answered with 1, which is OK in the confirmation rows; a test that wants
    // Cancel sets 0 itself.
    m_fx->answerBoxes(1);
}

void tst_HomeworkWait::cleanup()
{
    // The maker is global and captures the finished test's local room, so it must not be left for
    // the next test.
    homework::setListenStudioMaker({});
    // Undoes the 300 ms that timeout() sets. It is done here rather than there because a failed
    // check leaves the test function early, while cleanup() still runs.
    NetWork::setTimeoutMs(3000);
    m_fx.reset();
}

// ---- Buttons and times ------------------------------------------------------------

void tst_HomeworkWait::buttons_data()
{
    QTest::addColumn<QString>("flags"); // similar, similar courses, peak period, live room
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("secondPrompt");
    const QString peak = QStringLiteral("当前为提问高峰期，建议您选择文字提问！");
    // Six buttons fill rows of three: the fourth starts row 1 at column 0. The view button stands
    // first and the delete button last in every row of this table.
    QTest::newRow("all four") << "true true true true"
                              << QStringList{"0,0:viewIssuesButton", "0,1:viewAnswersButton", "0,2:viewCoursesButton",
                                             "1,0:transformButton", "1,1:listenButton", "1,2:deleteButton"}
                              << peak;
    QTest::newRow("none") << "false false false false"
                          << QStringList{"0,0:viewIssuesButton", "0,1:deleteButton"} << QString();
    // Only the exact word "true" counts: the leading space makes the first flag empty, and "TRUE"
    // and "yes" give no button either. The listen button remains, and it moves up to column 1,
    // since the grid leaves no gaps.
    QTest::newRow("empty and other words count as false") << " TRUE yes true"
                                                        << QStringList{"0,0:viewIssuesButton", "0,1:listenButton",
                                                                       "0,2:deleteButton"}
                                                        << QString();
    QTest::newRow("peak period only") << "false false true false"
                                      << QStringList{"0,0:viewIssuesButton", "0,1:transformButton",
                                                     "0,2:deleteButton"}
                                      << peak;
}

void tst_HomeworkWait::buttons()
{
    QFETCH(QString, flags);
    UIWaitPage page;
    // Before its first question the page has no buttons and no running timer.
    QCOMPARE(page.buttonGrid()->count(), 0);
    QCOMPARE(page.timerId(), 0);
    // A question with every button first: the next one replaces them all.
    page.setQuestion(question());
    page.setQuestion(question(flags));
    QTEST(gridCells(page), "cells");
    QTEST(page.promptSecondLabel()->text(), "secondPrompt");
    // These two are the buttons that every question gets, so they can be looked up whatever the
    // row's flags are.
    for (const char* name : {"viewIssuesButton", "deleteButton"}) {
        QPushButton* b = page.button(name);
        QCOMPARE(b->size(), QSize(160, 45));
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
    }
}

void tst_HomeworkWait::timeTexts_data()
{
    QTest::addColumn<int>("estimate");
    QTest::addColumn<qint64>("elapsed"); // seconds since submission; negative: a start in the future
    QTest::addColumn<QString>("estimateText");
    QTest::addColumn<QString>("afterTick");
    // The tick adds one second to the elapsed time: 150 becomes 151, which is 2 minutes 31
    // seconds.
    QTest::newRow("6 minutes") << 6 << qint64(150) << "预计时间：6：00" << "用时：02：31";
    QTest::newRow("20 minutes") << 20 << qint64(0) << "预计时间：20：00" << "用时：00：01";
    // The estimate is given as minutes up to 20 and as "more than 20 minutes" from 21 on. The
    // elapsed time carries over as well: 59 and one tick make 01：00.
    QTest::newRow("21 minutes") << 21 << qint64(59) << "预计时间：大于20分钟" << "用时：01：00";
    // A start 300 seconds ahead counts as 0 elapsed, so the first tick shows 00：01 and not a
    // negative time.
    QTest::newRow("start in the future") << 6 << qint64(-300) << "预计时间：6：00" << "用时：00：01";
    // 3725 + 1 = 3726 seconds, which is 62 * 60 + 6. The minutes run past 59 instead of turning
    // into hours.
    QTest::newRow("62 minutes 6 seconds") << 6 << qint64(3725) << "预计时间：6：00" << "用时：62：06";
    // 7499 + 1 = 7500 = 125 * 60, so the minutes may need three digits.
    QTest::newRow("minutes have no bound") << 6 << qint64(7499) << "预计时间：6：00" << "用时：125：00";
}

void tst_HomeworkWait::timeTexts()
{
    QFETCH(int, estimate);
    QFETCH(qint64, elapsed);
    UIWaitPage page;
    QCOMPARE(page.countDownLabel()->text(), QStringLiteral("用时：00：00"));
    QCOMPARE(page.estimateTimeLabel()->text(), QStringLiteral("预计时间：00：00"));
    page.setQuestion(question("true true true true", estimate, QDateTime::currentSecsSinceEpoch() - elapsed));
    QTEST(page.estimateTimeLabel()->text(), "estimateText");
    // setQuestion() sets the estimate at once but leaves the elapsed time at zero; the true value
    // first appears with the next tick.
    QCOMPARE(page.countDownLabel()->text(), QStringLiteral("用时：00：00"));
    tick(page);
    QTEST(page.countDownLabel()->text(), "afterTick");
}

void tst_HomeworkWait::oneTimerAndReset()
{
    UIWaitPage page;
    page.setQuestion(question());
    page.setQuestion(question());
    // Asks the event dispatcher for the timers the page itself has started. Were the first
    // question's timer still running after the second setQuestion(), two would be listed and the
    // time would advance twice a second.
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(&page);
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.first().timerId, page.timerId());
    // A tick of another timer changes nothing.
    QTimerEvent other(page.timerId() + 1000);
    QCoreApplication::sendEvent(&page, &other);
    QCOMPARE(page.countDownLabel()->text(), QStringLiteral("用时：00：00"));

    tick(page);
    // resetTime() clears both texts and the count, but does not stop the timer. The question's
    // start, 150 seconds back, no longer matters either: the next tick shows 1 second, not 152.
    page.resetTime();
    QCOMPARE(page.countDownLabel()->text(), QStringLiteral("用时：00：00"));
    QCOMPARE(page.estimateTimeLabel()->text(), QStringLiteral("预计时间：00：00"));
    // The timer goes on counting from 0.
    tick(page);
    QCOMPARE(page.countDownLabel()->text(), QStringLiteral("用时：00：01"));
    // This step comes from the real timer, unlike the one sent by tick(). It shows that the timer
    // survived the reset; 2500 ms leaves room for more than one interval.
    QTRY_COMPARE_WITH_TIMEOUT(page.countDownLabel()->text(), QStringLiteral("用时：00：02"), 2500);
}

// ---- Requests and answers -------------------------------------------------------------------

void tst_HomeworkWait::requests_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("target"); // as the service receives it, host left out
    QTest::newRow("view") << "view" << "/my_ask_answer.php?id=4001";
    // The service is compared on the raw target, so the expected text has to be percent-encoded as
    // the client sends it. Encoded texts are plain ASCII, which makes the Latin-1 conversion
    // lossless.
    auto enc = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    QTest::newRow("similar") << "similar"
                             << "/api/similar_ask_search.php?ask_id=4001&access_token=" + standin::demoDateToken("kobalu")
                                    + "&page=1&pageSize=10";
    QTest::newRow("courses, title encoded")
        << "courses"
        << "/api/ask_index.php?get_type=similar_course_list&title=" + enc(QStringLiteral("二次函数的最值怎么求？"))
               + "&page=1&limit=10";
    QTest::newRow("transform") << "transform" << "/api/user_question.php?type=video_update_text&ask_id=4001";
    // Grade and course are sent as the question holds them, as words and not as ids.
    QTest::newRow("listen, the record's own texts")
        << "listen"
        << "/api/user_question.php?type=listen&ask_id=4001&grade=" + enc(QStringLiteral("初三")) + "&course="
               + enc(QStringLiteral("数学"));
    QTest::newRow("delete") << "delete" << "/api/user_question.php?type=delete_ask&ask_id=4001";
}

void tst_HomeworkWait::requests()
{
    QFETCH(QString, action);
    QFETCH(QString, target);
    // The answer to "listen" opens the room: one that closes at once, or its modal run would hold the test.
    RoomDouble room;
    homework::setListenStudioMaker([&](QObject* c, std::function<void()> closed) { return room.make(c, closed); });
    UIWaitPage page;
    page.setQuestion(question());
    // From here on only the action's own request is counted, so the size of 1 below also fails for
    // an action that sends two.
    m_fx->server.clearRequests();
    (page.*actions().value(action))();
    QTRY_COMPARE(m_fx->server.requests().size(), 1);
    QCOMPARE(QString::fromUtf8(m_fx->server.requests().first().target), target);
}

void tst_HomeworkWait::confirmations_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("sent");
    QTest::newRow("turn into text, OK") << "transformButton" << "确定要转成文字问题吗？" << 1 << 1;
    // The box asks the same for both answers; only OK, given as 1, may lead to a request.
    QTest::newRow("turn into text, Cancel") << "transformButton" << "确定要转成文字问题吗？" << 0 << 0;
    QTest::newRow("delete, OK") << "deleteButton" << "确定要删除该问题吗？" << 1 << 1;
    QTest::newRow("delete, Cancel") << "deleteButton" << "确定要删除该问题吗？" << 0 << 0;
}

void tst_HomeworkWait::confirmations()
{
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(int, sent);
    m_fx->answerBoxes(answer);
    UIWaitPage page;
    page.setQuestion(question());
    m_fx->server.clearRequests();
    page.button(button)->click();
    // The first box is the confirmation. After OK another may follow with the result, so the whole
    // list is not compared here.
    QTEST(m_fx->boxes.value(0), "box");
    if (sent)
        QTRY_COMPARE(m_fx->server.requestsTo("/api/user_question.php").size(), sent);
    // With Cancel there is nothing to wait for, so the test gives a wrongly sent request 200 ms to
    // turn up. With OK the same time would reveal a second one.
    QTest::qWait(200);
    QCOMPARE(m_fx->server.requestsTo("/api/user_question.php").size(), sent);
}

void tst_HomeworkWait::answers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("reply"); // empty: the demo service's own answer
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("told");
    const QByteArray similar = R"({"status":%1,"chinese_message":"相似问题：%1","data":{"page":1,"num":3,"data":[{"id":1},{"id":2}]}})";
    // Fills in the code at both places, as the number in "status" and inside the message. The
    // box's text therefore tells which reply it came from: status(102) gives "相似问题：102".
    auto status = [&](int code) { return QByteArray(similar).replace("%1", QByteArray::number(code)); };
    QTest::newRow("view") << "view" << QByteArray() << QStringList() << QStringList{"view:二次函数的最值怎么求？"};
    // The reply says success but its question has an empty id, which the page takes as a deleted
    // question: it shows its own text instead of the reply's "x" and reports "deleted".
    QTest::newRow("view: question gone")
        << "view" << QByteArray(R"({"status":"0","msg":"x","question_detail":{"id":""}})")
        << QStringList{"此问题已删除"} << QStringList{"deleted"};
    QTest::newRow("view: refused") << "view" << QByteArray(R"({"status":"2","msg":"没有权限"})")
                                   << QStringList{"没有权限"} << QStringList();
    QTest::newRow("similar") << "similar" << status(200) << QStringList() << QStringList{"similar:1/2/4001"};
    // 102 means that the question is gone, so the tab is told; 101 in the next row but one is a
    // plain refusal, which shows its message and leaves the page as it is.
    QTest::newRow("similar: question gone") << "similar" << status(102) << QStringList{"相似问题：102"}
                                            << QStringList{"deleted"};
    QTest::newRow("similar: refused") << "similar" << status(101) << QStringList{"相似问题：101"} << QStringList();
    QTest::newRow("courses") << "courses" << QByteArray() << QStringList()
                             << QStringList{"courses:1/10/二次函数的最值怎么求？"};
    QTest::newRow("courses: question gone") << "courses" << QByteArray(R"({"state":"100004","message":"没有相关课程"})")
                                            << QStringList{"没有相关课程"} << QStringList{"deleted"};
    QTest::newRow("courses: refused") << "courses" << QByteArray(R"({"state":"100002","message":"参数错误"})")
                                      << QStringList{"参数错误"} << QStringList();
    QTest::newRow("transform") << "transform" << QByteArray() << QStringList() << QStringList{"fetch again"};
    // Unlike a refused delete, a refused transform still makes the tab fetch the question again,
    // here after a teacher has taken it. The toast and the restart of the time belong to the
    // accepted case only.
    QTest::newRow("transform: refused") << "transform" << QByteArray(R"({"state":"100003","message":"已有老师接单"})")
                                        << QStringList{"已有老师接单"} << QStringList{"fetch again"};
    QTest::newRow("listen: question gone") << "listen" << QByteArray(R"({"state":"100004","message":"问题不存在"})")
                                           << QStringList{"问题不存在"} << QStringList{"deleted"};
    // For listening in, 100004 reports the question as deleted and 100005 asks for it to be
    // fetched again. Both show the service's message first.
    QTest::newRow("listen: question changed") << "listen" << QByteArray(R"({"state":"100005","message":"问题已变化"})")
                                              << QStringList{"问题已变化"} << QStringList{"fetch again"};
    // The request succeeded but the total is 0: the message is shown, no room is entered and the
    // tab hears nothing.
    QTest::newRow("listen: no room") << "listen" << QByteArray(R"({"state":"0","message":"暂无直播","total":"0"})")
                                     << QStringList{"暂无直播"} << QStringList();
    QTest::newRow("delete") << "delete" << QByteArray() << QStringList{"问题删除成功！"} << QStringList{"deleted"};
    QTest::newRow("delete: gone already") << "delete" << QByteArray(R"({"state":"100004","message":"问题不存在"})")
                                          << QStringList{"问题不存在"} << QStringList{"deleted"};
    QTest::newRow("delete: refused") << "delete" << QByteArray(R"({"state":"100003","message":"辅导中，不能删除"})")
                                     << QStringList{"辅导中，不能删除"} << QStringList();
}

void tst_HomeworkWait::answers()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, told);
    // The same reply goes on all four paths, which does no harm because a row's action asks only
    // one of them. The signals are merely recorded here, so "fetch again" causes no further
    // request.
    if (!reply.isEmpty()) {
        for (const char* path : {"/my_ask_answer.php", "/api/similar_ask_search.php", "/api/ask_index.php",
                                 "/api/user_question.php"})
            m_fx->server.on("GET", path, [reply](const HttpRequest&) { return HttpResponse::json(reply); });
    }
    UIWaitPage page;
    Told recorder(page);
    page.setQuestion(question("true true true true", 6, QDateTime::currentSecsSinceEpoch() - 90));
    tick(page);
    (page.*actions().value(action))();
    // Some rows end in a signal without a box and others in a box without a signal, so either one
    // ends the wait. The 100 ms after it let a second box or signal arrive before the lists are
    // compared.
    QTRY_VERIFY(!recorder.seen.isEmpty() || !m_fx->boxes.isEmpty());
    QTest::qWait(100);
    QTEST(m_fx->boxes, "boxes");
    QTEST(recorder.seen, "told");
    // The question is gone, or turned into text: the time starts again.
    const bool restarted = told.contains("deleted") || (action == "transform" && reply.isEmpty());
    // The question began 90 seconds ago and one tick was sent, so a time left alone reads 91
    // seconds, 01：31. A refused transform also tells "fetch again" but does not restart the time.
    QCOMPARE(page.countDownLabel()->text(), restarted ? QStringLiteral("用时：00：00") : QStringLiteral("用时：01：31"));
    QCOMPARE(toastText(&page), action == "transform" && reply.isEmpty() ? QStringLiteral("转化文字成功") : QString());
}

void tst_HomeworkWait::timeout()
{
    // Set before the request is sent, so that the stalled reply runs out after 300 ms and within
    // the wait below.
    NetWork::setTimeoutMs(300);
    m_fx->server.on("GET", "/my_ask_answer.php", [](const HttpRequest&) {
        HttpResponse r;
        r.stall = true;
        return r;
    });
    UIWaitPage page;
    Told recorder(page);
    page.setQuestion(question());
    page.viewQuestion();
    // One timeout leaves two texts in the record, in this order. The tab is not told, so the
    // student stays on the wait page and can try again.
    QTRY_COMPARE(m_fx->boxes, (QStringList{"网络请求异常", "请求超时，请稍后重试！"}));
    QVERIFY(recorder.seen.isEmpty());
}

// ---- The listen-in room ------------------------------------------------------------------

void tst_HomeworkWait::listenRoom()
{
    RoomDouble room;
    homework::setListenStudioMaker([&](QObject* c, std::function<void()> closed) { return room.make(c, closed); });
    // A second guarded pointer, filled just before the page goes. It turns null only if the dialog
    // is really destroyed.
    QPointer<QDialog> made;
    {
        UIWaitPage page;
        Told recorder(page);
        page.setQuestion(question());
        page.listenRoom();
        // Channel and room id as the page passed them on, joined by a slash.
        QTRY_COMPARE(room.entered, QStringList{"homework_room_8801/8801"});
        QVERIFY2(room.modalWhenEntered, "the room did not run modally");
        QTRY_COMPARE(recorder.seen, QStringList{"fetch again"});
        // The room has no parent widget, so Qt does not delete it along with the page. The page
        // has to do that itself, which the check after this block confirms.
        QVERIFY(page.listenStudio() && !page.listenStudio()->parent());

        // A second visit reuses the room.
        page.listenRoom();
        // The second visit enters the room and reports its close once more, while made stays at 1.
        // A room built anew for each visit would give 2.
        QTRY_COMPARE(room.entered.size(), 2);
        QTRY_COMPARE(recorder.seen.size(), 2);
        QCOMPARE(room.made, 1);
        made = room.dialog;
    }
    QVERIFY2(!made, "the room outlived its page");
}

// The room of the demo service is the one the listen request named, and
// closing it, also on the main window's behalf, makes the tab fetch the question again.
void tst_HomeworkWait::closedRoomFetchesTheQuestion()
{
    RoomDouble room;
    // whileOpen is set before the tab exists, so it reaches the tab through this pointer, which is
    // filled in before a room can open.
    UIHomeWorkTime* tabSeen = nullptr;
    room.whileOpen = [&](QDialog*) { tabSeen->closeListenStudio(); };
    homework::setListenStudioMaker([&](QObject* c, std::function<void()> closed) { return room.make(c, closed); });
    UIHomeWorkTime tab;
    tabSeen = &tab;
    tab.refresh(2);
    QTRY_COMPARE(tab.state(), 5);
    // The refresh that brought the tab to state 5 has used this path already, so the later check
    // counts from here.
    const int fetched = m_fx->server.requestsTo("/api/user_question.php").size();
    tab.waitPageCommand(OperateListen);
    QTRY_COMPARE(room.entered.size(), 1);
    QTRY_COMPARE(m_fx->server.requestsTo("/api/user_question.php").size(), fetched + 2); // listen, then the question
    // Listening in and fetching share one path and differ only in their type, so the count alone
    // would not show that the last request was the fetch.
    QCOMPARE(m_fx->server.requestsTo("/api/user_question.php").last().queryValue("type"),
             QStringLiteral("get_user_last_question"));
    QVERIFY(!room.dialog->isVisible());

    // The part after the slash, "8801" of "homework_room_8801/8801". Asking for the room's details
    // with it ties the id the page handed over to a room the service knows.
    const QString roomId = room.entered.first().section('/', 1);
    Bridge bridge;
    RoomInfo info;
    connect(bridge.businessLogicManager(), &BusinessLogicManager::sigGetRoomInfo, this,
            [&](bool, QString, RoomInfo r, int) { info = r; });
    NetMessage msg = Requests::getRoomInfo(roomId);
    bridge.businessLogicManager()->netRequest(msg);
    QTRY_COMPARE(info.aliyun_rtmp_record_url, QStringLiteral("rtmp://127.0.0.1/live/room_8801_record"));
}

// ---- Answers after the student moved on ------------------------------------------------------

void tst_HomeworkWait::lateAnswers_data()
{
    QTest::addColumn<QString>("slow");     // the action whose answer is slow
    QTest::addColumn<QString>("meanwhile"); // what the student does before it arrives
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("rooms"); // listen-in rooms entered
    // The late answer alone would lead to state 7. State 6 shows that it was dropped and that the
    // view the student opened since has stayed.
    QTest::newRow("similar questions, then the question view") << "similar" << "view" << 6 << QStringList() << 0;
    QTest::newRow("the question view, then another tab") << "view" << "otherTab" << 5 << QStringList() << 0;
    // The one box comes from the delete. The course list arriving afterwards must neither bring up
    // state 8 nor show a message.
    QTest::newRow("related courses, then deleted") << "courses" << "delete" << 1 << QStringList{"问题删除成功！"} << 0;
    QTest::newRow("listening in, then the question view") << "listen" << "view" << 6 << QStringList() << 0;
    // The answer to the delete concerns question 4001, while the page by then shows 5001: it gives
    // no box and does not send the tab back to state 1.
    QTest::newRow("delete, then another question") << "delete" << "newQuestion" << 5 << QStringList() << 0;
    // The pending question fetched again shows the wait page again; the
    // student has not left it, so its answers still count.
    QTest::newRow("the question view, then a refresh") << "view" << "refresh" << 6 << QStringList() << 0;
    // Here the late answer has to work: the tab moves on to 7, and in the next row to 8.
    QTest::newRow("similar questions, then a refresh") << "similar" << "refresh" << 7 << QStringList() << 0;
    QTest::newRow("related courses, then a refresh") << "courses" << "refresh" << 8 << QStringList() << 0;
    // The room is entered once although the question was set again in between. The state is still
    // 5, because the room opens over the wait page.
    QTest::newRow("listening in, then a refresh") << "listen" << "refresh" << 5 << QStringList() << 1;
}

void tst_HomeworkWait::lateAnswers()
{
    QFETCH(QString, slow);
    QFETCH(QString, meanwhile);
    RoomDouble room;
    homework::setListenStudioMaker([&](QObject* c, std::function<void()> closed) { return room.make(c, closed); });
    const QHash<QString, QByteArray> paths{{"similar", "/api/similar_ask_search.php"},
                                           {"view", "/my_ask_answer.php"},
                                           {"courses", "/api/ask_index.php"},
                                           {"listen", "/api/user_question.php"},
                                           {"delete", "/api/user_question.php"}};
    const QHash<QString, QByteArray> replies{
        {"similar", R"({"status":200,"chinese_message":"","data":{"page":1,"num":1,"data":[{"id":9}]}})"},
        {"view", R"({"status":"0","msg":"","question_detail":{"id":"4001","ask_title":"t"}})"},
        {"courses", R"({"state":"0","message":"","extra":{"list_total":"1"},"data_list":[{"title":"c"}]})"},
        {"listen", R"({"state":"0","message":"","total":"1","data":{"stream":"s","id":"1"}})"},
        {"delete", R"({"state":"0","message":"删除成功"})"}};
    bool deleted = false;
    m_fx->server.on("GET", paths.value(slow), [&, slow](const HttpRequest& request) {
        // The tab's fetch, the delete and the listen request all come in on
        // /api/user_question.php, so a handler for one of them also gets the others and tells them
        // apart by type. For the other paths the type matches neither case and the slow reply
        // follows.
        const QString type = request.queryValue("type");
        // Answered without delay: the tab needs it to reach state 5 and to finish the refresh in
        // the middle of the test. After a delete it reports a total of 0, no pending question.
        if (type == "get_user_last_question") {
            if (deleted)
                return HttpResponse::json(R"({"state":"0","message":"success","total":"0"})");
            return HttpResponse::json(R"({"state":"0","message":"","total":"1","data":{"ask_id":4001,"title":"t",)"
                                      R"("similar":"true","similar_course":"true","live_room":"true"}})");
        }
        if (type == "delete_ask" && slow != "delete") {
            deleted = true;
            return HttpResponse::json(replies.value("delete"));
        }
        // 700 ms leave time for what the student does meanwhile; the wait of 1200 ms further down
        // outlasts it.
        HttpResponse r = HttpResponse::json(replies.value(slow));
        r.delayMs = 700;
        return r;
    });
    UIHomeWorkTime tab;
    tab.refresh(2);
    QTRY_COMPARE(tab.state(), 5);
    // Two actions share their path with the fetch that has already run, so the wait below is for
    // one request more than before, not for the first.
    const int asked = m_fx->server.requestsTo(paths.value(slow)).size();
    (tab.waitPage()->*actions().value(slow))();
    // Only when the slow request has reached the service does the student move on. Otherwise the
    // page could be left before it was sent, and no late answer would come.
    QTRY_COMPARE(m_fx->server.requestsTo(paths.value(slow)).size(), asked + 1);
    if (meanwhile == "view") {
        tab.waitPage()->viewQuestion();
        QTRY_COMPARE(tab.state(), 6);
    } else if (meanwhile == "otherTab") {
        tab.refresh(3);
    } else if (meanwhile == "delete") {
        tab.waitPage()->deleteQuestion();
        QTRY_COMPARE(tab.state(), 1);
    } else if (meanwhile == "newQuestion") {
        // A question with another id, given to the tab as if just submitted, so that the wait page
        // belongs to 5001 when the answer for 4001 arrives.
        SubmitQuestionInf other = question();
        other.ask_id = 5001;
        tab.on_submit_successed(other);
    } else if (meanwhile == "refresh") {
        // The spy is made after the first refresh, so the count of 1 stands for the second one
        // alone. The state cannot show its end, since it is 5 before and after.
        QSignalSpy fetched(&tab, &UIHomeWorkTime::sigQuestionInf);
        tab.refresh(2);
        QTRY_COMPARE(fetched.count(), 1);
        QCOMPARE(tab.state(), 5);
    }
    // Nothing signals an answer that is dropped, so the test waits past the delay and then looks
    // at the result.
    QTest::qWait(1200);
    QTEST(tab.state(), "state");
    QTEST(m_fx->boxes, "boxes");
    QTEST(int(room.entered.size()), "rooms");
}

// ---- The question view ----------------------------------------------------------------------

void tst_HomeworkWait::questionView_data()
{
    QTest::addColumn<QString>("picture"); // the picture's name below /q/, empty for none
    QTest::addColumn<bool>("arrives");    // the picture's file is downloaded
    QTest::addColumn<QString>("time");
    QTest::addColumn<QSize>("shown");     // invalid: no picture, and its file does not stay
    QTest::addColumn<QString>("date");
    // Formatted here in the machine's local time, as the page's label is expected to be, so the
    // rows hold in any time zone.
    const QString asked = QDateTime::fromSecsSinceEpoch(1700000000).toString("yyyy-MM-dd hh:mm");
    // 460 x 300 brought down to a width of 230 is half its size, 230 x 150.
    QTest::newRow("460 x 300 picture") << "wide.png" << true << "1700000000" << QSize(230, 150) << asked;
    QTest::newRow("no picture") << "" << false << "1700000000" << QSize() << asked;
    QTest::newRow("not a picture") << "text.png" << true << "1700000000" << QSize() << asked;
    QTest::newRow("missing picture") << "gone.png" << false << "1700000000" << QSize() << asked;
    QTest::newRow("a picture declaring more than the bound") << "huge.png" << true << "1700000000" << QSize() << asked;
    // 1 x 8000 enlarged to a width of 230 would be 1,840,000 high. The height expected instead is
    // 16384, and the width follows from it: 16384 / 8000 = 2.048, so 2.
    QTest::newRow("a picture a pixel wide") << "thin.png" << true << "1700000000" << QSize(2, 16384) << asked;
    // A time that cannot be read counts as 0 and gives the date of the epoch.
    QTest::newRow("time not a number") << "" << false << "yesterday" << QSize()
                                       << QDateTime::fromSecsSinceEpoch(0).toString("yyyy-MM-dd hh:mm");
}

void tst_HomeworkWait::questionView()
{
    QFETCH(QString, picture);
    QFETCH(bool, arrives);
    QFETCH(QString, time);
    QFETCH(QSize, shown);
    // Its header declares a size past the bound for PNG pictures. The download succeeds, but the
    // page must neither show the picture nor keep its file.
    m_fx->server.on("GET", "/q/huge.png", [](const HttpRequest&) {
        return HttpResponse::text(standin::pictureDeclaring("png", standin::sizePastPictureBound("png")), "image/png");
    });
    m_fx->server.on("GET", "/q/wide.png",
                    [](const HttpRequest&) { return HttpResponse::text(standin::demoPicturePng(460, 300, 0x3366aa), "image/png"); });
    m_fx->server.on("GET", "/q/text.png", [](const HttpRequest&) { return HttpResponse::text("no picture"); });
    m_fx->server.on("GET", "/q/thin.png", [](const HttpRequest&) {
        return HttpResponse::text(standin::pictureDeclaring("png", QSize(1, 8000)), "image/png");
    });
    UIQuestionInfPage page;
    // The spy is on the page's own transfer object and is made before setQuestion(), so the end of
    // the download cannot be missed.
    QSignalSpy downloaded(page.findChild<FileTransfer*>(), &FileTransfer::sigDownLoadFinished);
    ViewQuestionInf q;
    q.ask_title = QStringLiteral("题目");
    q.ask_content = QStringLiteral("内容\n第二行");
    q.ask_time = time;
    // The address is given as https although the server speaks plain http. The request can arrive
    // only if the client has changed the scheme.
    q.ask_pic = picture.isEmpty() ? QString() : m_fx->server.baseUrl().replace("http:", "https:") + "/q/" + picture;
    page.setQuestion(q);
    QCOMPARE(page.titleLabel()->text(), q.ask_title);
    QCOMPARE(page.contentEdit()->toPlainText(), q.ask_content);
    QVERIFY(page.contentEdit()->isReadOnly());
    QTEST(page.dateLabel()->text(), "date");
    if (!picture.isEmpty()) // fetched over plain http
        QTRY_COMPARE(m_fx->server.requestsTo(("/q/" + picture).toUtf8()).size(), 1);
    if (arrives)
        QTRY_VERIFY(downloaded.count() == 1 && downloaded.at(0).at(0).toBool());
    // Used only in rows with a picture; for an empty name this would be the folder itself.
    const QString file = QDir(Utils::appDir() + "/TempFiles/Images").filePath(picture);
    if (shown.isValid()) {
        QTRY_VERIFY(!page.picturePath().isEmpty());
        QCOMPARE(page.imageLabel()->size(), shown);
        QCOMPARE(page.imageLabel()->pixmap(Qt::ReturnByValue).size(), shown);
        QCOMPARE(page.picturePath(), file);
    } else if (arrives) {
        // A download that is no picture does not stay.
        QTRY_VERIFY(!QFile::exists(file));
    }
    // Gives a picture that should not appear the time to do so before its absence is checked.
    QTest::qWait(100);
    QCOMPARE(hasPicture(page.imageLabel()), shown.isValid());
    QCOMPARE(page.picturePath().isEmpty(), !shown.isValid());
    // A double click opens the picture only when there is one.
    UIImageViewer::instance()->hide();
    QTest::mouseDClick(page.imageLabel(), Qt::LeftButton);
    // The viewer is one shared window that outlives the page. It is hidden before the double click
    // so that only this click can show it, and hidden afterwards for the next row.
    QCOMPARE(UIImageViewer::instance()->isVisible(), !page.picturePath().isEmpty());
    UIImageViewer::instance()->hide();
}

void tst_HomeworkWait::questionViewerAndLatePicture()
{
    m_fx->server.on("GET", "/q/slow.png", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text(standin::demoPicturePng(460, 300, 0x3366aa), "image/png");
        r.delayMs = 500;
        return r;
    });
    UIQuestionInfPage page;
    UIImageViewer::instance()->show();
    ViewQuestionInf first;
    first.ask_pic = m_fx->server.baseUrl() + "/q/slow.png";
    page.setQuestion(first);
    // A new question closes the viewer at once, without waiting for its own picture.
    QVERIFY(!UIImageViewer::instance()->isVisible());

    // The next question has no picture: the first one's, arriving late, is not shown.
    ViewQuestionInf second;
    second.ask_title = QStringLiteral("第二题");
    page.setQuestion(second);
    // Longer than the 500 ms delay, so the first picture has had time to arrive if its transfer
    // was still running.
    QTest::qWait(900);
    QVERIFY(!hasPicture(page.imageLabel()));
    QVERIFY(page.picturePath().isEmpty());
}

// A picture that never ends stops coming with the next question: its
// connection is closed and nothing of it is left with the transfers.
void tst_HomeworkWait::questionPictureOnItsWayIsGivenUp()
{
    standin::FloodOptions endless;
    // -1 gives a body without an end, sent 512 bytes at a time every 20 ms. The transfer can
    // therefore finish only by being given up.
    endless.bodyBytes = -1;
    endless.trickleBytes = 512;
    endless.trickleMs = 20;
    endless.contentType = "image/png";
    standin::FloodServer flood(endless);
    QVERIFY(flood.listen());
    UIQuestionInfPage page;
    ViewQuestionInf first;
    first.ask_pic = flood.baseUrl() + "/q/endless.png";
    page.setQuestion(first);
    // The next question may come only once the picture is on its way; otherwise the test could
    // pass without a running transfer.
    QTRY_VERIFY(flood.bytesSent() > 0);
    QCOMPARE(flood.openConnections(), 1);

    ViewQuestionInf second;
    second.ask_title = QStringLiteral("第二题");
    page.setQuestion(second);
    QTRY_COMPARE(flood.openConnections(), 0);
    // Qt makes each reply a child of its access manager, so an empty list means that the aborted
    // one was deleted too. The check is repeated because such a deletion may wait for the event
    // loop.
    QTRY_VERIFY(fileTransferAccessManager()->findChildren<QNetworkReply*>().isEmpty());
    QVERIFY(!hasPicture(page.imageLabel()));
}

QTEST_MAIN(tst_HomeworkWait)
#include "tst_homework_wait.moc"
