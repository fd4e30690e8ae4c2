#include "MainWindow/HomeWorkTime/UISimilarIssuesPage.h"

#include <QLabel>
#include <QStringList>

#include "MainWindow/HomeWorkTime/HomeWorkPlaceholder.h"

UISimilarIssuesPage::UISimilarIssuesPage(QWidget* parent)
    : QWidget(parent)
    , m_text(homework::placeholderLayout(this, tr("相似问题与答案")))
{
}

void UISimilarIssuesPage::loadingData(int, IssAllData& data, const int&)
{
    QStringList titles;
    for (const SimilarIssueItem& item : data.data)
        titles << item.titles;
    m_text->setText(titles.join(QLatin1Char('\n')));
}

void UISimilarIssuesPage::viewSimilarIssues() {}
void UISimilarIssuesPage::resetPagerOnLoad() {}
void UISimilarIssuesPage::clearViewed() {}
void UISimilarIssuesPage::setPlayIcon(bool) {}
