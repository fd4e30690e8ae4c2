// Similar questions, a similar question's detail and the related courses
// against the demo service: lists across pages with their pager, entries and
// tiles, opened marks, pictures (a failing and a slow one among them), and
// the races: pager and list in step while a page is on its way or
// fails, answers after the student moved on, a detail replaced or left while
// its pictures load, and lists rebuilt while a handler of their own runs.
// Last, a hostile service: replies far longer than a page, and pictures that
// declare more pixels than any photo.
#include <QDialog>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QImageReader>
#include <QThreadPool>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "DemoFamilies.h"
#include "HomeworkFixture.h"
#include "HostilePictures.h"
#include "LatencyProbe.h"
#include "MemoryPeak.h"
#include "MainWindow/HomeWorkTime/CFlip.h"
#include "MainWindow/HomeWorkTime/DetailWidgets.h"
#include "MainWindow/HomeWorkTime/IssueAnswersItem.h"
#include "MainWindow/HomeWorkTime/PictureQueue.h"
#include "MainWindow/HomeWorkTime/UIQuestionInfPage.h"
#include "MainWindow/HomeWorkTime/UIRelatedCoursesPage.h"
#include "MainWindow/HomeWorkTime/UISimilarIssueDetail.h"
#include "MainWindow/HomeWorkTime/UISimilarIssuesPage.h"
#include "MainWindow/HomeWorkTime/UIVideoCoursesItem.h"
#include "MainWindow/HomeWorkTime/UIWaitPage.h"
#include "NetWorkLayer/NetWork.h"
#include "Utils/Utils.h"
#include "widgets/OutsidePicture.h"
#include "widgets/UIImageViewer.h"

using namespace homeworktest;
using standin::HttpRequest;
using standin::HttpResponse;

namespace {

// The id of the first entry on page 1 of the demo service's list, used to tell that page 1 is
// still shown.
const int kFirstSimilar = 9001;

// The ids in the order shown. Tests read value(0) of the result, which is 0 for an empty list, so
// they can wait for a list to fill without an index error.
QList<int> ids(UISimilarIssuesPage* page)
{
    QList<int> out;
    for (IssueAnswersItem* e : page->entries())
        out << e->entry().id;
    return out;
}

// Puts the whole pager into one string, so that one comparison covers buttons, gap and current
// page: "1 2 3 4 ... 6 @2" is page 2 of 6. A pager that is hidden reads "hidden", whatever its
// buttons hold.
QString pagerRow(CFlip* pager)
{
    return pager->isHidden() ? QStringLiteral("hidden")
                             : pager->shownButtons().join(' ') + QStringLiteral(" @") + QString::number(pager->currentPage());
}

// The pages asked for, a request Qt sent twice counted once.
QList<int> distinct(const QList<int>& asked)
{
    QList<int> out;
    for (int n : asked) {
        // Drops a number that repeats the one before it: 2, 2, 6 becomes 2, 6, while 2, 6, 2 stays
        // as it is and so still shows a page asked for again later.
        if (out.isEmpty() || out.last() != n)
            out << n;
    }
    return out;
}

// Takes the reply by value, so the caller's own copy keeps its delay.
HttpResponse slow(HttpResponse r, int ms)
{
    r.delayMs = ms;
    return r;
}

// Courses "课程1" to "课程n" with the given covers, their videos at the demo service.
RelatedVideoList courses(const QString& base, const QStringList& covers)
{
    // Titles count from 1 and covers from 0, so "课程1" has covers.at(0). An empty string in covers
    // makes a course without a cover.
    RelatedVideoList list;
    // The total is that of the list itself, so up to ten courses give one page and no pager.
    list.list_total = QString::number(covers.size());
    for (int i = 1; i <= covers.size(); ++i) {
        RelatedVideoItem c;
        c.title = QStringLiteral("课程%1").arg(i);
        c.photo = covers.at(i - 1);
        c.videourl = base + QStringLiteral("/demo/videos/%1.json").arg(i);
        list.data_list.push_back(c);
    }
    return list;
}

// Builds a detail whose texts and picture names carry the number of the answer, which lets
// detailLayout() write down the expected requests.
IssueDetailData detailWith(const QString& base, int answers, const QString& askPic)
{
    IssueDetailData d;
    d.id = QStringLiteral("1");
    d.ask_title = QStringLiteral("题目");
    d.ask_content = QStringLiteral("内容");
    // An empty path has to stay empty: with the base in front it would be an address, and the page
    // would ask for it.
    d.ask_pic = askPic.isEmpty() ? QString() : base + askPic;
    for (int i = 1; i <= answers; ++i) {
        IssueAnswerData a;
        a.answer_name = QStringLiteral("老师%1").arg(i);
        a.answer_content = QStringLiteral("解答%1").arg(i);
        a.answer_head = base + QStringLiteral("/demo/pictures/teacher_%1.png").arg(i);
        a.answer_pic = base + QStringLiteral("/demo/pictures/answer_%1.png").arg(i);
        // The first answer alone has a video, so a detail with answers has one tile however many
        // there are.
        a.record_url = i == 1 ? base + QStringLiteral("/clips/course_sd.mp4") : QString();
        d.answer_list.push_back(a);
    }
    return d;
}

} // namespace

// Pages are tested inside a whole tab where the way between pages matters, and on their own where
// it does not. Waits are written with QTRY macros, since replies arrive through the event loop;
// fixed waits are there to show that something does not happen.
class tst_HomeworkLists : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void similarPagesAndOpenedMarks();
    void similarEntries();
    void twoClicksOneDetail();
    void openedPicturesAreNumbered();
    void otherStatusLeavesTheList();

    void detailLayout_data();
    void detailLayout();
    void detailPictures();
    void roundPixmap();

    void coursePager_data();
    void coursePager();
    void courseTiles();
    void tileClicks();

    void pagerAndListInStep_data();
    void pagerAndListInStep();
    void lateAnswers_data();
    void lateAnswers();
    void detailLeftWhilePicturesLoad_data();
    void detailLeftWhilePicturesLoad();
    void listRebuiltWhileItsHandlerRuns_data();
    void listRebuiltWhileItsHandlerRuns();

    void longRepliesBuildOnePage_data();
    void longRepliesBuildOnePage();
    void hostilePictures_data();
    void hostilePictures();
    void largePicturesLoadWithoutHoldingTheWindow_data();
    void largePicturesLoadWithoutHoldingTheWindow();

private:
    // Both helpers start from the demo service's pending question and need its normal replies, so
    // a test that changes those replies for a later step does so after calling them.
    void toSimilar(UIHomeWorkTime& tab);
    void toCourses(UIHomeWorkTime& tab);

    // New for every data row, so request counts start at zero.
    std::unique_ptr<Fixture> m_fx;
};

// Sets no handlers: unless a test replaces one, the replies are those the fixture's server comes
// with.
void tst_HomeworkLists::init()
{
    m_fx = std::make_unique<Fixture>();
    m_fx->answerBoxes(1);
}

// The picture wait and the network timeout are set through static calls and would outlast the
// fixture. detailPictures() and pagerAndListInStep() change them, and resetting here works even
// when such a test fails halfway.
void tst_HomeworkLists::cleanup()
{
    homework::PictureQueue::setWaitMs(0);
    NetWork::setTimeoutMs(3000);
    m_fx.reset();
}

// Goes from a new tab to state 5 and on to 7, each time waiting for the service's reply.
void tst_HomeworkLists::toSimilar(UIHomeWorkTime& tab)
{
    tab.refresh(2);
    QTRY_COMPARE(tab.state(), 5);
    tab.waitPage()->viewSimilarIssues();
    QTRY_COMPARE(tab.state(), 7);
}

// The same way as toSimilar(), ending on the courses page, state 8.
void tst_HomeworkLists::toCourses(UIHomeWorkTime& tab)
{
    tab.refresh(2);
    QTRY_COMPARE(tab.state(), 5);
    tab.waitPage()->viewRelatedCourses();
    QTRY_COMPARE(tab.state(), 8);
}

// ---- Similar questions ---------------------------------------------------------------------

void tst_HomeworkLists::similarPagesAndOpenedMarks()
{
    UIHomeWorkTime tab;
    toSimilar(tab);
    UISimilarIssuesPage* page = tab.similarIssuesPage();
    // Five entries to a page, so page 2 starts at 9006.
    QCOMPARE(ids(page), (QList<int>{9001, 9002, 9003, 9004, 9005}));
    QCOMPARE(pagerRow(page->pager()), QStringLiteral("1 2 3 4 ... 6 @1"));
    // The list remembers which question it belongs to; the request for page 2 below must carry
    // this id again.
    QCOMPARE(page->questionId(), qint64(4001));

    // Page 2 from the pager, then the detail of its first entry, then back.
    page->pager()->rightButton()->click(); // "3" is the centre; its left neighbour reads 2
    // Puts the pager back on page 1 of 6 without a request of its own, so that the left button
    // reads 2.
    page->pager()->setPage(6, 1);
    page->pager()->leftButton()->click();
    // The first id tells which page has arrived; the pager is compared after it because both have
    // to change together.
    QTRY_COMPARE(ids(page).value(0), 9006);
    QCOMPARE(pagerRow(page->pager()), QStringLiteral("1 2 3 4 ... 6 @2"));
    QCOMPARE(m_fx->server.requestsTo("/api/similar_ask_search.php").last().queryValue("page"), QStringLiteral("2"));
    QCOMPARE(m_fx->server.requestsTo("/api/similar_ask_search.php").last().queryValue("ask_id"), QStringLiteral("4001"));
    QTest::mouseClick(page->entries().first(), Qt::LeftButton);
    QTRY_COMPARE(tab.state(), 9);
    // The mark is set by the click, before the student comes back to the list.
    QCOMPARE(page->viewedIds(), QList<int>{9006});
    QVERIFY(!page->entries().first()->isOpened()); // grey only when a list is shown again
    // Going back from a detail asks for the list again; it has to be page 2, the one left, and not
    // page 1.
    tab.on_goback_clicked();
    QTRY_COMPARE(tab.state(), 7);
    QCOMPARE(ids(page).value(0), 9006);
    QCOMPARE(pagerRow(page->pager()), QStringLiteral("1 2 3 4 ... 6 @2"));
    QVERIFY(page->entries().first()->isOpened());
    QVERIFY(!page->entries().at(1)->isOpened());
    // The grey is set through the title's style sheet, so the flag and the colour are checked
    // separately.
    QVERIFY(page->entries().first()->titleLabel()->styleSheet().contains("rgb(169,169,169)"));

    // Still grey on page 1 and back on 2; gone once the question is deleted.
    page->pager()->firstButton()->click();
    QTRY_COMPARE(ids(page).value(0), 9001);
    // On page 1 the left button reads 2 again.
    page->pager()->leftButton()->click();
    QTRY_COMPARE(ids(page).value(0), 9006);
    QVERIFY(page->entries().first()->isOpened());
    // The marks belong to the question, so its deletion clears them. No wait follows, as the
    // signal is handled within the emit.
    emit tab.waitPage()->sigDeleteQuestion();
    QVERIFY(page->viewedIds().isEmpty());
}

// Compares entries of the demo list that differ in what they have: a part without content is
// hidden, or in the case of the video tile not made at all.
void tst_HomeworkLists::similarEntries()
{
    UIHomeWorkTime tab;
    toSimilar(tab);
    const QList<IssueAnswersItem*> entries = tab.similarIssuesPage()->entries();
    IssueAnswersItem* full = entries.at(0);     // pictures, text and a video
    IssueAnswersItem* noQuestion = entries.at(2); // 9003: no question picture
    IssueAnswersItem* videoOnly = entries.at(4);  // 9005: title and video alone
    QCOMPARE(full->width(), 920);
    QCOMPARE(full->titleLabel()->width(), 840);
    // The pictures come after the entry is built, so their sizes can be compared once both have
    // arrived.
    QTRY_VERIFY(hasPicture(full->questionPicture()) && hasPicture(full->answerPicture()));
    QCOMPARE(full->answerPicture()->pixmap(Qt::ReturnByValue).size(), QSize(320, 240)); // 160 x 120 scaled
    // Inside an entry the tile goes without its title, which makes it lower than a course tile:
    // 153 here against 213 in courseTiles().
    QVERIFY(full->videoTile() && full->videoTile()->titleArea()->isHidden());
    QCOMPARE(full->videoTile()->height(), 153);
    QVERIFY(!entries.at(1)->videoTile());
    QVERIFY(noQuestion->questionPicture()->isHidden());
    QVERIFY(!noQuestion->answerPicture()->isHidden());
    // The casts give the braced list a single element type, which the range-for needs.
    for (QWidget* w : {static_cast<QWidget*>(videoOnly->questionPicture()), static_cast<QWidget*>(videoOnly->answerLabel()),
                       static_cast<QWidget*>(videoOnly->answerPicture())})
        QVERIFY(w->isHidden());
    QVERIFY(!videoOnly->titleLabel()->isHidden());
    QVERIFY(videoOnly->videoTile());
    // A question without a picture must not cause a request for one either.
    QCOMPARE(m_fx->server.requestsTo(QByteArray("/demo/pictures/ask_9003.png")).size(), 0);

    // The answer video goes to the tab as one address, the tile shows pause.
    QStringList played;
    connect(tab.similarIssuesPage(), &UISimilarIssuesPage::sigVideoSimilarPage, this,
            [&](QString& t, QString& u) { played << t << u; });
    QString title = QStringLiteral("x");
    QString url = QStringLiteral("http://v/a.mp4");
    // Emitted by hand, so no player is needed. The page has to pass title and address on and
    // remember the tile, because the end of the player gives the play icon back to the current
    // one.
    emit videoOnly->videoTile()->sigVideoSimilarPage(title, url);
    QCOMPARE(played, (QStringList{"x", "http://v/a.mp4"}));
    QCOMPARE(tab.similarIssuesPage()->currentVideoTile(), videoOnly->videoTile());
}

// The second click comes while the first one's request is on its way and must not start another; a
// right click must not start any.
void tst_HomeworkLists::twoClicksOneDetail()
{
    UIHomeWorkTime tab;
    toSimilar(tab);
    IssueAnswersItem* entry = tab.similarIssuesPage()->entries().at(1);
    QTest::mouseClick(entry, Qt::LeftButton);
    QTest::mouseClick(entry, Qt::LeftButton);
    QTest::mouseClick(entry, Qt::RightButton);
    QTRY_COMPARE(tab.state(), 9);
    // Time for a second request to show up, since the state changes with the first reply already.
    QTest::qWait(200);
    QCOMPARE(m_fx->server.requestsTo("/my_ask_answer.php").size(), 1);
    QCOMPARE(m_fx->server.requestsTo("/my_ask_answer.php").first().queryValue("id"), QStringLiteral("9002"));
}

// Pressing a picture writes it to a numbered file and opens the viewer.
void tst_HomeworkLists::openedPicturesAreNumbered()
{
    UIHomeWorkTime tab;
    toSimilar(tab);
    IssueAnswersItem* entry = tab.similarIssuesPage()->entries().first();
    // A press before the picture has arrived would have nothing to write.
    QTRY_VERIFY(hasPicture(entry->answerPicture()) && hasPicture(entry->questionPicture()));
    const QDir images(Utils::appDir() + "/TempFiles/Images");
    // Two presses on the same picture give two files. Answers and questions count separately,
    // hence ans_0 and ans_1 but ask_0.
    for (int i = 0; i < 2; ++i)
        QTest::mousePress(entry->answerPicture(), Qt::LeftButton);
    QTest::mousePress(entry->questionPicture(), Qt::LeftButton);
    // Written off the GUI thread; the viewer opens on the last one pressed.
    QTRY_VERIFY(UIImageViewer::instance()->isVisible());
    // The viewer can be visible while another picture is still being written, so the directory is
    // read once the threads are idle.
    QVERIFY(outsidepicture::threads()->waitForDone(20000));
    QCOMPARE(images.entryList({"ans_*.png"}), (QStringList{"ans_0.png", "ans_1.png"}));
    QCOMPARE(images.entryList({"ask_*.png"}), QStringList{"ask_0.png"});
    // The entry shows the answer picture at 320 x 240; the file and the viewer get the 160 x 120
    // the service sent.
    QCOMPARE(QImage(images.filePath("ans_1.png")).size(), QSize(160, 120)); // the full-size picture
    QCOMPARE(UIImageViewer::instance()->view()->image().size(), QSize(160, 120));
    UIImageViewer::instance()->hide();
    // A press on a picture opens it; it does not open the entry's detail.
    QTest::qWait(100);
    QCOMPARE(m_fx->server.requestsTo("/my_ask_answer.php").size(), 0);
}

// A reply with status 500 changes nothing and is not reported, unlike the status 103 in
// pagerAndListInStep(), whose message is shown in a box.
void tst_HomeworkLists::otherStatusLeavesTheList()
{
    UIHomeWorkTime tab;
    toSimilar(tab);
    UISimilarIssuesPage* page = tab.similarIssuesPage();
    // Replaced after page 1 has been loaded, so the failure meets a list that is already shown.
    m_fx->server.on("GET", "/api/similar_ask_search.php",
                    [](const HttpRequest&) { return HttpResponse::json(R"({"status":500,"chinese_message":"x"})"); });
    page->pager()->forwardArrow()->click();
    // The first request was that for page 1.
    QTRY_COMPARE(m_fx->server.requestsTo("/api/similar_ask_search.php").size(), 2);
    QTest::qWait(200);
    QCOMPARE(ids(page).value(0), kFirstSimilar);
    QCOMPARE(pagerRow(page->pager()), QStringLiteral("1 2 3 4 ... 6 @1"));
    QVERIFY(m_fx->boxes.isEmpty());
    // The page is free to ask again.
    page->pager()->forwardArrow()->click();
    // A page still waiting for the failed reply would swallow this click, and the count would stay
    // at 2.
    QTRY_COMPARE(m_fx->server.requestsTo("/api/similar_ask_search.php").size(), 3);
}

// ---- A similar question's detail ------------------------------------------------------------

void tst_HomeworkLists::detailLayout_data()
{
    // A separator stands between two answers, so there is one fewer than answers and none without
    // answers: 3 answers give 2.
    QTest::addColumn<int>("answers");
    QTest::addColumn<QString>("askPic");
    QTest::addColumn<int>("separators");
    QTest::addColumn<int>("tiles");
    QTest::newRow("no answers") << 0 << "/demo/pictures/ask_1.png" << 0 << 0;
    QTest::newRow("two answers, one with a video") << 2 << "/demo/pictures/ask_1.png" << 1 << 1;
    QTest::newRow("three answers, no question picture") << 3 << "" << 2 << 1;
}

// Builds the page without a tab around it and checks its parts by object name, then the order in
// which it asked for its pictures.
void tst_HomeworkLists::detailLayout()
{
    QFETCH(int, answers);
    QFETCH(QString, askPic);
    UISimilarIssueDetail page;
    IssueDetailData detail = detailWith(m_fx->server.baseUrl(), answers, askPic);
    page.setDetail(detail);
    QFrame* frame = page.frame();
    QCOMPARE(frame->findChild<QLabel*>("answerCountLabel")->text(), QStringLiteral("收到的回答：%1 条").arg(answers));
    QTEST(int(frame->findChildren<QFrame*>("separator").size()), "separators");
    QTEST(int(frame->findChildren<UIVideoCoursesItem*>().size()), "tiles");
    QCOMPARE(int(frame->findChildren<ShowPicture*>("answerPicture").size()), answers);
    // The label for the question picture exists in either case and is hidden when there is none.
    QCOMPARE(frame->findChild<ShowPicture*>("questionPicture")->isHidden(), askPic.isEmpty());
    // Waits until the queue has run dry; before that the requests would be incomplete.
    QTRY_VERIFY(!page.picturesLoading());
    QCOMPARE(m_fx->server.requestsTo("/demo/pictures/ask_1.png").size(), askPic.isEmpty() ? 0 : 1);
    // Question picture first, then each answer's avatar and picture.
    QStringList order;
    // Keeps the part behind the last slash, so "/demo/pictures/teacher_1.png" becomes
    // "teacher_1.png".
    for (const HttpRequest& r : m_fx->server.requests())
        order << QString::fromUtf8(r.path.mid(r.path.lastIndexOf('/') + 1));
    QStringList expected;
    if (!askPic.isEmpty())
        expected << "ask_1.png";
    // Two answers with a question picture give ask_1, teacher_1, answer_1, teacher_2, answer_2.
    for (int i = 1; i <= answers; ++i)
        expected << QStringLiteral("teacher_%1.png").arg(i) << QStringLiteral("answer_%1.png").arg(i);
    // The filter leaves out requests for anything but pictures.
    QCOMPARE(order.filter(".png"), expected);
}

// One picture that fails and one that takes too long, next to some that arrive: each gets its own
// outcome, and neither keeps the rest from loading.
void tst_HomeworkLists::detailPictures()
{
    // The picture below is held for 2000 ms, four times this bound, so the queue has to go on
    // without it.
    homework::PictureQueue::setWaitMs(500);
    m_fx->server.on("GET", "/slow.png", [](const HttpRequest&) {
        return slow(HttpResponse::text(standin::demoPicturePng(80, 60, 0x00ff00), "image/png"), 2000);
    });
    const QString base = m_fx->server.baseUrl();
    UISimilarIssueDetail page;
    IssueDetailData detail = detailWith(base, 2, "/demo/pictures/ask_1.png");
    detail.answer_list[0].answer_head = base + "/missing.png"; // fails: the teacher head, clipped round
    detail.answer_list[0].answer_pic = base + "/slow.png";     // past the bound: the teacher head
    page.setDetail(detail);
    const QString images = Utils::appDir() + "/TempFiles/Images";
    QTRY_VERIFY_WITH_TIMEOUT(!page.picturesLoading(), 5000);

    // The question picture has a fixed file name, while those of the answers are numbered.
    QCOMPARE(page.questionPicturePath(), images + "/ask.png");
    QCOMPARE(QImage(page.questionPicturePath()).size(), QSize(160, 120));
    const QList<ShowPicture*> pictures = page.frame()->findChildren<ShowPicture*>("answerPicture");
    const QImage head(":/mianwindow_tutor/teacher_head");
    // The picture given up on is replaced by the teacher head, recognised by its size.
    QCOMPARE(QImage(pictures.at(0)->path()).size(), head.size()); // the slow one
    QCOMPARE(QImage(pictures.at(1)->path()).size(), QSize(160, 120));
    // Takes the number out of the path: ".../answer_12.png" gives "12.png" and then 12. The count
    // runs on from detail to detail, so the first number is not known here and the others are
    // compared relative to it.
    const int first = pictures.at(0)->path().section("answer_", 1).section('.', 0, 0).toInt();
    QCOMPARE(pictures.at(1)->path(), images + QStringLiteral("/answer_%1.png").arg(first + 1));

    const QList<QLabel*> avatars = page.frame()->findChildren<QLabel*>("avatarLabel");
    // The avatar whose request failed is replaced before it is clipped, so it is as round as a
    // loaded one: clear in the corner, filled in the middle.
    const QImage round = avatars.at(0)->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(round.size(), QSize(40, 40));
    QCOMPARE(qAlpha(round.pixel(0, 0)), 0);
    QVERIFY(qAlpha(round.pixel(20, 20)) > 0);
    // The expected pixel comes from the same rounding of the same fallback picture, so scaling
    // cannot make the two differ.
    QCOMPARE(round.pixelColor(20, 20), UISimilarIssueDetail::roundPixmap(QPixmap::fromImage(head), 20).toImage().pixelColor(20, 20));

    // A press on a picture opens its saved file.
    QTest::mousePress(pictures.at(1), Qt::LeftButton);
    QVERIFY(UIImageViewer::instance()->isVisible());
    UIImageViewer::instance()->hide();

    // The next detail's pictures go on counting.
    IssueDetailData next = detailWith(base, 1, "");
    // Replaces the detail on the same page, which frees the old frame; the labels collected above
    // must not be used after this.
    page.setDetail(next);
    QTRY_VERIFY(!page.picturesLoading());
    // The first detail took two numbers, first and first + 1, so this picture gets first + 2 and
    // does not overwrite a file of the earlier ones.
    QCOMPARE(page.frame()->findChild<ShowPicture*>("answerPicture")->path(),
             images + QStringLiteral("/answer_%1.png").arg(first + 2));
    // This detail has no question picture, so the path of the one before must not linger.
    QVERIFY(page.questionPicturePath().isEmpty());
}

void tst_HomeworkLists::roundPixmap()
{
    // A picture that could not be read passes through as a null pixmap and does not become an
    // empty circle.
    QVERIFY(UISimilarIssueDetail::roundPixmap(QPixmap(), 20).isNull());
    // Wider than high, so the result also shows that the picture is brought to a square of twice
    // the radius.
    QPixmap wide(160, 120);
    wide.fill(Qt::red);
    const QImage round = UISimilarIssueDetail::roundPixmap(wide, 20).toImage();
    QCOMPARE(round.size(), QSize(40, 40));
    // Both pixels lie about 26 from the centre of a circle of radius 20, so they are outside it
    // and must be transparent.
    QCOMPARE(qAlpha(round.pixel(1, 1)), 0);
    QCOMPARE(qAlpha(round.pixel(38, 38)), 0);
    QCOMPARE(round.pixelColor(20, 20), QColor(Qt::red));
}

// ---- Related courses ----------------------------------------------------------------------

void tst_HomeworkLists::coursePager_data()
{
    // Ten courses make a page, rounded up: 10 give one page and no pager, 11 give two, 21 give
    // three. A total that is no number counts as no further pages.
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("pager");
    QTest::newRow("10") << "10" << "hidden";
    QTest::newRow("11") << "11" << "1 2 @1";
    QTest::newRow("21") << "21" << "1 2 3 @1";
    QTest::newRow("not a number") << "many" << "hidden";
    // 2147483647 courses make 214748365 pages. Adding 9 before dividing by 10 would overflow an
    // int, so the rounding must not be done that way in 32 bits.
    QTest::newRow("the largest int") << "2147483647" << "1 2 3 4 ... 214748365 @1";
}

// The list is left empty on purpose: the pager depends on the total the service states, not on the
// courses that came along.
void tst_HomeworkLists::coursePager()
{
    QFETCH(QString, total);
    UIRelatedCoursesPage page;
    RelatedVideoList list;
    list.list_total = total;
    QString title = QStringLiteral("题");
    page.setCourseList(1, list, title);
    QTEST(pagerRow(page.pager()), "pager");
}

// Three kinds of cover in one list: none at all, one that does not decode, and good ones.
void tst_HomeworkLists::courseTiles()
{
    m_fx->server.on("GET", "/broken.png", [](const HttpRequest&) { return HttpResponse::text("not a picture"); });
    UIRelatedCoursesPage page;
    const QString base = m_fx->server.baseUrl();
    // Tile 0 has no cover and tile 1 the broken one; the loop adds covers 3 to 7, which makes
    // seven tiles.
    QStringList covers{QString(), base + "/broken.png"};
    for (int i = 3; i <= 7; ++i)
        covers << base + QStringLiteral("/demo/pictures/course_%1.png").arg(i);
    RelatedVideoList list = courses(base, covers);
    QString title = QStringLiteral("题");
    page.setCourseList(1, list, title);
    const QList<UIVideoCoursesItem*> tiles = page.tiles();
    QCOMPARE(tiles.size(), 7);
    auto* grid = tiles.first()->parentWidget()->findChild<QGridLayout*>();
    int row = 0, column = 0, rs = 0, cs = 0;
    // Tile 5 is the sixth, the first one that no longer fits into a row of five: column 0 of row
    // 1.
    grid->getItemPosition(grid->indexOf(tiles.at(5)), &row, &column, &rs, &cs);
    QCOMPARE(QPoint(column, row), QPoint(0, 1)); // five to a row
    QCOMPARE(tiles.first()->height(), 213);
    QCOMPARE(tiles.first()->titleLabel()->text(), QStringLiteral("课程1"));

    const QImage fallback(":/mainwindo_homework_vlc/cover_video");
    // Tile 1 has a picture once its broken cover has been given up, tile 6 once its own has
    // arrived.
    QTRY_VERIFY(hasPicture(tiles.at(6)->coverLabel()) && hasPicture(tiles.at(1)->coverLabel()));
    // Images compare equal just in the same format, and a pixmap may hold another than the
    // resource, so the fallback is converted first.
    QCOMPARE(tiles.at(0)->coverLabel()->pixmap(Qt::ReturnByValue).toImage(), fallback.convertToFormat(
                 tiles.at(0)->coverLabel()->pixmap(Qt::ReturnByValue).toImage().format()));
    QCOMPARE(tiles.at(1)->coverLabel()->pixmap(Qt::ReturnByValue).size(), fallback.size());
    QCOMPARE(tiles.at(6)->coverLabel()->pixmap(Qt::ReturnByValue).size(), QSize(227, 143)); // 160 x 120, stretched
    QCOMPARE(m_fx->server.requestsTo("/demo/pictures/course_7.png").size(), 1);
    // Seven tiles less the one without a cover; the broken cover was asked for like the good ones.
    QCOMPARE(m_fx->server.requests().size(), 6); // no request for the empty cover
}

// Follows a tile from the press to the signal that starts the player, for a course and then for an
// answer.
void tst_HomeworkLists::tileClicks()
{
    UIRelatedCoursesPage page;
    const QString base = m_fx->server.baseUrl();
    RelatedVideoList list = courses(base, {QString(), QString()});
    QString title = QStringLiteral("题");
    page.setCourseList(1, list, title);
    QList<QPair<QString, VideoUrlList>> started;
    // The signal passes references, so the values are copied into the list while they are still
    // there.
    connect(&page, &UIRelatedCoursesPage::sigVideoCoursePage, this,
            [&](QString& t, VideoUrlList& urls) { started.append({t, urls}); });
    UIVideoCoursesItem* tile = page.tiles().at(1);
    // The button and the cover both start the video. The second press comes while the addresses
    // are being fetched and must not fetch them again.
    QTest::mousePress(tile->playButton(), Qt::LeftButton);
    QTest::mousePress(tile->coverLabel(), Qt::LeftButton);
    QTRY_COMPARE(started.size(), 1);
    QTest::qWait(200);
    QCOMPARE(m_fx->server.requestsTo("/demo/videos/2.json").size(), 1);
    // The course's address leads to a JSON file with the video in three qualities; the player
    // starts with the middle one, so url_current equals url_hd.
    const VideoUrlList urls = started.first().second;
    const QString clips = base + "/clips/";
    QCOMPARE(QStringList({urls.url_sd, urls.url_hd, urls.url_shd, urls.url_current}),
             QStringList({clips + "course_sd.mp4", clips + "course_hd.mp4", clips + "course_shd.mp4", clips + "course_hd.mp4"}));
    QCOMPARE(started.first().first, QStringLiteral("课程2"));
    // The tile shows pause while its video plays, and the page remembers it as the one to reset.
    QVERIFY(!tile->showsPlayIcon());
    QCOMPARE(page.currentVideoTile(), tile);

    // The player's end gives the play icon back to that tile alone.
    page.tiles().at(0)->setPlayIcon(false);
    // Tile 0 was set to pause as well, so this shows that the reset goes to the current tile and
    // leaves the others alone.
    page.setPlayIcon(true);
    QVERIFY(tile->showsPlayIcon());
    QVERIFY(!page.tiles().at(0)->showsPlayIcon());

    // An answer's tile hands on its one address at once.
    QString none;
    QString answer = base + "/clips/course_sd.mp4";
    // Title and cover are empty. With an address of its own the tile has nothing to fetch, and so
    // the signal comes within the press and is compared without a wait; the empty title is
    // replaced by the default one.
    UIVideoCoursesItem answerTile(none, none, answer);
    QStringList played;
    connect(&answerTile, &UIVideoCoursesItem::sigVideoSimilarPage, this,
            [&](QString& t, QString& u) { played << t << u; });
    QTest::mousePress(answerTile.playButton(), Qt::LeftButton);
    QCOMPARE(played, (QStringList{"Kobalu", answer}));
    QVERIFY(!answerTile.showsPlayIcon());
}

// ---- Races ---------------------------------------------------------------------------------

void tst_HomeworkLists::pagerAndListInStep_data()
{
    // Both lists run through the same four answers, which makes eight rows. "failed" is a reply
    // with an error, "dropped" a closed connection, "timeout" no reply at all.
    QTest::addColumn<QString>("list"); // "similar" or "courses"
    QTest::addColumn<QString>("answer"); // how the service answers page 2
    for (const char* list : {"similar", "courses"}) {
        for (const char* answer : {"slow", "failed", "dropped", "timeout"})
            QTest::addRow("%s, %s", list, answer) << QString(list) << QString(answer);
    }
}

// A page chosen while another is on its way, or a page that fails: the pager
// shows the page of the list shown, and only the page chosen last is shown.
void tst_HomeworkLists::pagerAndListInStep()
{
    QFETCH(QString, list);
    QFETCH(QString, answer);
    // Short enough for the stalled reply to run out during the test, yet above the 600 ms of the
    // slow one, which still has to count as an answer. cleanup() sets it back.
    NetWork::setTimeoutMs(800);
    const bool similar = list == "similar";
    // One entry per page, named after the page: similar questions 9001, 9006, ... (6 pages),
    // courses "课程 1", "课程 11", "课程 21" (23 courses). Page 2 answers as the row says.
    QList<int> asked;
    m_fx->server.on("GET", similar ? "/api/similar_ask_search.php" : "/api/ask_index.php",
                    [&](const HttpRequest& request) {
                        // Noted before the reply is built, so pages whose answer fails or never
                        // comes are in the list too.
                        const int n = request.queryValue("page").toInt();
                        asked << n;
                        // The first entry names its page: similar questions start at 9001 + 5 * (n
                        // - 1), so page 6 shows 9026; courses start at 10 * (n - 1) + 1, so page 3
                        // shows 21.
                        HttpResponse r = HttpResponse::json(
                            similar ? QStringLiteral(R"({"status":200,"chinese_message":"","data":{"page":%1,"num":6,)"
                                                     R"("data":[{"id":%2,"titles":"t"}]}})")
                                          .arg(n).arg(9001 + 5 * (n - 1)).toUtf8()
                                    : QStringLiteral(R"({"state":"0","message":"","extra":{"list_total":"23"},)"
                                                     R"("data_list":[{"title":"课程 %1"}]})")
                                          .arg(10 * (n - 1) + 1).toUtf8());
                        // Pages other than 2 answer at once, which lets the page chosen second
                        // arrive without trouble of its own.
                        if (n != 2)
                            return r;
                        if (answer == "slow")
                            return slow(r, 600);
                        // The two services report an error in different ways, by "status" and by
                        // "state"; the message is the text expected in the box below.
                        r.body = similar ? QByteArray(R"({"status":103,"chinese_message":"没有更多了"})")
                                         : QByteArray(R"({"state":"100002","message":"没有更多了"})");
                        r.dropConnection = answer == "dropped";
                        r.stall = answer == "timeout";
                        // On its way long enough for a second choice; Qt sends a dropped request once more.
                        return slow(r, answer == "dropped" ? 250 : 500);
                    });
    // Made after the handler is set, so page 1 comes from it as well.
    UIHomeWorkTime tab;
    similar ? toSimilar(tab) : toCourses(tab);
    CFlip* pager = similar ? tab.similarIssuesPage()->pager() : tab.relatedCoursesPage()->pager();
    // Reduces what is shown to one string for both lists: the id of the first question, or the
    // number behind the blank in the title, "21" from "课程 21".
    auto firstShown = [&] {
        return similar ? QString::number(ids(tab.similarIssuesPage()).value(0))
                       : tab.relatedCoursesPage()->tiles().value(0)->title().section(' ', -1);
    };
    const QString page1 = firstShown();
    QCOMPARE(page1, similar ? QStringLiteral("9001") : QStringLiteral("1"));
    // Kept for comparison, since a page that fails has to leave exactly this row behind.
    const QString row1 = pagerRow(pager);
    // Forgets the request for page 1 made on the way here.
    asked.clear();

    pager->forwardArrow()->click(); // page 2
    // The request has reached the service but is not answered yet, the moment at which pager and
    // list could come apart.
    QTRY_COMPARE(distinct(asked), QList<int>{2});
    QCOMPARE(pagerRow(pager), row1); // still the page shown
    pager->lastButton()->click();    // the last page while 2 is on its way
    // Neither click moves the pager; it follows the list, not the choice.
    QCOMPARE(pagerRow(pager), row1);
    QCOMPARE(firstShown(), page1);
    // Up to 3000 ms, because in some rows the first request has to run into its error or timeout
    // before the other one is seen.
    QTRY_COMPARE_WITH_TIMEOUT(distinct(asked), (QList<int>{2, similar ? 6 : 3}), 3000);
    const QString last = similar ? QStringLiteral("1 ... 3 4 5 6 @6") : QStringLiteral("1 2 3 @3");
    QTRY_COMPARE(pagerRow(pager), last);
    QCOMPARE(firstShown(), similar ? QStringLiteral("9026") : QStringLiteral("21"));
    // Leaves time for anything still on its way from page 2 to arrive, and to do harm if it were
    // taken in.
    QTest::qWait(300);
    // Page 2's answer was never shown, and its failure never reported.
    QCOMPARE(pagerRow(pager), last);
    QVERIFY2(m_fx->boxes.isEmpty(), qPrintable(m_fx->boxes.join('|')));

    // Page 2 on its own: shown when it comes, or pager and list stay as they were.
    pager->firstButton()->click();
    // Back on page 1 with a full row, the same starting point as before.
    QTRY_COMPARE(pagerRow(pager), row1);
    asked.clear();
    pager->forwardArrow()->click();
    QTRY_COMPARE(distinct(asked), QList<int>{2});
    // The slow page is an answer like any other once nobody has chosen something else, so it is
    // shown and this row ends here.
    if (answer == "slow") {
        QTRY_COMPARE(pagerRow(pager), similar ? QStringLiteral("1 2 3 4 ... 6 @2") : QStringLiteral("1 2 3 @2"));
        QCOMPARE(firstShown(), similar ? QStringLiteral("9006") : QStringLiteral("11"));
        return;
    }
    // A refusal shows the service's own message. A dropped connection shows the network message,
    // and a timeout shows that one followed by its own.
    const QStringList expected = answer == "failed" ? QStringList{"没有更多了"}
        : answer == "dropped"                       ? QStringList{"网络请求异常"}
                                                    : QStringList{"网络请求异常", "请求超时，请稍后重试！"};
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->boxes, expected, 3000);
    // After the failure the pager must not point to page 2 while the list still shows page 1.
    QCOMPARE(pagerRow(pager), row1);
    QCOMPARE(firstShown(), page1);
}

void tst_HomeworkLists::lateAnswers_data()
{
    // Each row names a request that is answered late, what the student does in the meantime, and
    // the state that has to remain. Leaving for another tab keeps the page, so those rows expect 7
    // and 8; the others end at 5 because a question is waiting.
    QTest::addColumn<QString>("slow");      // the request that answers late
    QTest::addColumn<QString>("meanwhile"); // what the student does before it arrives
    QTest::addColumn<int>("state");
    QTest::newRow("next similar page, then back") << "similarPage" << "back" << 5;
    QTest::newRow("list after back from the detail, then home") << "similarAfterDetail" << "home" << 5;
    QTest::newRow("a detail, then back") << "detail" << "back" << 5;
    QTest::newRow("a detail, then another tab") << "detail" << "otherTab" << 7;
    QTest::newRow("next course page, then back") << "coursePage" << "back" << 5;
    QTest::newRow("a course video's addresses, then another tab") << "video" << "otherTab" << 8;
}

void tst_HomeworkLists::lateAnswers()
{
    QFETCH(QString, slow);
    QFETCH(QString, meanwhile);
    UIHomeWorkTime tab;
    // This flag and the string slow hide the helpers of the same names inside this function, hence
    // the "::slow" further down.
    const bool courses = slow == "coursePage" || slow == "video";
    courses ? toCourses(tab) : toSimilar(tab);
    // This row begins on the detail, which has to be opened before the list's reply is replaced by
    // the late one.
    if (slow == "similarAfterDetail") {
        QTest::mouseClick(tab.similarIssuesPage()->entries().first(), Qt::LeftButton);
        QTRY_COMPARE(tab.state(), 9);
    }
    const QHash<QString, QByteArray> paths{{"similarPage", "/api/similar_ask_search.php"},
                                           {"similarAfterDetail", "/api/similar_ask_search.php"},
                                           {"detail", "/my_ask_answer.php"},
                                           {"coursePage", "/api/ask_index.php"},
                                           {"video", "/demo/videos/1.json"}};
    // All of these are good replies with content found nowhere else, such as id 1 or the title
    // "late". If one were taken in, the list or the state would visibly change.
    const QHash<QString, QByteArray> replies{
        {"similarPage", R"({"status":200,"chinese_message":"","data":{"page":2,"num":6,"data":[{"id":1}]}})"},
        {"similarAfterDetail", R"({"status":200,"chinese_message":"","data":{"page":1,"num":6,"data":[{"id":1}]}})"},
        {"detail", R"({"status":1,"msg":"","question_detail":{"id":"9"},"answer_list":[]})"},
        {"coursePage", R"({"state":"0","message":"","extra":{"list_total":"23"},"data_list":[{"title":"late"}]})"},
        {"video", R"({"bq":"http://v/1","gq":"http://v/2","cq":"http://v/3"})"}};
    const QByteArray path = paths.value(slow);
    const QByteArray reply = replies.value(slow);
    // Set once the starting page is reached, so just the request under test is slow.
    m_fx->server.on("GET", path, [reply](const HttpRequest&) { return ::slow(HttpResponse::json(reply), 600); });
    // Counts videos started; for the "video" row this is the one sign that a late answer was used.
    int played = 0;
    connect(tab.relatedCoursesPage(), &UIRelatedCoursesPage::sigVideoCoursePage, this,
            [&](QString&, VideoUrlList&) { ++played; });
    // Leaving the tab for another one: the pending question's answer keeps the tab where it is.
    if (meanwhile == "otherTab")
        m_fx->server.on("GET", "/api/user_question.php",
                        [](const HttpRequest&) { return HttpResponse::json(R"({"state":"100002","message":"x"})"); });
    // Some paths were used on the way here, so the new request is recognised by the count going
    // up.
    const int before = m_fx->server.requestsTo(path).size();
    if (slow == "similarPage")
        tab.similarIssuesPage()->pager()->forwardArrow()->click();
    else if (slow == "similarAfterDetail")
        tab.on_goback_clicked();
    else if (slow == "detail")
        QTest::mouseClick(tab.similarIssuesPage()->entries().first(), Qt::LeftButton);
    else if (slow == "coursePage")
        tab.relatedCoursesPage()->pager()->forwardArrow()->click();
    else
        QTest::mousePress(tab.relatedCoursesPage()->tiles().first()->coverLabel(), Qt::LeftButton);
    // The student leaves only after the service has the request; otherwise the row might pass
    // without a late answer.
    QTRY_COMPARE(m_fx->server.requestsTo(path).size(), before + 1);

    if (meanwhile == "back")
        tab.on_goback_clicked();
    else if (meanwhile == "home")
        tab.on_gohomepage_clicked();
    else
        tab.refresh(3);
    // Read right after the action, while the answer is still outstanding.
    const int state = tab.state();
    const QList<int> shown = ids(tab.similarIssuesPage());
    // The answer comes after 600 ms, so it has arrived well before this ends.
    QTest::qWait(1000);
    // The first comparison says it is the right state, the second that the late answer has not
    // changed it.
    QTEST(tab.state(), "state");
    QCOMPARE(tab.state(), state);
    QCOMPARE(ids(tab.similarIssuesPage()), shown);
    QCOMPARE(played, 0);
    if (slow == "coursePage")
        QVERIFY(tab.relatedCoursesPage()->tiles().isEmpty()); // cleared by back, not filled again
    QVERIFY(m_fx->boxes.isEmpty());
}

void tst_HomeworkLists::detailLeftWhilePicturesLoad_data()
{
    // The first row replaces the waiting frame, the last destroys it with the tab, and the two
    // between leave the detail but keep its frame.
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("a second detail") << "secondDetail";
    QTest::newRow("a new list page") << "newListPage";
    QTest::newRow("home") << "home";
    QTest::newRow("the tab closed") << "tabGone";
}

// The pictures of a detail are slow; what the student does meanwhile may free
// the frame that waits for them, and nothing may touch it afterwards.
void tst_HomeworkLists::detailLeftWhilePicturesLoad()
{
    QFETCH(QString, meanwhile);
    // Tells the test that the first picture request has arrived, so the detail is left while
    // loading and not before it.
    int served = 0;
    for (const char* name : {"ask_9001", "answer_9001", "teacher_1", "teacher_2"})
        m_fx->server.on("GET", QByteArray("/demo/pictures/") + name + ".png", [&served](const HttpRequest&) {
            ++served;
            return slow(HttpResponse::text(standin::demoPicturePng(160, 120, 0x808080), "image/png"), 400);
        });
    // Held by pointer so that the last row can destroy the tab in the middle of the test.
    auto tab = std::make_unique<UIHomeWorkTime>();
    toSimilar(*tab);
    QTest::mouseClick(tab->similarIssuesPage()->entries().first(), Qt::LeftButton);
    QTRY_COMPARE(tab->state(), 9);
    UISimilarIssueDetail* page = tab->issueDetailPage();
    // A QPointer turns null when the frame is destroyed, which lets the test ask about it without
    // touching freed memory.
    QPointer<QFrame> first = page->frame();
    QVERIFY(page->picturesLoading());
    QTRY_VERIFY(served > 0);

    if (meanwhile == "secondDetail") {
        // Handed to the tab directly, without going back to the list, so one detail follows the
        // other on the same page.
        IssueDetailData next = detailWith(m_fx->server.baseUrl(), 1, "");
        tab->on_view_issue_detail(next);
    } else if (meanwhile == "newListPage") {
        tab->on_goback_clicked();
        QTRY_COMPARE(tab->state(), 7);
        // Goes on to the next page of the list, so that the entries the detail was opened from are
        // replaced as well.
        tab->similarIssuesPage()->pager()->forwardArrow()->click();
        QTRY_COMPARE(ids(tab->similarIssuesPage()).value(0), 9006);
    } else if (meanwhile == "home") {
        tab->on_gohomepage_clicked();
    } else {
        // Destroys the tab with its pages while picture replies are outstanding. There is nothing
        // left to compare afterwards; the row passes if the late replies do no harm.
        tab.reset();
    }
    // Well past every picture's arrival.
    QTest::qWait(1500);
    if (meanwhile == "secondDetail") {
        // The replaced frame must be gone by now and not be kept alive by its pending pictures.
        QVERIFY(!first);
        QTRY_VERIFY(!page->picturesLoading());
        QVERIFY(hasPicture(page->frame()->findChild<ShowPicture*>("answerPicture")));
    } else if (tab) {
        // Left, not replaced: the frame goes on loading for when the student comes back.
        QVERIFY(first);
        // The queue of a detail that was left has to come to its end as well, or the page would go
        // on counting as loading.
        QTRY_VERIFY(!page->picturesLoading());
    }
}

void tst_HomeworkLists::listRebuiltWhileItsHandlerRuns_data()
{
    // In the first row the handler is that of a tile, in the second that of an entry, and in the
    // third the tile's whole frame is what gets replaced.
    QTest::addColumn<QString>("handler");
    QTest::newRow("a course tile starting its video") << "courseTile";
    QTest::newRow("an entry's failed detail in its message box") << "entryBox";
    QTest::newRow("an answer tile of a detail starting its video") << "detailTile";
}

// While the handler of a list's own item runs a nested event loop (the
// player's cover, a message box), the list is rebuilt: the item must live
// until its handler has returned, and be freed then.
void tst_HomeworkLists::listRebuiltWhileItsHandlerRuns()
{
    QFETCH(QString, handler);
    // Watches the item through its deletion: it must be there right after the nested loop and turn
    // null later.
    QPointer<QWidget> item;
    bool aliveInside = false;
    // Filled in by each branch, since the rebuild needs that branch's page and list; runHandler
    // looks it up when its timer fires.
    std::function<void()> rebuild;
    // The rebuild comes from an event inside the nested loop, as a list's reply would.
    auto runHandler = [&] {
        // The rebuild runs at once inside the loop, which then stays open for another 150 ms. An
        // item deleted too early would be gone by the time the loop ends.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] { rebuild(); });
        QTimer::singleShot(150, &loop, &QEventLoop::quit);
        loop.exec();
        // Read after the nested loop but before the handler returns, so it says whether the item
        // outlived the rebuild.
        aliveInside = item;
    };
    const QString base = m_fx->server.baseUrl();

    if (handler == "courseTile") {
        UIRelatedCoursesPage page;
        RelatedVideoList list = courses(base, {QString()});
        QString title = QStringLiteral("题");
        page.setCourseList(1, list, title);
        item = page.tiles().first();
        // The same list again is enough: setCourseList() makes new tiles and drops the old ones.
        rebuild = [&] { page.setCourseList(1, list, title); };
        connect(&page, &UIRelatedCoursesPage::sigVideoCoursePage, this, runHandler);
        QTest::mousePress(page.tiles().first()->coverLabel(), Qt::LeftButton);
        // Waited for, because a course tile fetches its addresses before it sends the signal.
        QTRY_VERIFY(aliveInside);
        // Alive during the handler is one half of the rule; being freed after it is the other, or
        // each rebuild would leave its old tiles behind.
        QTRY_VERIFY(!item);
    } else if (handler == "entryBox") {
        // A detail that fails brings up the message box, and the box is the nested loop of this
        // case.
        m_fx->server.on("GET", "/my_ask_answer.php",
                        [](const HttpRequest&) { return HttpResponse::json(R"({"status":0,"msg":"问题不存在"})"); });
        UISimilarIssuesPage page;
        IssAllData list;
        list.num = 1;
        SimilarIssueItem e;
        e.id = 7;
        e.titles = QStringLiteral("题");
        e.url = base + "/my_ask_answer.php?id=7";
        list.data.push_back(e);
        page.loadingData(1, list, 4001);
        item = page.entries().first();
        rebuild = [&] { page.loadingData(1, list, 0); };
        // Runs in place of the modal box: the list is rebuilt while the entry's handler waits for
        // the box, and done(1) then closes it as a click would.
        DialogMessage::setModalHook([&](DialogMessage* box) {
            runHandler();
            box->done(1);
        });
        QTest::mouseClick(page.entries().first(), Qt::LeftButton);
        QTRY_VERIFY(aliveInside);
        QTRY_VERIFY(!item);
    } else {
        UISimilarIssueDetail page;
        IssueDetailData detail = detailWith(base, 1, "");
        page.setDetail(detail);
        UIVideoCoursesItem* tile = page.frame()->findChild<UIVideoCoursesItem*>();
        // Rebuilding a detail replaces the frame and the tile inside it, so the frame is what gets
        // watched.
        item = page.frame();
        rebuild = [&] { page.setDetail(detail); };
        connect(&page, &UISimilarIssueDetail::sigVideoSimilarPage, this, runHandler);
        QTest::mousePress(tile->playButton(), Qt::LeftButton);
        // No wait here: a tile with an address of its own sends its signal within the press, so
        // the handler has already run.
        QVERIFY(aliveInside);
        QTRY_VERIFY(!item);
    }
}

// ---- A hostile service ------------------------------------------------------------

void tst_HomeworkLists::longRepliesBuildOnePage_data()
{
    // Both lists get a reply of the same length and have to end with the same number of rows and
    // the same pager.
    QTest::addColumn<QString>("list");
    QTest::newRow("similar questions") << "similar";
    QTest::newRow("related courses") << "courses";
}

// 5,000 entries, 160 KB and well within the reply limit: one page of rows is
// built, the pager counts all the pages, and the window keeps answering, with
// room to spare on a busy machine (10,000 take about 60 ms on a quiet one).
void tst_HomeworkLists::longRepliesBuildOnePage()
{
    QFETCH(QString, list);
    const int entries = 5000;
    QJsonArray items;
    for (int i = 1; i <= entries; ++i) {
        // The entries hold no more than an id and a title, so no picture requests mix into the
        // time measured.
        items.append(list == "similar" ? QJsonObject{{"id", 100000 + i}, {"titles", QStringLiteral("题%1").arg(i)}}
                                       : QJsonObject{{"title", QStringLiteral("课%1").arg(i)}});
    }
    // The two services state the length differently: similar questions give the number of pages,
    // 5000 / 10 = 500, the courses the number of entries, 5000. Either way the pager ends at 500.
    const QJsonObject reply =
        list == "similar"
            ? QJsonObject{{"status", 200}, {"message", "ok"}, {"chinese_message", ""},
                          {"data", QJsonObject{{"page", 1}, {"num", entries / 10}, {"data", items}}}}
            : QJsonObject{{"state", "0"}, {"message", ""}, {"extra", QJsonObject{{"list_total", QString::number(entries)}}},
                          {"data_list", items}};
    // Written out before the probe starts, so building the reply does not count as time the window
    // was held.
    const QByteArray body = QJsonDocument(reply).toJson(QJsonDocument::Compact);

    UIHomeWorkTime tab;
    tab.refresh(2);
    QTRY_COMPARE(tab.state(), 5);
    const QByteArray path = list == "similar" ? "/api/similar_ask_search.php" : "/api/ask_index.php";
    // Set after state 5 is reached, because the same path may serve other requests of the tab
    // before that.
    m_fx->server.on("GET", path, [body](const HttpRequest&) { return HttpResponse::json(body); });
    // Measures how long the event loop goes without answering while the reply is read and the rows
    // are built.
    standin::LatencyProbe probe;
    probe.start();
    if (list == "similar")
        tab.waitPage()->viewSimilarIssues();
    else
        tab.waitPage()->viewRelatedCourses();
    QTRY_COMPARE(tab.state(), list == "similar" ? 7 : 8);
    // Stopped before the comparisons, which are not part of what is measured.
    const qint64 heldMs = probe.stop();

    if (list == "similar") {
        // The reply is cut to ten rows, although the demo service itself sends five to a page.
        QCOMPARE(tab.similarIssuesPage()->entries().size(), 10);
        QCOMPARE(pagerRow(tab.similarIssuesPage()->pager()), QStringLiteral("1 2 3 4 ... 500 @1"));
    } else {
        QCOMPARE(tab.relatedCoursesPage()->tiles().size(), 10);
        QCOMPARE(pagerRow(tab.relatedCoursesPage()->pager()), QStringLiteral("1 2 3 4 ... 500 @1"));
    }
    QVERIFY2(heldMs < 100, qPrintable(QStringLiteral("held the window %1 ms").arg(heldMs)));
}

void tst_HomeworkLists::hostilePictures_data()
{
    // "reader" picks the part of the client that shows the picture, "kind" the format of the few
    // bytes sent; the branches below build that part on its own.
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("kind");
    QTest::newRow("course cover, JPEG") << "cover" << "jpeg";
    QTest::newRow("course cover, PNG") << "cover" << "png";
    QTest::newRow("similar question's pictures, GIF") << "thumbnails" << "gif";
    QTest::newRow("similar question's pictures, PNG") << "thumbnails" << "png";
    QTest::newRow("detail picture, PNG") << "detail" << "png";
    QTest::newRow("detail picture, BMP") << "detail" << "bmp";
    QTest::newRow("answerer's avatar, JPEG") << "avatar" << "jpeg";
}

// A picture that declares more pixels than the client decodes, in a few bytes,
// is taken as one that does not decode: the default cover, no thumbnail, the
// teacher head. It is refused at once, without the memory decoding it would take.
void tst_HomeworkLists::hostilePictures()
{
    QFETCH(QString, reader);
    QFETCH(QString, kind);
    // The size is chosen for each format to lie beyond what the client accepts; the bytes declare
    // it without holding the pixels.
    const QByteArray picture = standin::pictureDeclaring(kind, standin::sizePastPictureBound(kind));
    m_fx->server.on("GET", "/hostile", [picture](const HttpRequest&) { return HttpResponse::text(picture, "image/png"); });
    const QString base = m_fx->server.baseUrl();
    QString address = base + "/hostile";
    const QImage head(":/mianwindow_tutor/teacher_head");

    // Started before anything is loaded, so that the peak covers reading, refusing and showing the
    // replacement.
    standin::PeakSinceReset memory;
    standin::LatencyProbe probe;
    probe.start();
    if (reader == "cover") {
        QString title = QStringLiteral("课程");
        QString url;
        // The tile shows the default cover in the end, recognised by the size of the resource.
        UIVideoCoursesItem tile(title, address, url);
        QTRY_VERIFY(hasPicture(tile.coverLabel()));
        QCOMPARE(tile.coverLabel()->pixmap(Qt::ReturnByValue).size(), QImage(":/mainwindo_homework_vlc/cover_video").size());
    } else if (reader == "thumbnails") {
        SimilarIssueItem item;
        item.id = 1;
        item.titles = QStringLiteral("题");
        item.ask_sphoto = item.answer_sphoto = address;
        IssueAnswersItem entry(item);
        // The entry has no signal of its own for a picture that fails, so the test listens to the
        // logic object behind it to learn that both replies are in.
        BusinessLogicManager* logic = entry.findChild<Bridge*>()->businessLogicManager();
        QSignalSpy asked(logic, &BusinessLogicManager::sigSimilarAskSphoto);
        QSignalSpy answered(logic, &BusinessLogicManager::sigSimilarAnswerSphoto);
        // The spies are attached after the entry has asked, which is early enough: the replies
        // come through the event loop, and that first runs in this wait.
        QTRY_VERIFY(asked.count() == 1 && answered.count() == 1);
        // Read off the GUI thread: what that finds has arrived once its threads are idle.
        QVERIFY(outsidepicture::threads()->waitForDone(20000));
        // Delivers what the picture threads have posted to the GUI thread; without it a picture
        // wrongly decoded could still be waiting in the queue.
        QCoreApplication::processEvents();
        QVERIFY(!hasPicture(entry.questionPicture()) && !hasPicture(entry.answerPicture()));
    } else {
        UISimilarIssueDetail page;
        IssueDetailData detail = detailWith(base, 1, QString());
        // The same address goes in as the question picture or as the avatar; the other pictures of
        // the detail stay good.
        if (reader == "detail")
            detail.ask_pic = address;
        else
            detail.answer_list[0].answer_head = address;
        page.setDetail(detail);
        QTRY_VERIFY(!page.picturesLoading());
        if (reader == "detail") {
            // The file saved is the teacher head, so its size is compared with that of the
            // resource.
            QCOMPARE(QImage(page.questionPicturePath()).size(), head.size());
        } else {
            const QImage avatar = page.frame()->findChild<QLabel*>("avatarLabel")->pixmap(Qt::ReturnByValue).toImage();
            // The avatar is clipped round, so its size says nothing and the middle pixel is
            // compared instead.
            QCOMPARE(avatar.pixelColor(20, 20),
                     UISimilarIssueDetail::roundPixmap(QPixmap::fromImage(head), 20).toImage().pixelColor(20, 20));
        }
    }
    const qint64 heldMs = probe.stop();
    // Covers the refusal too: checking the declared size may not hold the window any more than
    // decoding may.
    QVERIFY2(heldMs < 100, qPrintable(QStringLiteral("held the window %1 ms").arg(heldMs)));
    // The limit is 64 MB. A picture of 6000 x 4000 at 4 bytes a pixel takes 96,000,000 bytes, so
    // decoding even one of that size would go past it.
    QVERIFY2(memory.grownBy() < 64 * 1024 * 1024,
             qPrintable(QStringLiteral("peak memory grew by %1 bytes").arg(memory.grownBy())));
}

void tst_HomeworkLists::largePicturesLoadWithoutHoldingTheWindow_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("kind");
    // The size the picture declares in its header. Unlike in hostilePictures() it is one the
    // client accepts, so the picture itself has to appear and not a replacement.
    QTest::addColumn<QSize>("declared");
    // Within the bound, and seconds to decode: a JPEG of twice the bound's
    // sides (decoded at half size) and a progressive one at the bound.
    QTest::newRow("a page of ten covers") << "covers" << "jpeg" << QSize(12000, 8000);
    QTest::newRow("similar question's pictures") << "thumbnails" << "progressiveJpeg" << QSize(6000, 4000);
    QTest::newRow("detail pictures") << "detail" << "jpeg" << QSize(12000, 8000);
    QTest::newRow("question view") << "question" << "progressiveJpeg" << QSize(6000, 4000);
}

// Pictures that take seconds to decode arrive while the window keeps
// answering, and none of them stands in the way of the others' requests.
void tst_HomeworkLists::largePicturesLoadWithoutHoldingTheWindow()
{
    QFETCH(QString, reader);
    QFETCH(QString, kind);
    QFETCH(QSize, declared);
    const QByteArray picture = standin::pictureDeclaring(kind, declared);
    // Everything below "/large/" gets the same bytes, but each address is different, so each
    // picture is a request and a decoding of its own.
    m_fx->server.onPrefix("GET", "/large/", [picture](const HttpRequest&) { return HttpResponse::text(picture, "image/jpeg"); });
    const QString base = m_fx->server.baseUrl();
    // Needed to tell a decoded cover from the default one.
    const QImage fallback(":/mainwindo_homework_vlc/cover_video");

    standin::LatencyProbe probe;
    // Runs over the whole load, so a pause while any of the pictures is taken over by its label is
    // seen as well.
    probe.start();
    if (reader == "covers") {
        UIRelatedCoursesPage page;
        QStringList covers;
        for (int i = 1; i <= 10; ++i)
            covers << base + QStringLiteral("/large/cover_%1.jpg").arg(i);
        RelatedVideoList list = courses(base, covers);
        QString title = QStringLiteral("题");
        page.setCourseList(1, list, title);
        for (UIVideoCoursesItem* tile : page.tiles()) {
            // Up to a minute for each, since ten large pictures may queue for the decoding
            // threads; the limit is for slow machines and says nothing about the expected time.
            QTRY_VERIFY_WITH_TIMEOUT(hasPicture(tile->coverLabel()), 60000);
            QCOMPARE(tile->coverLabel()->pixmap(Qt::ReturnByValue).size(), QSize(227, 143));
            // hasPicture() is true for the default cover too, so the content has to differ from
            // it.
            QVERIFY(tile->coverLabel()->pixmap(Qt::ReturnByValue).toImage() != fallback);
        }
    } else if (reader == "thumbnails") {
        SimilarIssueItem item;
        item.id = 1;
        item.titles = QStringLiteral("题");
        item.ask_sphoto = base + "/large/ask.jpg";
        item.answer_sphoto = base + "/large/answer.jpg";
        IssueAnswersItem entry(item);
        // Both pictures belong to one entry and load next to each other; the order in which they
        // arrive is left open.
        QTRY_VERIFY_WITH_TIMEOUT(hasPicture(entry.questionPicture()) && hasPicture(entry.answerPicture()), 60000);
    } else if (reader == "detail") {
        UISimilarIssueDetail page;
        IssueDetailData detail = detailWith(base, 1, "/large/ask.jpg");
        // Two large pictures in one detail, the second waiting behind the first in the same queue.
        detail.answer_list[0].answer_pic = base + "/large/answer.jpg";
        page.setDetail(detail);
        QTRY_VERIFY_WITH_TIMEOUT(!page.picturesLoading(), 60000);
        // 12000 x 8000 is saved at half its sides. QImageReader takes the size from the header, so
        // the check does not decode the picture again.
        QCOMPARE(QImageReader(page.questionPicturePath()).size(), QSize(6000, 4000));
        // The saved file alone would not show that the labels got their pictures, so both are
        // looked at.
        QVERIFY(hasPicture(page.frame()->findChild<ShowPicture*>("questionPicture")));
        QVERIFY(hasPicture(page.frame()->findChild<ShowPicture*>("answerPicture")));
    } else {
        UIQuestionInfPage page;
        ViewQuestionInf question;
        question.ask_pic = base + "/large/question.jpg";
        page.setQuestion(question);
        QTRY_VERIFY_WITH_TIMEOUT(hasPicture(page.imageLabel()), 60000);
        // The label is fitted to the picture's shape: 230 wide, and 230 * 4000 / 6000 = 153 high.
        QCOMPARE(page.imageLabel()->size(), QSize(230, 153));
    }
    const qint64 heldMs = probe.stop();
    // The same 100 ms as for refused pictures: however long the decoding takes, it has to take
    // place away from the GUI thread.
    QVERIFY2(heldMs < 100, qPrintable(QStringLiteral("held the window %1 ms").arg(heldMs)));
}

// As with the flow test, the class is declared in this .cpp, so its moc output is included last.
QTEST_MAIN(tst_HomeworkLists)
#include "tst_homework_lists.moc"
