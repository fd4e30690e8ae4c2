/*
 * Shows how long a submitted question has been waiting, as a full panel with action buttons or as
 * a narrow strip. setQuestion rebuilds the panel for one question and starts its one-second timer;
 * the strip gets the same start time through setStartTime and counts on its own. Both read the
 * clock once at the start and then add one per tick. Button clicks leave as sigAdsOperate, and the
 * two slides move the panel by its own width, leaving hiding and placing to the owner.
 */
#include "MainWindow/UIAdsorption.h"

#include "widgets/DialogMessage.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimerEvent>

namespace {
// Holds the replacement clock. It is empty by default, and now() then reads the system time. The
// function-local static exists from the first call, whatever the order of start-up.
std::function<qint64()>& panelClock()
{
    static std::function<qint64()> now;
    return now;
}

// Pads to at least two digits and never cuts: 7 gives "07", 194 gives "194".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Minutes are not capped: a question may wait longer than 99 minutes.
QString clockText(int elapsed)
{
    // 11662 seconds give 194 whole minutes and 22 seconds, shown as "194：22".
    return twoDigits(elapsed / 60) + QStringLiteral("：") + twoDigits(elapsed % 60);
}

void paintPanel(QWidget* widget)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::transparent);
    painter.setBrush(QColor("#FFFFFF"));
    // One pixel less at the right and bottom keeps the antialiased edge inside the widget.
    painter.drawRoundedRect(widget->rect().adjusted(0, 0, -1, -1), 3, 3);
}

// A start time ahead of this computer's clock counts as zero: a start of 1000 read at 990 gives 0,
// not -10.
int elapsedSince(qint64 start)
{
    const qint64 elapsed = UIAdsorption::now() - start;
    return elapsed < 0 ? 0 : int(elapsed);
}
} // namespace

#ifdef KOBALU_TEST_HOOKS
void UIAdsorption::setClock(std::function<qint64()> now)
{
    panelClock() = std::move(now);
}
#endif

qint64 UIAdsorption::now()
{
    return panelClock() ? panelClock()() : QDateTime::currentSecsSinceEpoch();
}

UIAdsorption::UIAdsorption(QWidget* parent)
    : QWidget(parent)
    , m_rowLayout(new QHBoxLayout(this))
    , m_column(new QVBoxLayout)
    , m_peakRow(new QHBoxLayout)
    , m_grid(new QGridLayout)
    , m_promptLabel(new QLabel(QStringLiteral("您的问题已成功提交，正在为您安排老师..."), this))
    , m_elapsedLabel(new QLabel(QStringLiteral("用时：00：00"), this))
    , m_estimateLabel(new QLabel(QStringLiteral("预计时间：00：00"), this))
    , m_switchButton(new QPushButton(this))
    , m_animation(new QPropertyAnimation(this, "pos", this))
{
    initUi();
}

void UIAdsorption::initUi()
{
    setFixedSize(480, 180);
    m_promptLabel->setObjectName(QStringLiteral("promptFLabel"));
    m_elapsedLabel->setObjectName(QStringLiteral("countDownLabel"));
    m_estimateLabel->setObjectName(QStringLiteral("estimateTimeLabel"));
    m_switchButton->setObjectName(QStringLiteral("switchButton"));
    m_switchButton->setFixedSize(19, 22);
    m_switchButton->setCursor(Qt::PointingHandCursor);

    m_grid->setHorizontalSpacing(20);
    m_grid->setVerticalSpacing(15);
    m_peakRow->setContentsMargins(0, 0, 0, 0);
    auto* timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->addWidget(m_elapsedLabel);
    timeRow->addStretch();
    timeRow->addWidget(m_estimateLabel);

    m_column->addWidget(m_promptLabel);
    m_column->addSpacing(5);
    m_column->addLayout(m_peakRow);
    m_column->addSpacing(5);
    m_column->addLayout(timeRow);
    m_column->addSpacing(10);
    m_column->addLayout(m_grid);
    m_column->addStretch();
    m_column->setContentsMargins(10, 0, 50, 10);

    m_rowLayout->addWidget(m_switchButton);
    m_rowLayout->addLayout(m_column);
    m_rowLayout->addStretch();
    // The switch button only emits the signal; the owner answers it by calling slideOut.
    connect(m_switchButton, &QPushButton::clicked, this, &UIAdsorption::sigSwitchToMiniWnd);
}

QPushButton* UIAdsorption::addButton(const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setFixedSize(130, 30);
    button->setCursor(Qt::PointingHandCursor);
    // The count before appending is the new button's index. Indexes 0 to 2 fill the first row and
    // 3 to 5 the second, so the fifth button (index 4) lands in row 1, column 1. setQuestion adds
    // at most six buttons, which just fills the two rows.
    const int n = m_buttons.size();
    m_grid->addWidget(button, n < 3 ? 0 : 1, n < 3 ? n : n - 3, Qt::AlignRight);
    m_buttons.append(button);
    return button;
}

void UIAdsorption::setQuestion(SubmitQuestionInf question)
{
    // The buttons may be the sender of the click that led here: deleteLater.
    for (QPushButton* button : m_buttons) {
        m_grid->removeWidget(button);
        // Deletion waits for the event loop, so the old button is hidden now; otherwise it would
        // still show among the new ones.
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    if (m_peakLabel) {
        m_peakRow->removeWidget(m_peakLabel);
        m_peakLabel->hide();
        m_peakLabel->deleteLater();
        // The pointer is cleared at once, because peakLabel() hands it out and the label is only
        // created again for a peak period.
        m_peakLabel = nullptr;
    }

    m_similar = m_courses = m_peak = m_listen = false;
    m_elapsed = 0;
    m_elapsedLabel->setText(QStringLiteral("用时：00：00"));
    m_estimateLabel->setText(QStringLiteral("预计时间：00：00"));

    m_estimateMinutes = question.estimation_time;
    // The service sends its flags as text; only the exact word "true" counts, and anything else,
    // an empty text included, leaves the button out.
    m_similar = question.similar == QLatin1String("true");
    m_courses = question.similar_course == QLatin1String("true");
    m_peak = question.peak_period == QLatin1String("true");
    m_listen = question.live_room == QLatin1String("true");

    // The order of these calls decides the grid cells: viewing comes first and deleting last, with
    // the optional buttons between them closing up without gaps.
    connect(addButton(QStringLiteral("viewIssuesButton"), QStringLiteral("查看问题")), &QPushButton::clicked, this,
            [this] { emit sigAdsOperate(OperateViewQuestion); });
    if (m_similar)
        connect(addButton(QStringLiteral("viewAnswersButton"), QStringLiteral("查看相似问题与答案")),
                &QPushButton::clicked, this, [this] { emit sigAdsOperate(OperateViewSimilar); });
    if (m_courses)
        connect(addButton(QStringLiteral("viewCoursesButton"), QStringLiteral("查看相关课程")), &QPushButton::clicked,
                this, [this] { emit sigAdsOperate(OperateViewCourses); });
    if (m_peak) {
        connect(addButton(QStringLiteral("transformButton"), QStringLiteral("一键转成文字提问")),
                &QPushButton::clicked, this, [this] {
                    // Result 1 is the OK button. Any other result leaves the question as it is and
                    // emits nothing.
                    if (DialogMessage::showMessage(QStringLiteral("确定要转成文字问题吗？"),
                                                   DialogMessage::OkButton | DialogMessage::CancelButton) == 1)
                        emit sigAdsOperate(OperateTransformText);
                });
        m_peakLabel = new QLabel(QStringLiteral("当前为提问高峰期，建议您选择文字提问！"), this);
        m_peakLabel->setObjectName(QStringLiteral("promptSLabel"));
        m_peakRow->addWidget(m_peakLabel);
    }
    if (m_listen)
        connect(addButton(QStringLiteral("listenButton"), QStringLiteral("旁听")), &QPushButton::clicked, this,
                [this] { emit sigAdsOperate(OperateListen); });
    connect(addButton(QStringLiteral("deleteButton"), QStringLiteral("删除提问")), &QPushButton::clicked, this, [this] {
        if (DialogMessage::showMessage(QStringLiteral("确定要删除该问题吗？"),
                                       DialogMessage::OkButton | DialogMessage::CancelButton) == 1)
            emit sigAdsOperate(OperateDeleteQuestion);
    });

    // Up to three buttons fit one row and 145 pixels; a fourth opens the second row and needs 180.
    // The owner centres the panel by its height, so it has to be placed after this call.
    setFixedHeight(m_buttons.size() > 3 ? 180 : 145);
    m_elapsed = elapsedSince(question.start_time);
    // A panel reused for another question still has its timer; without the kill two timers would
    // run, and the old id would be lost.
    if (m_timer)
        killTimer(m_timer);
    m_timer = startTimer(1000);
    // An estimate of 20 minutes still shows as "20：00"; from 21 on only the text "more than 20
    // minutes" appears.
    m_estimateLabel->setText(m_estimateMinutes <= 20
                                 ? QStringLiteral("预计时间：%1：00").arg(m_estimateMinutes)
                                 : QStringLiteral("预计时间：大于20分钟"));
}

void UIAdsorption::slideOut()
{
    // The same animation serves both directions, so the end signal is connected for sliding out
    // only. The unique connection keeps repeated slides from emitting sigWndHideFinished several
    // times.
    connect(m_animation, &QPropertyAnimation::finished, this, &UIAdsorption::sigWndHideFinished,
            Qt::UniqueConnection);
    m_animation->stop();
    m_animation->setDuration(500);
    m_animation->setStartValue(pos());
    // The panel ends one full width to the right: from x = 722 with a width of 480 it stops at
    // 1202. It stays there until somebody places it again.
    m_animation->setEndValue(QPoint(x() + width(), y()));
    m_animation->start();
}

void UIAdsorption::slideIn()
{
    // Sliding in ends quietly.
    m_animation->disconnect();
    m_animation->stop();
    m_animation->setDuration(500);
    m_animation->setStartValue(QPoint(x() + width(), y()));
    // The current position is the target, so the panel must already stand at its docked place when
    // this is called.
    m_animation->setEndValue(pos());
    m_animation->start();
}

void UIAdsorption::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    // Ticks are counted and the clock is not read again, so a later change of the system time does
    // not make the display jump.
    ++m_elapsed;
    m_elapsedLabel->setText(QStringLiteral("用时：<font color = '#c62f2f'>%1</font>：%2")
                                .arg(twoDigits(m_elapsed / 60), twoDigits(m_elapsed % 60)));
}

void UIAdsorption::paintEvent(QPaintEvent*)
{
    paintPanel(this);
}

UIMiniAdsorption::UIMiniAdsorption(QWidget* parent)
    : QWidget(parent)
    , m_titleLabel(new QLabel(QStringLiteral("用时："), this))
    , m_contentLabel(new QLabel(QStringLiteral("194：22"), this))
{
    initUi();
}

void UIMiniAdsorption::initUi()
{
    setFixedSize(150, 45);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_contentLabel->setObjectName(QStringLiteral("contentLabel"));
    m_titleLabel->setFixedWidth(40);
    m_contentLabel->setFixedWidth(70);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(30);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_contentLabel);
    layout->addStretch();
}

// Only the count is set here; the label's text changes with the first tick, one second later.
void UIMiniAdsorption::setStartTime(const int& startTime)
{
    m_elapsed = elapsedSince(startTime);
    if (m_timer)
        killTimer(m_timer);
    m_timer = startTimer(1000);
}

void UIMiniAdsorption::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return QWidget::timerEvent(event);
    ++m_elapsed;
    m_contentLabel->setText(clockText(m_elapsed));
}

void UIMiniAdsorption::mouseReleaseEvent(QMouseEvent*)
{
    // The cursor is reset before the signal, because the main window hides the strip in response.
    setCursor(Qt::ArrowCursor);
    emit sigSwitchToNormalWnd();
}

void UIMiniAdsorption::enterEvent(QEvent*)
{
    setCursor(Qt::PointingHandCursor);
}

void UIMiniAdsorption::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
}

void UIMiniAdsorption::paintEvent(QPaintEvent*)
{
    paintPanel(this);
}
