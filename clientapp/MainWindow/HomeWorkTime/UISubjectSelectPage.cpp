/*
 * Lays out the subject tiles and lets a chosen subject pass only after the service has answered. A
 * tile's button emits its SubjectType; the page stores type and name and sends the name with the
 * coach type and stage from setSelection, so that call must come before a click. The reply arrives
 * in on_verify_submit, which shows a box, emits sigSubjectTypeSelected, or does both. The type
 * emitted is the stored one, since the reply names no subject.
 */
#include "MainWindow/HomeWorkTime/UISubjectSelectPage.h"

#include "widgets/ScaledPixmap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/HomeWorkTime/HomeWorkWidgets.h"
#include "widgets/DialogMessage.h"
#include "log/Logger.h"

namespace {

// The position is the SubjectType value: the constructor uses one index for both, so reordering
// these without the enum would make a tile ask for the wrong subject. The first three are the ones
// setSubjectList leaves visible.
const char* const kSubjects[] = {"语文", "数学", "英语", "政治", "历史", "地理", "化学", "物理", "生物"};

} // namespace

// ---- UISubjectItem ------------------------------------------------------------

UISubjectItem::UISubjectItem(SubjectType type, const QString& name, QWidget* parent)
    : UICommon(parent)
    , m_type(type)
    , m_name(name)
    , m_normalBackground(tr(":/mainwindow_homework/course_normal_bk"))
    , m_hoverBackground(tr(":/mainwindow_homework/course_hover_bk"))
    , m_button(new QPushButton(tr("提问"), this))
{
    setFixedSize(150, 150);
    homework::label("subjectLabel", name, this)->setGeometry(50, 30, 100, 35);
    m_button->setObjectName(QStringLiteral("questionButton"));
    m_button->setGeometry(25, 100, 100, 35);
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QPushButton::clicked, this, [this] { emit sigQuestion(m_type); });
}

void UISubjectItem::enterEvent(QEvent*)
{
    m_hovered = true;
    update();
}

void UISubjectItem::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void UISubjectItem::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawScaled(painter, rect(), QPixmap(m_hovered ? m_hoverBackground : m_normalBackground));
    // A widget may have only one active painter, so this one is closed before the base handler
    // runs.
    painter.end();
    QWidget::paintEvent(event);
}

// ---- UISubjectSelectPage --------------------------------------------------------

UISubjectSelectPage::UISubjectSelectPage(QWidget* parent)
    : QWidget(parent)
{
    for (const char* subject : kSubjects)
        m_names << tr(subject);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    m_summary = homework::addStepHead(column, this, tr("第二步：选择科目"), tr("视频辅导 初一"));
    column->addSpacing(15);
    // Row 1 takes indices 3 to 5, 政治, 历史 and 地理, so the tiles from index 3 on are exactly the two
    // lower rows.
    for (int row = 0; row < 3; ++row) {
        auto* tiles = new QHBoxLayout;
        tiles->setSpacing(110);
        for (int i = row * 3; i < row * 3 + 3; ++i) {
            auto* tile = new UISubjectItem(SubjectType(i), m_names.at(i), this);
            connect(tile, &UISubjectItem::sigQuestion, this, &UISubjectSelectPage::on_question_clicked);
            tiles->addWidget(tile);
            m_tiles << tile;
        }
        if (row)
            column->addSpacing(10);
        column->addLayout(tiles);
    }
    column->addStretch();
    homework::centreColumn(this, column);

    m_bridge = new Bridge(this);
    connect(m_bridge->businessLogicManager(), &BusinessLogicManager::sigVerifySubmit, this,
            &UISubjectSelectPage::on_verify_submit);
}

void UISubjectSelectPage::setSummary(const QString& text)
{
    m_summary->setText(text);
}

void UISubjectSelectPage::setSelection(const QString& coachType, const QString& stage)
{
    m_coachType = coachType;
    m_stage = stage;
}

void UISubjectSelectPage::setSubjectList(std::vector<SubjectList>& subjects)
{
    // Only the number of entries counts, not which subjects they are. Any number but 3 shows all
    // nine tiles again, which undoes an earlier primary-school choice.
    const bool primary = subjects.size() == 3;
    for (int i = 3; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setHidden(primary);
}

void UISubjectSelectPage::on_question_clicked(SubjectType type)
{
    // The tiles pass 0 to 8, but the slot is public, and m_names.at needs an index in range.
    if (type < 0 || type >= m_names.size())
        return;
    m_subjectType = type;
    m_subjectName = m_names.at(type);
    verifySubmit();
}

void UISubjectSelectPage::verifySubmit()
{
    LOG_INFO(L"get_submit_verify : begin");
    NetMessage msg = Requests::getSubmitVerify(m_coachType, m_stage, m_subjectName);
    m_bridge->businessLogicManager()->netRequest(msg);
}

QString UISubjectSelectPage::boxText(QString message)
{
    // In "你好，请稍候，谢谢" the first comma is at 2, so the break goes in at 3 and the second comma is
    // left alone. Text without one comes back unchanged.
    const int comma = message.indexOf(QStringLiteral("，"));
    if (comma >= 0)
        message.insert(comma + 1, QStringLiteral("<br>"));
    return message;
}

void UISubjectSelectPage::on_verify_submit(bool ok, QString message, QString code, int)
{
    const QString text = boxText(message);
    // These codes matter only together with ok: the box comes first, then the next step. 100007
    // gets its large box only when ok is false.
    const bool askFirst = code == QLatin1String("100006") || code == QLatin1String("100008");
    if (ok && askFirst) {
        // However the box is closed, the student goes on.
        QPointer<UISubjectSelectPage> self(this);
        DialogMessage::showLargeMessage(text, DialogMessage::OkButton, tr("确定"), tr("取消"));
        // If the page is destroyed while the box is open, self is null and no member is touched.
        if (self)
            emit sigSubjectTypeSelected(m_subjectType);
    } else if (ok) {
        emit sigSubjectTypeSelected(m_subjectType);
    } else if (code == QLatin1String("100007")) {
        DialogMessage::showLargeMessage(text, DialogMessage::OkButton, tr("确定"), tr("取消"));
    } else {
        DialogMessage::showMessage(text, DialogMessage::OkButton);
    }
}
