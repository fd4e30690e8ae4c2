/*
 * Lays out a logo and three checkable buttons in one exclusive group and turns clicks into
 * sigitemChanged. A click by the student and a call of clickItem take the same path through the
 * button's clicked signal into on_tool_type_changed, which asks the group for the checked id.
 * m_currentItem remembers which page inside the client is on screen, so the strip can return to it
 * after a click on the web site button.
 */
#include "MainWindow/UIToolControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

UIToolControl::UIToolControl(QWidget* parent)
    : QWidget(parent)
    , m_rowLayout(new QHBoxLayout)
    , m_logoLayout(new QHBoxLayout)
    , m_group(new QButtonGroup(this))
    , m_logo(new QLabel(this))
    , m_homepageButton(new QPushButton(QStringLiteral("官网首页"), this))
    , m_homeworkButton(new QPushButton(QStringLiteral("作业辅导"), this))
    , m_tutorButton(new QPushButton(QStringLiteral("专职家教"), this))
{
    initUi();
}

void UIToolControl::initUi()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::All, QPalette::Window, QColor("#c62f2f"));
    setPalette(palette);
    setFixedHeight(80);

    m_logo->setObjectName(QStringLiteral("logoLabel"));
    m_logo->setFixedSize(100, 45);
    m_logo->setStyleSheet(QStringLiteral("QLabel{font:15px 微软雅黑;}"));
    m_logoLayout->addWidget(m_logo);
    m_logoLayout->setContentsMargins(40, 17, 40, 17);

    m_homepageButton->setObjectName(QStringLiteral("homepageButton"));
    m_homeworkButton->setObjectName(QStringLiteral("homeworkButton"));
    m_tutorButton->setObjectName(QStringLiteral("tutorButton"));
    // Ids follow the order of the list below, so reordering it changes what the cases in
    // on_tool_type_changed stand for.
    int id = 1;
    for (QPushButton* button : {m_homepageButton, m_homeworkButton, m_tutorButton}) {
        button->setFixedSize(110, 80);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        m_group->addButton(button, id++);
        connect(button, &QPushButton::clicked, this, &UIToolControl::on_tool_type_changed);
    }
    m_group->setExclusive(true);
    // setChecked does not emit clicked, so no sigitemChanged goes out during construction; the
    // choice agrees with the initial m_currentItem of 1.
    m_homeworkButton->setChecked(true);

    m_rowLayout->addLayout(m_logoLayout);
    m_rowLayout->addWidget(m_homepageButton);
    m_rowLayout->addWidget(m_homeworkButton);
    m_rowLayout->addWidget(m_tutorButton);
    m_rowLayout->addStretch();
    m_rowLayout->setSpacing(0);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_rowLayout);
}

QPushButton* UIToolControl::button(int item) const
{
    // The group returns null for an unknown id and the cast passes null on, which clickItem relies
    // on.
    return qobject_cast<QPushButton*>(m_group->button(item));
}

void UIToolControl::clickItem(const int& item)
{
    if (QPushButton* target = button(item))
        target->click();
}

void UIToolControl::on_tool_type_changed(bool)
{
    // The clicked button is already the checked one when clicked arrives. Clicking the current tab
    // again leaves it checked and emits its item once more.
    switch (m_group->checkedId()) {
    case 1:
        emit sigitemChanged(1);
        // The web site opens outside the client: the strip keeps showing the page on screen.
        (m_currentItem == 2 ? m_tutorButton : m_homeworkButton)->setChecked(true);
        break;
    case 2:
        // Set before the signal, so a directly connected receiver that asks currentItem() gets the
        // new page.
        m_currentItem = 1;
        emit sigitemChanged(2);
        break;
    case 3:
        m_currentItem = 2;
        emit sigitemChanged(3);
        break;
    default:
        break;
    }
    update();
}
