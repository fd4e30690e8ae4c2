#pragma once
// Page 8 of the homework tab: course videos related to the pending question's
// title, ten to a page in rows of five, with the pager below. The first page
// comes from the wait page through the tab; the pager asks for further pages
// itself and shows them here. A tile's video addresses go to the tab, which
// starts Cinaro. The pager always shows the page whose courses are shown.

#include <QPointer>
#include <QWidget>

#include "BusinessLogicLayer/Records.h"
#include "MainWindow/HomeWorkTime/HomeWorkVisits.h"
#include "MainWindow/HomeWorkTime/UIVideoCoursesItem.h"

class CFlip;
class QGridLayout;
class QHBoxLayout;

namespace homework {
class ListRequest;
}

class UIRelatedCoursesPage : public QWidget {
    Q_OBJECT
public:
    explicit UIRelatedCoursesPage(QWidget* parent = nullptr);

    // A fresh list is coming from the wait page: one still on its way from the pager is not shown.
    void resetPagerOnLoad();
    void setCourseList(int page, RelatedVideoList& list, QString& title);
    void clearCourses();
    void setPlayIcon(bool play);
    // Asks for the current page again.
    void viewRelatedCourses();
    void setVisits(const homework::Visits& visits);

    int currentPage() const { return m_currentPage; }
    QString title() const { return m_title; }
    CFlip* pager() const { return m_pager; }
    QList<UIVideoCoursesItem*> tiles() const;
    UIVideoCoursesItem* currentVideoTile() const { return m_currentTile; }

signals:
    void sigVideoCoursePage(QString& title, VideoUrlList& urlList);

public slots:
    void on_view_related_courses(bool ok, QString code, QString message, QString videoCnt,
                                 RelatedVideoList& vecVideoList, int _error_code = 0);
    void on_videoCourse_info(QString& title, VideoUrlList& urlList);
    void on_timeout_request();

private:
    void onPageChosen(int page);

    QPointer<UIVideoCoursesItem> m_currentTile;
    QPointer<QWidget> m_container;
    QGridLayout* m_grid = nullptr;
    QHBoxLayout* m_gridRow;
    int m_currentPage = 1;
    int m_pageCount = 1;
    QString m_title;
    homework::Visits m_visits;
    homework::ListRequest* m_list;
    CFlip* m_pager;
};
