#pragma once
// Page 7 of the homework tab: questions other students asked before that
// resemble the pending one, each with an answer as text, picture or video,
// and the pager below them. The first list page comes from the wait page
// through the tab; the pager asks for further pages itself, and each page
// arrives through the tab again (sigViewSimilarIssues). The pager always
// shows the page whose list is shown: it moves when that list arrives.
// Entries whose detail the student opened are drawn grey until the pending
// question is deleted.

#include <QList>
#include <QPointer>
#include <QWidget>

#include "BusinessLogicLayer/Records.h"
#include "MainWindow/HomeWorkTime/HomeWorkVisits.h"
#include "MainWindow/HomeWorkTime/UIVideoCoursesItem.h"

class CFlip;
class IssueAnswersItem;
class QVBoxLayout;

namespace homework {
class ListRequest;
}

class UISimilarIssuesPage : public QWidget {
    Q_OBJECT
public:
    explicit UISimilarIssuesPage(QWidget* parent = nullptr);

    void loadingData(int page, IssAllData& data, const int& askId);
    // Asks again for the list page shown last.
    void viewSimilarIssues();
    // The page was left: a list page asked for and still on its way is not shown.
    void resetPagerOnLoad();
    void clearViewed();
    void setPlayIcon(bool play);
    void setVisits(const homework::Visits& visits);

    int currentPage() const { return m_currentPage; }
    qint64 questionId() const { return m_askId; }
    QList<int> viewedIds() const { return m_viewed; }
    CFlip* pager() const { return m_pager; }
    QList<IssueAnswersItem*> entries() const;
    UIVideoCoursesItem* currentVideoTile() const { return m_currentTile; }

signals:
    void sigViewSimilarIssues(int page, IssAllData _iss_all_data, int _ask_id);
    void sigToIssueDetailPage(IssueDetailData& detail);
    void sigVideoSimilarPage(QString& title, QString& url);

public slots:
    void on_view_similar_issues(bool ok, QString code, QString message, IssAllData& data, int _error_code = 0);
    void on_VideoSimilarPage_clicked(UIVideoCoursesItem* curVideoItem, QString& title, QString& url);
    void on_request_timeout();

private:
    void onPageChosen(int page);
    void addEntry(const SimilarIssueItem& item);

    QList<int> m_viewed;
    int m_currentPage = 1;
    int m_pageCount = 1;
    qint64 m_askId = 0;
    homework::Visits m_visits;
    homework::ListRequest* m_list;
    CFlip* m_pager;
    QVBoxLayout* m_listSlot;
    QPointer<QWidget> m_container;
    QPointer<UIVideoCoursesItem> m_currentTile;
};
