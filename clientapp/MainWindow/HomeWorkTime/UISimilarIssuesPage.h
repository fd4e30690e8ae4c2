#pragma once
// Page 7 of the homework tab: questions like the student's, with answers.
// For now a minimal page that lists the titles it is given; its pager,
// entries, pictures and answer videos come later, and so do the signals
// that those emit (declared here for the tab).

#include <QWidget>

#include "BusinessLogicLayer/Records.h"

class QLabel;

class UISimilarIssuesPage : public QWidget {
    Q_OBJECT
public:
    explicit UISimilarIssuesPage(QWidget* parent = nullptr);

    void loadingData(int page, IssAllData& data, const int& askId);
    // Requests again the list page shown last; nothing yet.
    void viewSimilarIssues();
    void resetPagerOnLoad();
    void clearViewed();
    void setPlayIcon(bool play);

signals:
    void sigViewSimilarIssues(int page, IssAllData _iss_all_data, int _ask_id);
    void sigToIssueDetailPage(IssueDetailData& detail);
    void sigVideoSimilarPage(QString& title, QString& url);

private:
    QLabel* m_text;
};
