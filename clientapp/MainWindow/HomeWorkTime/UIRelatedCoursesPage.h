#pragma once
// Page 8 of the homework tab: video courses related to the question. For now
// a minimal page that lists the course titles it is given; the tiles that
// start a video (and so emit sigVideoCoursePage) come later.

#include <QWidget>

#include "BusinessLogicLayer/Records.h"

class QLabel;

class UIRelatedCoursesPage : public QWidget {
    Q_OBJECT
public:
    explicit UIRelatedCoursesPage(QWidget* parent = nullptr);

    void resetPagerOnLoad();
    void setCourseList(int page, RelatedVideoList& list, QString& title);
    void clearCourses();
    void setPlayIcon(bool play);

signals:
    void sigVideoCoursePage(QString& title, VideoUrlList& urlList);

private:
    QLabel* m_text;
};
