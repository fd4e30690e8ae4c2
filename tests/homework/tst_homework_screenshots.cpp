// The homework tab's nine pages and the symbol palette as the client draws
// them against the demo service, with the application style sheet, as PNGs
// for a person to look at: <build>/screenshots/homework_*.png.
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QtTest>

#include "HomeworkFixture.h"
#include "MainWindow/HomeWorkTime/UIDetailsInput.h"
#include "MainWindow/HomeWorkTime/CFlip.h"
#include "MainWindow/HomeWorkTime/IssueAnswersItem.h"
#include "MainWindow/HomeWorkTime/UIDetailsPage.h"
#include "MainWindow/HomeWorkTime/UIQuestionInfPage.h"
#include "MainWindow/HomeWorkTime/UIRelatedCoursesPage.h"
#include "MainWindow/HomeWorkTime/UISimilarIssueDetail.h"
#include "MainWindow/HomeWorkTime/UISimilarIssuesPage.h"
#include "MainWindow/HomeWorkTime/SymbolPalette.h"
#include "MainWindow/HomeWorkTime/UIVideoCoursesItem.h"
#include "MainWindow/HomeWorkTime/UIWaitPage.h"
#include "Screenshots.h"
#include "Utils/Utils.h"
#include "widgets/WidgetStyle.h"

using namespace homeworktest;

namespace {
// The whole content of a scrolling page, not only what its window shows.
QWidget* scrolled(QWidget* page)
{
    auto* area = page->findChild<QScrollArea*>();
    // A page without a scroll area is returned as it is, so a caller may pass any page and gets a
    // widget to draw.
    return area ? area->widget() : page;
}
} // namespace

// pages() takes a new question from the choice of help up to the details form; waitingPages()
// starts from a pending question and moves through states 5 to 9. Each builds its own tab, but
// both use the one fixture made in initTestCase(), so they talk to the same demo service.
class tst_HomeworkScreenshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pages();
    void waitingPages();

private:
    std::unique_ptr<Fixture> m_fx;
};

void tst_HomeworkScreenshots::initTestCase()
{
    widgets::installFontSubstitutions();
    // Set on the application before a tab exists, so each tab is styled from the start. The common
    // rules come second: where two rules are equally specific, Qt takes the later one.
    qApp->setStyleSheet(Utils::loadStyleSheets(QStringLiteral(":/qss/Resources/Skins/stylesheet.ini"))
                        + widgets::commonStyleSheet());
    m_fx = std::make_unique<Fixture>();
}

void tst_HomeworkScreenshots::pages()
{
    // The size the tab has inside the client's main window; no hover anywhere.
    QCursor::setPos(0, 0);
    UIHomeWorkTime tab;
    tab.resize(1424, 654);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));

    tab.counselingPage()->showUserFirst();
    // The card turns free some time after the page shows; the shot waits for it.
    QTRY_VERIFY(tab.counselingPage()->card(HomePageText)->isFree());
    QVERIFY(screenshots::saveShot(&tab, "homework_help_type"));

    chooseHelp(tab, HomePageVideo);
    QCOMPARE(tab.state(), 2);
    QVERIFY(screenshots::saveShot(&tab, "homework_grade"));

    QVERIFY(chooseGrade(tab, MiddleThirdGrade));
    QVERIFY(screenshots::saveShot(&tab, "homework_subject"));

    QVERIFY(chooseSubject(tab, SubjectMath));
    UIDetailsPage* details = tab.detailsPage();
    const QString photo = QDir(m_fx->env->dir()).filePath("triangle.jpg");
    QVERIFY(writePhoto(photo, 40 * 1024));
    // The chooser stands in for the file dialog, which would otherwise wait for a person. It holds
    // the local path by reference, so it is taken out again right after addImage() has used it.
    UIDetailsInput::setFileChooser([&](QWidget*) { return photo; });
    details->input()->addImage();
    UIDetailsInput::setFileChooser({});
    // The picture is still being prepared when addImage() returns. The shot needs it finished, and
    // noImage() then tells whether it was accepted.
    QTRY_VERIFY(!details->input()->isPreparingImage());
    QVERIFY(!details->input()->noImage());
    details->titleEdit()->setText(QStringLiteral("三角形的内角和是多少度"));
    details->input()->editor()->setPlainText(QStringLiteral("如图，∠A = 50°，∠B = 60°，求∠C。"));
    QVERIFY(screenshots::saveShot(&tab, "homework_details"));

    // The palette opens on the press alone; no release is sent.
    QTest::mousePress(details->input()->addSymbolLabel(), Qt::LeftButton);
    QVERIFY(details->symbols() && details->symbols()->isVisible());
    QVERIFY(screenshots::saveShot(&tab, "homework_symbols"));
    QVERIFY(screenshots::saveShot(details->symbols(), "homework_symbol_palette"));
}

// Pages 5 to 9, reached as the student reaches them, once their pictures are in.
void tst_HomeworkScreenshots::waitingPages()
{
    QCursor::setPos(0, 0);
    UIHomeWorkTime tab;
    tab.resize(1424, 654);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    tab.refresh(2);
    QTRY_COMPARE(tab.state(), 5);
    // The label keeps its starting text until the first tick, so waiting for a change puts a
    // running time in the shot.
    QTRY_VERIFY(tab.waitPage()->countDownLabel()->text() != QStringLiteral("用时：00：00"));
    QVERIFY(screenshots::saveShot(&tab, "homework_wait"));

    tab.waitPage()->button("viewIssuesButton")->click();
    QTRY_COMPARE(tab.state(), 6);
    // The path stays empty until the picture has been downloaded and shown.
    QTRY_VERIFY(!tab.questionPage()->picturePath().isEmpty());
    QVERIFY(screenshots::saveShot(&tab, "homework_question"));
    tab.on_goback_clicked();

    tab.waitPage()->button("viewAnswersButton")->click();
    QTRY_COMPARE(tab.state(), 7);
    const QList<IssueAnswersItem*> entries = tab.similarIssuesPage()->entries();
    // std::all_of is true for an empty list, so without this check the wait below would pass with
    // nothing on the page.
    QVERIFY(!entries.isEmpty());
    // An entry is ready when each of its two pictures is either hidden or loaded, and its video
    // tile, if it has one, shows its cover.
    QTRY_VERIFY(std::all_of(entries.begin(), entries.end(), [](IssueAnswersItem* e) {
        return (e->answerPicture()->isHidden() || hasPicture(e->answerPicture()))
            && (e->questionPicture()->isHidden() || hasPicture(e->questionPicture()))
            && (!e->videoTile() || hasPicture(e->videoTile()->coverLabel()));
    }));
    QVERIFY(screenshots::saveShot(&tab, "homework_similar"));
    QVERIFY(screenshots::saveShot(scrolled(tab.similarIssuesPage()), "homework_similar_whole"));
    QVERIFY(screenshots::saveShot(tab.similarIssuesPage()->pager(), "homework_pager"));

    QTest::mouseClick(entries.first(), Qt::LeftButton);
    QTRY_COMPARE(tab.state(), 9);
    // State 9 is reached before the pictures are in.
    QTRY_VERIFY(!tab.issueDetailPage()->picturesLoading());
    QVERIFY(screenshots::saveShot(&tab, "homework_issue_detail"));
    QVERIFY(screenshots::saveShot(scrolled(tab.issueDetailPage()), "homework_issue_detail_whole"));
    // With a question pending, home leads from state 9 straight to the wait page, without passing
    // the list in state 7.
    tab.on_gohomepage_clicked();
    QCOMPARE(tab.state(), 5);

    tab.waitPage()->button("viewCoursesButton")->click();
    QTRY_COMPARE(tab.state(), 8);
    const QList<UIVideoCoursesItem*> tiles = tab.relatedCoursesPage()->tiles();
    // The count also guards the wait below, which an empty list would pass at once.
    QCOMPARE(tiles.size(), 10);
    QTRY_VERIFY(std::all_of(tiles.begin(), tiles.end(), [](UIVideoCoursesItem* t) { return hasPicture(t->coverLabel()); }));
    QVERIFY(screenshots::saveShot(&tab, "homework_courses"));
}

QTEST_MAIN(tst_HomeworkScreenshots)
#include "tst_homework_screenshots.moc"
