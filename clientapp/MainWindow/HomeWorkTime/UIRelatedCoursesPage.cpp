#include "MainWindow/HomeWorkTime/UIRelatedCoursesPage.h"

#include <QLabel>
#include <QStringList>

#include "MainWindow/HomeWorkTime/HomeWorkPlaceholder.h"

UIRelatedCoursesPage::UIRelatedCoursesPage(QWidget* parent)
    : QWidget(parent)
    , m_text(homework::placeholderLayout(this, tr("相关课程")))
{
}

void UIRelatedCoursesPage::setCourseList(int, RelatedVideoList& list, QString&)
{
    QStringList titles;
    for (const RelatedVideoItem& item : list.data_list)
        titles << item.title;
    m_text->setText(titles.join(QLatin1Char('\n')));
}

void UIRelatedCoursesPage::clearCourses()
{
    m_text->clear();
}

void UIRelatedCoursesPage::resetPagerOnLoad() {}
void UIRelatedCoursesPage::setPlayIcon(bool) {}
