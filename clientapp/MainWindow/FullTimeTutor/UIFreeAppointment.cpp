/*
 * Builds the trial-lesson form, checks it, sends the order and swaps in a confirmation page once
 * the order succeeds. Row 0 of each combo box is a heading, so a real choice has an index of at
 * least 1. The change slots copy the choices into strings from which the order is made; a new
 * grade also refills the subjects, and a new date the hours. The result comes back as a signal of
 * the bridge's manager, and on failure its text is shown and the form stays as filled in.
 */
#include "MainWindow/FullTimeTutor/UIFreeAppointment.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/FullTimeTutor/TutorClock.h"
#include "MainWindow/FullTimeTutor/TutorSettings.h"
#include "log/Logger.h"
#include "widgets/DialogMessage.h"

namespace {

constexpr int kLastHour = 22;
// Start of the list for days other than today and while no day is chosen.
constexpr int kFirstFullHour = 9;
constexpr int kSmallGrades = 6;       // 一年级 .. 六年级 learn three subjects

QLabel* makeLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QComboBox* makeBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setFixedSize(140, 35);
    return box;
}

QString hourText(int hour)
{
    // Padded to two digits, 9 giving "09:00", because orderFree() reads the hour back from the
    // first two characters.
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

} // namespace

// ---- The form ------------------------------------------------------------------------

UIFreeAppHomePage::UIFreeAppHomePage(QWidget* parent)
    : UICommon(parent)
{
    // Must be filled before initUi(), whose fillGradeList() reads it. The number beside each name
    // is what the order carries as the grade.
    m_gradeList = {{tr("选择年级"), 0}, {tr("一年级"), 1}, {tr("二年级"), 2}, {tr("三年级"), 3}, {tr("四年级"), 4},
                   {tr("五年级"), 5},   {tr("六年级"), 6}, {tr("初一"), 7},   {tr("初二"), 8},   {tr("初三"), 9},
                   {tr("高一"), 10},    {tr("高二"), 11},  {tr("高三"), 12}};
    initUi();
}

void UIFreeAppHomePage::initUi()
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    outer->addStretch();
    outer->addLayout(column);
    outer->addStretch();

    column->addSpacing(25);
    column->addWidget(makeLabel("titleLabel", tr("先上课，满意再付费！"), this), 0, Qt::AlignHCenter);
    column->addSpacing(15);
    column->addWidget(makeLabel("destriptionLabel", tr("一键预约，在线轻松上课"), this), 0, Qt::AlignHCenter);
    column->addSpacing(50);

    auto* steps = new QHBoxLayout;
    steps->setContentsMargins(0, 0, 0, 0);
    const QStringList stepTexts{tr("预约免费试听"), tr("专业课程顾问致电您排课"), tr("打开电脑，开启学习之旅")};
    for (int i = 0; i < stepTexts.size(); ++i) {
        if (i > 0)
            steps->addSpacing(50);
        steps->addWidget(makeLabel("numberLabel", QString::number(i + 1), this));
        steps->addSpacing(5);
        steps->addWidget(makeLabel("contentLabel", stepTexts.at(i), this), 0, Qt::AlignVCenter);
    }
    column->addLayout(steps);
    column->addSpacing(50);

    m_gradeBox = makeBox("gradeComboBox", this);
    m_subjectBox = makeBox("subjectComboBox", this);
    m_dateBox = makeBox("dateComboBox", this);
    m_timeBox = makeBox("timeComboBox", this);
    auto* courseLabel = makeLabel("appCourseLabel", tr("预约课程："), this);
    courseLabel->setFixedSize(140, 35);
    courseLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(15);
    grid->addWidget(courseLabel, 0, 0);
    grid->addWidget(m_gradeBox, 0, 1);
    grid->addWidget(m_subjectBox, 0, 2);
    grid->addWidget(m_dateBox, 1, 1);
    grid->addWidget(m_timeBox, 1, 2);
    auto* choices = new QHBoxLayout;
    choices->addStretch();
    choices->addLayout(grid);
    choices->addStretch();
    column->addLayout(choices);
    column->addSpacing(40);

    auto* button = new QPushButton(tr("免费预约"), this);
    button->setObjectName(QStringLiteral("freeAppointmentButton"));
    button->setFixedSize(140, 45);
    button->setCursor(Qt::PointingHandCursor);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch();
    connect(button, &QPushButton::clicked, this, &UIFreeAppHomePage::onFreeAppointmentClicked);

    // The result signal is connected here, before a click can send an order; the bridge is a child
    // and goes with the page.
    m_bridge = new Bridge(this);
    connect(m_bridge->businessLogicManager(), &BusinessLogicManager::sigOrderFree, this,
            &UIFreeAppHomePage::on_order_free);

    // Each fill connects its box's slot after adding the rows, so no slot runs in this first pass
    // and the choice strings stay empty.
    fillGradeList();
    fillSubjectList();
    fillDateList();
    fillTimeList();
}

void UIFreeAppHomePage::fillGradeList()
{
    m_gradeBox->clear();
    for (const auto& entry : m_gradeList)
        m_gradeBox->addItem(entry.first, entry.second);
    m_gradeBox->setCurrentIndex(0);
    // Dropping the earlier connection first keeps a refill from connecting the slot twice, which
    // would run it twice per change.
    disconnect(m_gradeBox, qOverload<int>(&QComboBox::currentIndexChanged), this, nullptr);
    connect(m_gradeBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &UIFreeAppHomePage::on_grade_current_index_changed);
}

// Goes back to the heading, so a subject picked for the previous grade does not carry over. On a
// refill the slot is still connected while the box is cleared and filled, so m_subject passes
// through "-1" and ends at "0".
void UIFreeAppHomePage::fillSubjects(const Entries& entries)
{
    m_subjectList = entries;
    m_subjectBox->clear();
    for (const auto& entry : entries)
        m_subjectBox->addItem(entry.first, entry.second);
    m_subjectBox->setCurrentIndex(0);
    disconnect(m_subjectBox, qOverload<int>(&QComboBox::currentIndexChanged), this, nullptr);
    connect(m_subjectBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &UIFreeAppHomePage::on_subject_current_index_changed);
}

void UIFreeAppHomePage::fillSubjectList()
{
    fillSubjects({{tr("选择科目"), 0}, {tr("语文"), 1}, {tr("数学"), 2}, {tr("英语"), 3}, {tr("政治"), 4},
                  {tr("物理"), 5},     {tr("化学"), 6}, {tr("历史"), 7}, {tr("地理"), 8}, {tr("生物"), 9}});
}

void UIFreeAppHomePage::fillDateList()
{
    // Kept so that a row is turned back into a date from the same day its text was made from, even
    // if midnight has passed since.
    m_firstDay = tutorclock::now().date();
    m_dateBox->clear();
    m_dateBox->addItem(tr("上课日期"));
    // Row 1 is the first day and row 7 six days later; on_date_current_index_changed() relies on
    // this order.
    for (int k = 0; k < 7; ++k) {
        QString text = m_firstDay.addDays(k).toString(QStringLiteral("MM-dd"));
        if (k == 0)
            text += tr("(今天)");
        m_dateBox->addItem(text);
    }
    m_dateBox->setCurrentIndex(0);
    disconnect(m_dateBox, qOverload<int>(&QComboBox::currentIndexChanged), this, nullptr);
    connect(m_dateBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &UIFreeAppHomePage::on_date_current_index_changed);
}

// A firstHour past 22 leaves just the heading, so no time can be chosen; today's list is in this
// state from 22:00 on.
void UIFreeAppHomePage::fillHours(int firstHour)
{
    m_timeBox->clear();
    m_timeBox->addItem(tr("上课时间"));
    for (int hour = firstHour; hour <= kLastHour; ++hour)
        m_timeBox->addItem(hourText(hour));
    m_timeBox->setCurrentIndex(0);
}

// Offers the full hours and attaches the slot; fillHours() on its own relies on the connection
// made here.
void UIFreeAppHomePage::fillTimeList()
{
    fillHours(kFirstFullHour);
    disconnect(m_timeBox, qOverload<int>(&QComboBox::currentIndexChanged), this, nullptr);
    connect(m_timeBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &UIFreeAppHomePage::on_time_current_index_changed);
}

void UIFreeAppHomePage::on_grade_current_index_changed(int _index)
{
    // Index 8 gives "8"; -1, which a cleared box reports, gives an empty string.
    m_grade = (_index >= 0 && _index < m_gradeList.size()) ? QString::number(m_gradeList.at(_index).second) : QString();
    if (_index >= 1 && _index <= kSmallGrades)
        fillSubjects({{tr("选择科目"), 0}, {tr("语文"), 1}, {tr("数学"), 2}, {tr("英语"), 3}});
    else
        fillSubjectList();
}

void UIFreeAppHomePage::on_subject_current_index_changed(int _index)
{
    const QSignalBlocker blocker(m_subjectBox);
    // The row itself is used as the subject number. This holds because both lists given to
    // fillSubjects() number their entries 0, 1, 2 and so on in order; a list numbered otherwise
    // would need the box's item data here.
    m_subject = QString::number(_index);
}

void UIFreeAppHomePage::on_date_current_index_changed(int _index)
{
    // With a first day of 30 May, row 3 is addDays(2), 1 June. The stored form has the year, which
    // the row's text lacks.
    m_date = _index >= 1 ? m_firstDay.addDays(_index - 1).toString(QStringLiteral("yyyy-MM-dd")) : QString();
    // Either branch refills the hours, so changing the day discards the chosen time. At 14:25
    // today's list starts at 15:00.
    if (_index == 1) {
        // Today offers only the hours still ahead, from the next whole hour on.
        fillHours(tutorclock::now().time().hour() + 1);
    } else {
        fillTimeList();
    }
}

void UIFreeAppHomePage::on_time_current_index_changed(int)
{
    const QSignalBlocker blocker(m_timeBox);
    // Refilling passes through here too and leaves the heading in m_time until an hour is picked;
    // the index check in onFreeAppointmentClicked() keeps that text out of an order.
    m_time = m_timeBox->currentText();
}

// Stops at the first box without a choice, so one message is shown per click. The test <= 0 also
// covers -1, the index of an empty box.
void UIFreeAppHomePage::onFreeAppointmentClicked()
{
    if (m_gradeBox->currentIndex() <= 0) {
        DialogMessage::showMessage(tr("请选择年级"), DialogMessage::OkButton);
        return;
    }
    if (m_subjectBox->currentIndex() <= 0) {
        DialogMessage::showMessage(tr("请选择科目"), DialogMessage::OkButton);
        return;
    }
    if (m_dateBox->currentIndex() <= 0) {
        DialogMessage::showMessage(tr("请选择上课日期"), DialogMessage::OkButton);
        return;
    }
    if (m_timeBox->currentIndex() <= 0) {
        DialogMessage::showMessage(tr("请选择上课时间"), DialogMessage::OkButton);
        return;
    }
    orderFree();
}

// Relies on the checks made before the call: m_date and m_time hold a real day and hour by then.
// "09:00" gives "09", which toInt() reads in base 10 as 9.
void UIFreeAppHomePage::orderFree()
{
    LOG_INFO(L"order_free : begin");
    const QDate day = QDate::fromString(m_date, QStringLiteral("yyyy-MM-dd"));
    const int hour = m_time.left(2).toInt();
    NetMessage msg = Requests::orderFree(m_grade, m_subject, day, hour);
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UIFreeAppHomePage::on_order_free(bool success, QString text, int)
{
    if (success)
        emit sigFreeAppointmentSuccessed();
    else
        DialogMessage::showMessage(text, DialogMessage::OkButton);
}

// ---- The finished page ---------------------------------------------------------------------

UIFreeAppFinishedPage::UIFreeAppFinishedPage(QWidget* parent)
    : UICommon(parent)
{
    auto* picture = makeLabel("ImgLabel", QString(), this);
    picture->setFixedSize(128, 128);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(QPixmap(QStringLiteral(":/mianwindow_tutor/ok")));
    auto* text = makeLabel("contentLabel", tr("您已预约成功，稍后专业课程顾问致电您排课"), this);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(150);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(40);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch();
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch();
    outer->addLayout(column);
    outer->addStretch();
}

// ---- The booking stack ------------------------------------------------------------------------

UIFreeAppointmentPage::UIFreeAppointmentPage(QWidget* parent)
    : QWidget(parent)
{
    // Set on the container, the sheet also applies to both pages inside, whose labels it can
    // select by object name.
    setStyleSheet(tutorsettings::styleSheet());
    initUi();
}

void UIFreeAppointmentPage::initUi()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_form = new UIFreeAppHomePage(m_stack);
    m_finished = new UIFreeAppFinishedPage(m_stack);
    m_stack->addWidget(m_form);
    m_stack->addWidget(m_finished);
    m_stack->setCurrentWidget(m_form);
    connect(m_form, &UIFreeAppHomePage::sigFreeAppointmentSuccessed, this, &UIFreeAppointmentPage::showFinished);
}

// One-way: after construction nothing in this class returns to the form.
void UIFreeAppointmentPage::showFinished()
{
    m_stack->setCurrentWidget(m_finished);
}

bool UIFreeAppointmentPage::isFinishedShown() const
{
    return m_stack->currentWidget() == m_finished;
}
