#include "MainWindow/HomeWorkTime/UIWaitPage.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QPointer>
#include <QPushButton>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/HomeWorkTime/HomeWorkPlaceholder.h"
#include "widgets/DialogMessage.h"
#include "log/Logger.h"

UIWaitPage::UIWaitPage(QWidget* parent)
    : QWidget(parent)
    , m_text(homework::placeholderLayout(this, tr("您的问题已成功提交，正在为您安排老师...")))
    , m_deleteButton(new QPushButton(tr("删除提问"), this))
    , m_bridge(new Bridge(this))
{
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    m_deleteButton->setFixedSize(160, 45);
    m_deleteButton->setCursor(Qt::PointingHandCursor);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->count() - 1, m_deleteButton, 0, Qt::AlignHCenter);
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        QPointer<UIWaitPage> self(this);
        const int answer = DialogMessage::showMessage(tr("确定要删除该问题吗？"),
                                                      DialogMessage::OkButton | DialogMessage::CancelButton);
        if (self && answer == 1)
            deleteQuestion();
    });
    connect(m_bridge->businessLogicManager(), &BusinessLogicManager::sigDeleteQuestion, this,
            &UIWaitPage::on_delete_question);
}

void UIWaitPage::setQuestion(SubmitQuestionInf question)
{
    m_question = question;
    m_text->setText(question.title);
}

void UIWaitPage::viewQuestion() {}
void UIWaitPage::viewSimilarIssues() {}
void UIWaitPage::viewRelatedCourses() {}
void UIWaitPage::transformToText() {}
void UIWaitPage::listenRoom() {}
void UIWaitPage::closeListenStudio() {}
void UIWaitPage::resetTime() {}

void UIWaitPage::deleteQuestion()
{
    LOG_INFO(L"delete_ask : begin");
    NetMessage msg = Requests::deleteAsk(m_question.ask_id);
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UIWaitPage::on_delete_question(bool ok, QString code, QString message, int)
{
    QPointer<UIWaitPage> self(this);
    DialogMessage::showMessage(ok ? tr("问题删除成功！") : message, DialogMessage::OkButton);
    // Deleted now, or found gone already: either way there is no question left.
    if (self && (ok || code == QLatin1String("100004")))
        emit sigDeleteQuestion();
}
