#pragma once
// The homework-help tab: a title bar above a stack of nine pages, and the one
// place that switches between them. The pages only emit signals; the tab
// keeps the page number (1 to 9), decides the next page, what the title
// bar's home and back buttons show and what each page shows after "已选：".
// It also fetches the student's pending question when the main window
// refreshes it, and runs Cinaro for course and answer videos under an
// invisible modal cover dialog. The pages learn from it when the student has
// moved on, so that a late reply changes nothing on screen.
//
//   1 help type  2 grade  3 subject  4 details  5 wait  6 question view
//   7 similar questions  8 related courses  9 similar question detail

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "BusinessLogicLayer/Records.h"
#include "MainWindow/HomeWorkTime/HomeWorkTypes.h"
#include "MainWindow/HomeWorkTime/HomeWorkVisits.h"
#include "MainWindow/OperateAdsType.h"

class Bridge;
class QDialog;
class QStackedWidget;
class StartVlcExeProcess;
class UICounselingMethodPage;
class UIDetailsPage;
class UIGradeSelectPage;
class UIHomeWorkTitleBar;
class UIQuestionInfPage;
class UIRelatedCoursesPage;
class UISimilarIssueDetail;
class UISimilarIssuesPage;
class UISubjectSelectPage;
class UIWaitPage;

class UIHomeWorkTime : public QWidget {
    Q_OBJECT
public:
    explicit UIHomeWorkTime(QWidget* parent = nullptr);

    // tab 2: the homework tab is shown (the help cards' badges are asked for
    // too); 3: the full-time tutor tab is. Both ask for the pending question.
    void refresh(const int& tab);
    // One action of the docking wait panel, carried out by the wait page.
    void waitPageCommand(OperateAdsType operate);
    void closeListenStudio();
    // Ends a running Cinaro; its end closes the cover dialog.
    void closePlayerShow();
    void getUserLastQuestion();
    // What pages 2 to 4 show after "已选：".
    QString selectedText(int step) const;

    int state() const { return m_state; }
    bool returnToQuestion() const { return m_returnToQuestion; }
    UIHomeWorkTitleBar* titleBar() const { return m_titleBar; }
    QStackedWidget* stack() const { return m_stack; }
    UICounselingMethodPage* counselingPage() const { return m_counselingPage; }
    UIGradeSelectPage* gradePage() const { return m_gradePage; }
    UISubjectSelectPage* subjectPage() const { return m_subjectPage; }
    UIDetailsPage* detailsPage() const { return m_detailsPage; }
    UIWaitPage* waitPage() const { return m_waitPage; }
    UIQuestionInfPage* questionPage() const { return m_questionPage; }
    UISimilarIssuesPage* similarIssuesPage() const { return m_similarIssuesPage; }
    UIRelatedCoursesPage* relatedCoursesPage() const { return m_relatedCoursesPage; }
    UISimilarIssueDetail* issueDetailPage() const { return m_issueDetailPage; }
    // The invisible modal dialog while Cinaro runs; none otherwise.
    QDialog* coverDialog() const;

    // What the main window last asked of the tab.
    int refreshCount() const { return m_refreshCount; }
    int lastRefreshTab() const { return m_lastRefreshTab; }
    int lastCommand() const { return m_lastCommand; }

signals:
    void sigQuestionInf(bool waiting, SubmitQuestionInf _submit_question_inf);
    void sigEquipmentInspectionClicked();
    void sigContactInfoClicked();

public slots:
    void on_closeVlc_clicked();
    void on_videoCoursePage_clicked(QString& title, VideoUrlList& urlList);
    void on_videoSimilarPage_clicked(QString& title, QString& url);
    void on_gohomepage_clicked();
    void on_goback_clicked();
    void on_homework_selected(HomePageType type);
    void on_grade_selected(QString workingHours, QString notice, std::vector<SubjectList>& subjects,
                           GradeType grade);
    void on_subject_selected(SubjectType type);
    void on_submit_successed(SubmitQuestionInf _submit_question_inf);
    void on_view_question(ViewQuestionInf _view_qusetion_info);
    void on_view_similar_issues(int page, IssAllData _iss_all_data, int _ask_id);
    void on_view_related_courses(int page, RelatedVideoList _related_video_list, QString _title);
    void on_delete_question_successed();
    void on_reget_user_last_question();
    void on_view_issue_detail(IssueDetailData& detail);
    void on_get_user_last_question(bool _bsuccess, QString _content, SubmitQuestionInf _submit_question_inf,
                                   int _error_code = 0);

private:
    void connectPages();
    void showPage(int state);
    void setTitleButtons(bool homeShown, bool backShown);
    void showHelpTypes();
    void showWaitPage(const SubmitQuestionInf& question);
    void runPlayer(const std::function<void()>& start);

    int m_state = 1;
    bool m_returnToQuestion = false;
    // Moves on with every page shown and when the student leaves the tab.
    homework::Visits m_visits;
    QString m_coachType;
    QString m_stage;
    QString m_grade;
    QString m_subject;
    QString m_notice;

    UIHomeWorkTitleBar* m_titleBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    UICounselingMethodPage* m_counselingPage = nullptr;
    UIGradeSelectPage* m_gradePage = nullptr;
    UISubjectSelectPage* m_subjectPage = nullptr;
    UIDetailsPage* m_detailsPage = nullptr;
    UIWaitPage* m_waitPage = nullptr;
    UIQuestionInfPage* m_questionPage = nullptr;
    UISimilarIssuesPage* m_similarIssuesPage = nullptr;
    UIRelatedCoursesPage* m_relatedCoursesPage = nullptr;
    UISimilarIssueDetail* m_issueDetailPage = nullptr;
    StartVlcExeProcess* m_player = nullptr;
    Bridge* m_bridge = nullptr;
    QPointer<QDialog> m_coverDialog;
    // Set by the player's end, so a player that could not start opens no cover.
    bool m_playerEnded = false;

    int m_refreshCount = 0;
    int m_lastRefreshTab = 0;
    int m_lastCommand = -1;
};
