#include "MainWindow/HomeWorkTime/UISimilarIssueDetail.h"

#include <QLabel>
#include <QStringList>

#include "MainWindow/HomeWorkTime/HomeWorkPlaceholder.h"

UISimilarIssueDetail::UISimilarIssueDetail(QWidget* parent)
    : QWidget(parent)
    , m_text(homework::placeholderLayout(this, tr("问题详情")))
{
}

void UISimilarIssueDetail::setDetail(IssueDetailData& detail)
{
    QStringList lines{detail.ask_title, detail.ask_content};
    for (const IssueAnswerData& answer : detail.answer_list)
        lines << answer.answer_name + QStringLiteral("：") + answer.answer_content;
    m_text->setText(lines.join(QStringLiteral("\n\n")));
}

QString UISimilarIssueDetail::shownText() const
{
    return m_text->text();
}

void UISimilarIssueDetail::setPlayIcon(bool) {}
