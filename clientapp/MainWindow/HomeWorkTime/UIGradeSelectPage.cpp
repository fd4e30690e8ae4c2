/*
 * Offers twelve grade buttons and turns a click into a request for the subjects of that grade. The
 * button id, 0 to 11, is the index into the captions, the object names and m_gradeNames alike. The
 * chosen grade is remembered at the click, and a good answer is passed on by signal together with
 * it, while a failure ends in a message box. setCoachType() has to come before the click, since
 * the request carries that text.
 */
#include "MainWindow/HomeWorkTime/UIGradeSelectPage.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/HomeWorkTime/HomeWorkWidgets.h"
#include "widgets/DialogMessage.h"
#include "log/Logger.h"

namespace {

// The order matters: entries 0 to 5 fill the upper row, 6 to 11 the lower one with three middle
// school grades before three high school grades.
const char* const kGrades[] = {"一年级", "二年级", "三年级", "四年级", "五年级", "六年级",
                               "初一",   "初二",   "初三",   "高一",   "高二",   "高三"};
// Matched to kGrades by position, so entry 6 names the button for 初一. A change to one table needs
// the same change in the other and in the loop bound of 12.
const char* const kButtonNames[] = {"firstGradeButton",       "secondGradeButton",      "thirdGradeButton",
                                    "forthGradeButton",       "fifthGradeButton",       "sixthGradeButton",
                                    "middleFirstGradeButton", "middleSecondGradeButton", "middleThirdGradeButton",
                                    "highFirstGradeButton",   "highSecondGradeButton",  "highThirdGradeButton"};

} // namespace

UIGradeSelectPage::UIGradeSelectPage(QWidget* parent)
    : QWidget(parent)
    , m_buttons(new QButtonGroup(this))
{
    QHBoxLayout* gradeRows[2] = {new QHBoxLayout, new QHBoxLayout};
    for (int id = 0; id < 12; ++id) {
        auto* button = new QPushButton(tr(kGrades[id]), this);
        button->setObjectName(QLatin1String(kButtonNames[id]));
        button->setFixedSize(100, 45);
        button->setCursor(Qt::PointingHandCursor);
        m_buttons->addButton(button, id);
        QHBoxLayout* row = gradeRows[id < 6 ? 0 : 1];
        // Ids 0 and 6 start a row and get no gap; each other button has 20 in front of it.
        if (id % 6)
            row->addSpacing(20);
        row->addWidget(button);
    }
    // Without this the style's own spacing would be added to the gaps of 20.
    for (QHBoxLayout* row : gradeRows)
        row->setSpacing(0);

    auto* middle = homework::label("middleLabel", tr("初中"), this);
    middle->setFixedWidth(50);
    auto* stageRow = new QHBoxLayout;
    stageRow->setSpacing(0);
    stageRow->addWidget(middle);
    // The label of 50 and this gap put 高中 at 372. Below it, three buttons of 100 with a gap of 20
    // after each end at 360, so the caption stands over the fourth button.
    stageRow->addSpacing(322);
    stageRow->addWidget(homework::label("highLabel", tr("高中"), this));

    auto* column = new QVBoxLayout;
    m_summary = homework::addStepHead(column, this, tr("第一步：选择年级"), tr("视频辅导"));
    column->addSpacing(50);
    column->addWidget(homework::label("primaryLabel", tr("小学"), this));
    column->addLayout(gradeRows[0]);
    column->addSpacing(100);
    column->addLayout(stageRow);
    column->addLayout(gradeRows[1]);
    column->addStretch();
    homework::centreColumn(this, column);

    m_bridge = new Bridge(this);
    BusinessLogicManager* logic = m_bridge->businessLogicManager();
    connect(logic, &BusinessLogicManager::sigGetSubjectList, this, &UIGradeSelectPage::on_get_subject_list);
    connect(logic, &BusinessLogicManager::sigTimeout, this, &UIGradeSelectPage::on_request_timeout);
    connect(m_buttons, &QButtonGroup::idClicked, this, &UIGradeSelectPage::on_btn_clicked);
    // Translated the same way as the button captions, so the name sent with the request is the one
    // the student clicked.
    for (const char* grade : kGrades)
        m_gradeNames << tr(grade);
}

void UIGradeSelectPage::setSummary(const QString& text)
{
    m_summary->setText(text);
}

void UIGradeSelectPage::setCoachType(const QString& text)
{
    m_coachType = text;
}

QString UIGradeSelectPage::stageName() const
{
    return Requests::stageOf(m_gradeName);
}

void UIGradeSelectPage::on_btn_clicked(int id)
{
    // The slot is public, so an id outside the table is ignored and the earlier choice stays.
    if (id < 0 || id >= m_gradeNames.size())
        return;
    // The choice is stored before the request goes out, because gradeName() and stageName() are
    // read when the answer arrives.
    m_gradeType = id;
    m_gradeName = m_gradeNames.at(id);
    getSubjectList(id + 1);
}

// Takes a code that starts at 1: button 6 gives code 7, which leads back to entry 6, 初一. A code
// out of range would yield an empty name.
void UIGradeSelectPage::getSubjectList(int gradeCode)
{
    LOG_INFO(L"get_ask_index : begin");
    NetMessage msg = Requests::getAskIndex(m_coachType, m_gradeNames.value(gradeCode - 1));
    m_bridge->businessLogicManager()->netRequest(msg);
}

// The subjects are handed on by reference, so a receiver must take what it needs during the
// signal.
void UIGradeSelectPage::on_get_subject_list(bool ok, QString text, QString workingHours, QString notice,
                                            std::vector<SubjectList>& subjects, int)
{
    if (ok)
        emit sigGradeTypeSelected(workingHours, notice, subjects, GradeType(m_gradeType));
    else
        DialogMessage::showMessage(text, DialogMessage::OkButton);
}

// There is no busy state to undo here, so the student can simply click a grade again.
void UIGradeSelectPage::on_request_timeout(QString)
{
    DialogMessage::showMessage(tr("请求超时，请稍后重试！"), DialogMessage::OkButton);
}
