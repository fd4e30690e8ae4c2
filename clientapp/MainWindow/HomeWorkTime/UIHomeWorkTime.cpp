/*
 * Steers the homework tab through nine stacked pages, from the kind of help over grade, subject
 * and details to the wait page and what can be opened from there. Each page reports by signal; the
 * slots here store the choice or answer, fill the next page, switch to it with showPage() and set
 * the title buttons. m_state holds the page number, and several slots compare it to drop answers
 * for a page already left. m_returnToQuestion remembers whether page 9 was opened from the details
 * page, which decides where home and back lead. The service's answer about a pending question can
 * also move the tab, without a click.
 */
#include "MainWindow/HomeWorkTime/UIHomeWorkTime.h"

#include <QDialog>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/HomeWorkTime/HomeWorkLinks.h"
#include "MainWindow/HomeWorkTime/UICounselingMethodPage.h"
#include "MainWindow/HomeWorkTime/UIDetailsPage.h"
#include "MainWindow/HomeWorkTime/UIGradeSelectPage.h"
#include "MainWindow/HomeWorkTime/UIHomeWorkTitleBar.h"
#include "MainWindow/HomeWorkTime/UIQuestionInfPage.h"
#include "MainWindow/HomeWorkTime/UIRelatedCoursesPage.h"
#include "MainWindow/HomeWorkTime/UISimilarIssueDetail.h"
#include "MainWindow/HomeWorkTime/UISimilarIssuesPage.h"
#include "MainWindow/HomeWorkTime/UISubjectSelectPage.h"
#include "MainWindow/HomeWorkTime/UIWaitPage.h"
#include "Utils/Utils.h"
#include "launch/StartExternalProcess.h"
#include "launch/StartVlcExeProcess.h"
#include "log/Logger.h"

UIHomeWorkTime::UIHomeWorkTime(QWidget* parent)
    : QWidget(parent)
{
    // A plain QWidget paints the palette's window colour only with this switched on; otherwise the
    // white set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QStringLiteral("#FFFFFF")));
    setPalette(pal);

    m_titleBar = new UIHomeWorkTitleBar(this);
    m_counselingPage = new UICounselingMethodPage(this);
    m_gradePage = new UIGradeSelectPage(this);
    m_subjectPage = new UISubjectSelectPage(this);
    m_detailsPage = new UIDetailsPage(this);
    m_waitPage = new UIWaitPage(this);
    m_questionPage = new UIQuestionInfPage(this);
    m_similarIssuesPage = new UISimilarIssuesPage(this);
    m_relatedCoursesPage = new UIRelatedCoursesPage(this);
    m_issueDetailPage = new UISimilarIssueDetail(this);
    m_stack = new QStackedWidget(this);
    // The order here defines the page numbers used everywhere below: page n sits at index n - 1,
    // so the details page is 4, the wait page 5 and the issue detail 9. Inserting a page in the
    // middle shifts the numbers in showPage() calls and in the switch statements.
    for (QWidget* page : std::initializer_list<QWidget*>{
             m_counselingPage, m_gradePage, m_subjectPage, m_detailsPage, m_waitPage, m_questionPage,
             m_similarIssuesPage, m_relatedCoursesPage, m_issueDetailPage})
        m_stack->addWidget(page);
    m_stack->setCurrentIndex(0);
    setTitleButtons(false, false);
    m_waitPage->setVisits(m_visits);
    m_similarIssuesPage->setVisits(m_visits);
    m_relatedCoursesPage->setVisits(m_visits);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    column->addWidget(m_stack);

    m_player = new StartVlcExeProcess(this);
    // Tells the tab that the player has ended, which also closes the hidden dialog that
    // runPlayer() opens.
    connect(m_player, &StartVlcExeProcess::sigCloseVlc, this, &UIHomeWorkTime::on_closeVlc_clicked);
    connectPages();
    m_bridge = new Bridge(this);
    // The tab asks for the pending question through its own bridge, and that answer comes as
    // sigSubmitQuestion too, the signal the details page uses for a submission.
    connect(m_bridge->businessLogicManager(), &BusinessLogicManager::sigSubmitQuestion, this,
            &UIHomeWorkTime::on_get_user_last_question);
}

// Needs the pages and the title bar to exist already, so the constructor calls it after creating
// them.
void UIHomeWorkTime::connectPages()
{
    connect(m_relatedCoursesPage, &UIRelatedCoursesPage::sigVideoCoursePage, this,
            &UIHomeWorkTime::on_videoCoursePage_clicked);
    connect(m_similarIssuesPage, &UISimilarIssuesPage::sigVideoSimilarPage, this,
            &UIHomeWorkTime::on_videoSimilarPage_clicked);
    connect(m_issueDetailPage, &UISimilarIssueDetail::sigVideoSimilarPage, this,
            &UIHomeWorkTime::on_videoSimilarPage_clicked);
    connect(m_titleBar, &UIHomeWorkTitleBar::sigGoHomePage, this, &UIHomeWorkTime::on_gohomepage_clicked);
    connect(m_titleBar, &UIHomeWorkTitleBar::sigGoBack, this, &UIHomeWorkTime::on_goback_clicked);
    connect(m_counselingPage, &UICounselingMethodPage::sigCoachTypeSelected, this,
            &UIHomeWorkTime::on_homework_selected);
    connect(m_gradePage, &UIGradeSelectPage::sigGradeTypeSelected, this, &UIHomeWorkTime::on_grade_selected);
    connect(m_subjectPage, &UISubjectSelectPage::sigSubjectTypeSelected, this,
            &UIHomeWorkTime::on_subject_selected);
    connect(m_detailsPage, &UIDetailsPage::sigSubmitQuestionSuccessed, this, &UIHomeWorkTime::on_submit_successed);
    connect(m_detailsPage, &UIDetailsPage::sigDetailQuestionCommit, this, [this](IssueDetailData& detail) {
        // The answer asked for from the details page; the student may have left it meanwhile.
        if (m_state != 4)
            return;
        // Set before the call, because on_view_issue_detail() reads it to choose the tooltip of
        // the back button.
        m_returnToQuestion = true;
        on_view_issue_detail(detail);
    });
    connect(m_waitPage, &UIWaitPage::sigViewQuestion, this, &UIHomeWorkTime::on_view_question);
    connect(m_waitPage, &UIWaitPage::sigViewSimilarIssues, this, &UIHomeWorkTime::on_view_similar_issues);
    connect(m_similarIssuesPage, &UISimilarIssuesPage::sigViewSimilarIssues, this,
            &UIHomeWorkTime::on_view_similar_issues);
    connect(m_waitPage, &UIWaitPage::sigViewRelatedCourses, this, &UIHomeWorkTime::on_view_related_courses);
    connect(m_waitPage, &UIWaitPage::sigDeleteQuestion, this, &UIHomeWorkTime::on_delete_question_successed);
    connect(m_waitPage, &UIWaitPage::sigGetUserLastQuestion, this, &UIHomeWorkTime::on_reget_user_last_question);
    // Connected directly, without setting m_returnToQuestion, so back from a detail opened here
    // leads to the list.
    connect(m_similarIssuesPage, &UISimilarIssuesPage::sigToIssueDetailPage, this,
            &UIHomeWorkTime::on_view_issue_detail);
    // These two clicks are not handled in the tab; they are passed on as its own signals.
    connect(m_counselingPage, &UICounselingMethodPage::sigEquipmentInspectionClicked, this,
            [this] { emit sigEquipmentInspectionClicked(); });
    connect(m_counselingPage, &UICounselingMethodPage::sigContactInfoClicked, this,
            [this] { emit sigContactInfoClicked(); });
}

// ---- Calls of the main window ---------------------------------------------------

void UIHomeWorkTime::refresh(const int& tab)
{
    ++m_refreshCount;
    m_lastRefreshTab = tab;
    if (tab != 2)
        m_visits.moveOn(); // the student left the tab
    // Sent for any tab number. The answer then decides whether the wait page or the help types are
    // shown.
    getUserLastQuestion();
    if (tab == 2)
        m_counselingPage->showUserFirst();
}

// The reply arrives in on_get_user_last_question() and may change the page.
void UIHomeWorkTime::getUserLastQuestion()
{
    LOG_INFO(L"get_user_last_question : begin");
    NetMessage msg = Requests::getUserLastQuestion();
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UIHomeWorkTime::waitPageCommand(OperateAdsType operate)
{
    using Action = void (UIWaitPage::*)();
    // Indexed directly by the enum value, so the entries must follow the order of OperateAdsType
    // with OperateViewQuestion at 0.
    static const Action actions[] = {&UIWaitPage::viewQuestion,    &UIWaitPage::viewSimilarIssues,
                                     &UIWaitPage::viewRelatedCourses, &UIWaitPage::transformToText,
                                     &UIWaitPage::listenRoom,      &UIWaitPage::deleteQuestion};
    // Keeps values outside the table from being used as an index; m_lastCommand then stays as it
    // was.
    if (operate < OperateViewQuestion || operate > OperateDeleteQuestion)
        return;
    m_lastCommand = operate;
    (m_waitPage->*actions[operate])();
}

void UIHomeWorkTime::closeListenStudio()
{
    LOG_INFO(L"closeListenStudio() : begin");
    m_waitPage->closeListenStudio();
    LOG_INFO(L"closeListenStudio() : end");
}

void UIHomeWorkTime::closePlayerShow()
{
    m_similarIssuesPage->resetPagerOnLoad();
    // The player is looked up by process name, so this does not depend on m_player having started
    // it.
    if (Utils::isProcessRunning(QStringLiteral("Cinaro")))
        Utils::killProcess(QStringLiteral("Cinaro"));
    LOG_INFO(L"closePlayerShow() : end");
}

// ---- Pages and title bar -----------------------------------------------------------

QString UIHomeWorkTime::selectedText(int step) const
{
    // Each step shows the choices made before it: for step 4 this gives for example "视频辅导 初一 数学",
    // for step 3 the same without the subject. Other steps have no summary.
    switch (step) {
    case 2:
        return m_coachType;
    case 3:
        return m_coachType + QLatin1Char(' ') + m_grade;
    case 4:
        return m_coachType + QLatin1Char(' ') + m_grade + QLatin1Char(' ') + m_subject;
    default:
        return QString();
    }
}

// Every page change goes through here, so that m_state and the visible page agree. The state runs
// from 1 to 9, the stack index from 0 to 8.
void UIHomeWorkTime::showPage(int state)
{
    // The page shown again (a refreshed pending question) is no new visit:
    // what its own requests bring is still wanted.
    if (state != m_state)
        m_visits.moveOn();
    m_state = state;
    m_stack->setCurrentIndex(state - 1);
}

// The arguments say what is shown while the title bar expects what is hidden, hence the negation.
void UIHomeWorkTime::setTitleButtons(bool homeShown, bool backShown)
{
    m_titleBar->setHomeButtonHidden(!homeShown);
    m_titleBar->setBackButtonHidden(!backShown);
}

void UIHomeWorkTime::showHelpTypes()
{
    showPage(1);
    m_counselingPage->resetShadows();
    setTitleButtons(false, false);
}

// Also used when page 5 is already open and its question was refreshed; showPage() then counts no
// new visit. The wait page has neither home nor back.
void UIHomeWorkTime::showWaitPage(const SubmitQuestionInf& question)
{
    m_waitPage->setQuestion(question);
    showPage(5);
    setTitleButtons(false, false);
}

// ---- Forward steps -------------------------------------------------------------------

void UIHomeWorkTime::on_homework_selected(HomePageType type)
{
    // The tryout starts a separate program and leaves the tab on its current page, with the
    // earlier choices untouched.
    if (type == HomePageTryout) {
        StartExternalProcessEx::instance()->start(QStringLiteral("Pagora.exe"), homework::tryoutPage(),
                                                  currentUserName, currentUserPwdHash);
        return;
    }
    // Stored first, since selectedText() builds the summary from it. The grade page needs the type
    // before it is shown, because a click there sends it at once.
    m_coachType = m_counselingPage->coachTypeName();
    m_gradePage->setSummary(selectedText(2));
    m_gradePage->setCoachType(m_coachType);
    showPage(2);
    setTitleButtons(false, true);
}

void UIHomeWorkTime::on_grade_selected(QString, QString notice, std::vector<SubjectList>& subjects, GradeType)
{
    // A late answer for a grade page the student has left already.
    if (m_state != 2)
        return;
    // The notice comes with the subjects but is needed only on page 4, so it is kept until a
    // subject is chosen.
    m_notice = notice;
    // Read from the grade page, which remembers the click; selectedText(3) below already uses the
    // stored name.
    m_grade = m_gradePage->gradeName();
    m_stage = m_gradePage->stageName();
    m_subjectPage->setSummary(selectedText(3));
    m_subjectPage->setSelection(m_coachType, m_stage);
    m_subjectPage->setSubjectList(subjects);
    showPage(3);
    setTitleButtons(true, true);
}

void UIHomeWorkTime::on_subject_selected(SubjectType)
{
    if (m_state != 3)
        return;
    m_subject = m_subjectPage->subjectName();
    m_detailsPage->setSummary(selectedText(4));
    m_detailsPage->setSelection(m_coachType, m_stage, m_grade, m_subject);
    // Choosing a subject begins an empty question, even if the student only went back from page 4
    // and chose again.
    m_detailsPage->reset();
    m_detailsPage->setNotice(m_notice);
    showPage(4);
    setTitleButtons(true, true);
}

// Not tied to m_state: an accepted question leads to the wait page whichever page is open by then.
void UIHomeWorkTime::on_submit_successed(SubmitQuestionInf _submit_question_inf)
{
    showWaitPage(_submit_question_inf);
}

void UIHomeWorkTime::on_view_question(ViewQuestionInf _view_qusetion_info)
{
    m_questionPage->setQuestion(_view_qusetion_info);
    showPage(6);
    setTitleButtons(false, true);
}

// Runs for the first list from the wait page, for further ones the list page reports itself, and
// for the return from page 9. If page 7 is already showing, it is only refilled.
void UIHomeWorkTime::on_view_similar_issues(int page, IssAllData _iss_all_data, int _ask_id)
{
    m_similarIssuesPage->loadingData(page, _iss_all_data, _ask_id);
    showPage(7);
    setTitleButtons(false, true);
}

void UIHomeWorkTime::on_view_related_courses(int page, RelatedVideoList _related_video_list, QString _title)
{
    m_relatedCoursesPage->resetPagerOnLoad();
    m_relatedCoursesPage->setCourseList(page, _related_video_list, _title);
    showPage(8);
    setTitleButtons(false, true);
}

void UIHomeWorkTime::on_view_issue_detail(IssueDetailData& detail)
{
    LOG_INFO(L"UIHomeWorkTime::on_view_issue_detail");
    // The record belongs to the sender of the signal, so the page is given a local copy to work
    // on.
    IssueDetailData copy = detail;
    m_issueDetailPage->setDetail(copy);
    showPage(9);
    setTitleButtons(true, true);
    // In this case back returns to the unfinished question on page 4 and not to the list.
    if (m_returnToQuestion)
        m_titleBar->setBackToolTip(tr("返回提问页"));
}

// With the question gone, the tab returns to the help types and reports an empty record, meaning
// that nothing is pending.
void UIHomeWorkTime::on_delete_question_successed()
{
    m_similarIssuesPage->clearViewed();
    showHelpTypes();
    emit sigQuestionInf(false, SubmitQuestionInf());
}

void UIHomeWorkTime::on_reget_user_last_question()
{
    getUserLastQuestion();
}

void UIHomeWorkTime::on_get_user_last_question(bool _bsuccess, QString _content,
                                               SubmitQuestionInf _submit_question_inf, int)
{
    // There are three outcomes. A pending question opens the wait page; a negative answer with the
    // text "success" means there is none and leads home; any other failure changes nothing, so the
    // student stays on the current page.
    if (_bsuccess) {
        emit sigQuestionInf(true, _submit_question_inf);
        showWaitPage(_submit_question_inf);
    } else if (_content == QLatin1String("success")) {
        // The service has no pending question.
        emit sigQuestionInf(false, _submit_question_inf);
        on_gohomepage_clicked();
    }
}

// ---- Home and back ------------------------------------------------------------------

void UIHomeWorkTime::on_gohomepage_clicked()
{
    if (m_state == 9 && !m_returnToQuestion) {
        // The similar question was reached from the wait page.
        showPage(5);
        setTitleButtons(false, false);
        return;
    }
    // Cleared on the way home, so that a detail opened later from the list is not taken for one
    // opened from the details page.
    m_returnToQuestion = false;
    showHelpTypes();
}

// Back leads from 2 to 1, 3 to 2 and 4 to 3, and from 6, 7 and 8 to the wait page. Page 9 goes to
// the details page or to the list, depending on m_returnToQuestion. Title buttons are set anew
// each time, since they differ from page to page.
void UIHomeWorkTime::on_goback_clicked()
{
    switch (m_state) {
    case 2:
        showHelpTypes();
        break;
    case 3:
        showPage(2);
        setTitleButtons(false, true);
        break;
    case 4:
        showPage(3);
        setTitleButtons(true, true);
        break;
    case 6:
        showPage(5);
        setTitleButtons(false, false);
        break;
    case 7:
        showPage(5);
        // The pager is reset on leaving, so the position reached in the list is not carried into
        // the next opening.
        m_similarIssuesPage->resetPagerOnLoad();
        setTitleButtons(false, false);
        break;
    case 8:
        m_relatedCoursesPage->clearCourses();
        showPage(5);
        setTitleButtons(false, false);
        break;
    case 9:
        if (m_returnToQuestion) {
            // The details page is not reset on this way, so the title and text typed before are
            // still there.
            showPage(4);
            m_returnToQuestion = false;
            setTitleButtons(true, true);
        } else {
            // The list page 7 showed last comes back through its own reply.
            m_similarIssuesPage->viewSimilarIssues();
        }
        break;
    default:
        break; // 1 and 5 have no back button
    }
}

// ---- The video player ------------------------------------------------------------------

void UIHomeWorkTime::on_videoCoursePage_clicked(QString& title, VideoUrlList& urlList)
{
    // Capturing by reference works because runPlayer() calls the function before it returns and
    // does not keep it.
    runPlayer([&] { m_player->startWithOptions(title, urlList); });
}

void UIHomeWorkTime::on_videoSimilarPage_clicked(QString& title, QString& url)
{
    runPlayer([&] { m_player->start(title, url); });
}

// Starts the player and then holds the caller in a modal dialog until the player reports its end.
// A second start while a dialog is open adds no other dialog.
void UIHomeWorkTime::runPlayer(const std::function<void()>& start)
{
    // Cleared before the start, because a failed start can set it from within start() itself.
    // Clearing it afterwards would lose that report and leave the dialog waiting for an end that
    // has already passed.
    m_playerEnded = false;
    start();
    // A player that could not be started has reported its end already.
    if (m_playerEnded || m_coverDialog)
        return;
    auto* cover = new QDialog(this, Qt::Dialog | Qt::FramelessWindowHint);
    // Modal, so it blocks the client's windows, but never put on the screen:
    // a see-through window is black where no compositing manager runs.
    cover->setAttribute(Qt::WA_DontShowOnScreen);
    // Stored before exec(), which returns only once the dialog is closed; on_closeVlc_clicked()
    // finds it through this pointer.
    m_coverDialog = cover;
    cover->exec();
}

QDialog* UIHomeWorkTime::coverDialog() const
{
    return m_coverDialog;
}

// Runs at the end of playback and also when the player could not be started. In the second case
// there may be no dialog yet, and only the flag and the icon are set.
void UIHomeWorkTime::on_closeVlc_clicked()
{
    m_playerEnded = true;
    // Pages 7, 8 and 9 each have their own play icon, so only the page now showing gets it back.
    if (m_state == 7)
        m_similarIssuesPage->setPlayIcon(true);
    else if (m_state == 8)
        m_relatedCoursesPage->setPlayIcon(true);
    else if (m_state == 9)
        m_issueDetailPage->setPlayIcon(true);
    if (QDialog* cover = m_coverDialog) {
        // Emptied first, so the next runPlayer() finds no dialog open and can create its own.
        m_coverDialog.clear();
        cover->close();
        // Deletion is deferred because exec() of this same dialog is still on the call stack and
        // has to return first.
        cover->deleteLater();
    }
}
