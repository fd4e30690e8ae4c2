#include "MainWindow/HomeWorkTime/UIQuestionInfPage.h"

#include <QLabel>

#include "MainWindow/HomeWorkTime/HomeWorkPlaceholder.h"

UIQuestionInfPage::UIQuestionInfPage(QWidget* parent)
    : QWidget(parent)
    , m_text(homework::placeholderLayout(this, tr("查看问题")))
{
}

void UIQuestionInfPage::setQuestion(ViewQuestionInf question)
{
    m_text->setText(question.ask_title + QStringLiteral("\n\n") + question.ask_content);
}
