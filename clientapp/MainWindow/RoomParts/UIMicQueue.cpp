/*
 * Turns the records of a queue reply into rows and shows each as a small widget. An item fixes its
 * state and buttons when it is built, so a change in the queue arrives as a whole new list through
 * setRows. The queue passes its items' signals on as its own, which lets a listener stay connected
 * while items come and go. Items on the microphone share the queue's one movie, and animateWhile
 * runs it according to visibility and m_anyConnected.
 */
#include "MainWindow/RoomParts/UIMicQueue.h"

#include "MainWindow/RoomParts/QueueRows.h"
#include "Utils/Session.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

// The test for an empty id keeps a row without an id from passing as the student's own when
// currentUserId is empty as well.
bool MicQueueRow::isOwn() const
{
    return !userId.isEmpty() && userId == currentUserId;
}

// The values are matched to the fields by position. The fields are all strings, so two values in
// the wrong order could still compile: keep this list in step with the struct.
MicQueueRow MicQueueRow::fromElement(const MicElement& element)
{
    return MicQueueRow{element.student_user_id, element.student_nick_name, element.agree_talk_time,
                       element.ask_id, element.client_type, element.vip};
}

std::vector<MicQueueRow> micQueueRows(const std::vector<MicElement>& elements)
{
    std::vector<MicQueueRow> rows;
    rows.reserve(elements.size());
    for (const MicElement& element : elements)
        rows.push_back(MicQueueRow::fromElement(element));
    return rows;
}

namespace {
QPushButton* rowButton(const char* name, const QString& text, QSize size, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(size);
    return button;
}

// The movie is returned without being started; its user decides when it runs.
QMovie* linkMovie(QObject* parent)
{
    auto* movie = new QMovie(QStringLiteral(":/mianwindow_tutor/link_mic"), QByteArray(), parent);
    movie->setScaledSize(QSize(34, 20));
    return movie;
}
} // namespace

UIMicQueueItem::UIMicQueueItem(const MicQueueRow& row, QWidget* parent, QMovie* link)
    : QWidget(parent)
    , m_row(row)
{
    // toLongLong gives 0 for empty or unreadable text, so such a row waits. "0" is Waiting, "25"
    // is Connected, and "-1" is Neither, which gets no connection line and no cancel or hang-up
    // button.
    const qlonglong agree = row.agreeTime.toLongLong();
    m_state = agree == 0 ? Waiting : agree > 0 ? Connected : Neither;

    setFixedHeight(80);
    queuerows::paintWhite(this);

    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(0);
    nameLine->addWidget(queuerows::terminalIcon(row.clientType, this));
    nameLine->addSpacing(5);
    nameLine->addWidget(queuerows::memberIcon(row.vip == QLatin1String("1"), this));
    nameLine->addSpacing(5);
    nameLine->addWidget(queuerows::nameLabel(row.nickName, this));
    nameLine->addStretch();

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(nameLine);
    if (m_state == Connected)
        box->addLayout(connectionLine(link));
    box->addLayout(buttonLine());
}

// "连接中" with the microphone animation.
QLayout* UIMicQueueItem::connectionLine(QMovie* link)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    auto* text = new QLabel(QStringLiteral("连接中"), this);
    text->setObjectName(QStringLiteral("linkLabel"));
    auto* animation = new QLabel(this);
    animation->setObjectName(QStringLiteral("linkAnimation"));
    animation->setFixedSize(34, 20);
    // A row without a shared movie starts its own at once. The label is that movie's parent, so
    // the two are deleted together.
    if (!link) {
        link = linkMovie(animation);
        link->start();
    }
    // The label does not take ownership of the movie, so deleting a row leaves the queue's shared
    // one intact.
    animation->setMovie(link);
    line->addStretch();
    line->addWidget(text);
    line->addSpacing(10);
    line->addWidget(animation);
    line->addStretch();
    return line;
}

QLayout* UIMicQueueItem::buttonLine()
{
    auto* line = new QHBoxLayout;
    // Another student's place is not the student's to give up or hang up.
    const bool own = isOwn();
    if (own && m_state == Waiting) {
        QPushButton* cancel = rowButton("cancelMic", QStringLiteral("取消"), QSize(80, 25), this);
        connect(cancel, &QPushButton::clicked, this, &UIMicQueueItem::sigCancelMic);
        line->addWidget(cancel);
    } else if (own && m_state == Connected) {
        QPushButton* close = rowButton("closeMic", QStringLiteral("挂断"), QSize(70, 23), this);
        close->setCursor(Qt::PointingHandCursor);
        auto* shadow = new QGraphicsDropShadowEffect(close);
        shadow->setOffset(-1, 1);
        shadow->setColor(Qt::gray);
        shadow->setBlurRadius(5);
        close->setGraphicsEffect(shadow);
        line->setContentsMargins(0, 0, 0, 1);
        connect(close, &QPushButton::clicked, this, &UIMicQueueItem::sigCloseMic);
        line->addWidget(close);
    }
    // This depends on neither the owner nor the state of the row. An empty or unreadable id
    // converts to 0 and gives no button.
    if (m_row.questionId.toLongLong() != 0) {
        QPushButton* view = rowButton("view_questionButton", QStringLiteral("查看问题"), QSize(80, 25), this);
        connect(view, &QPushButton::clicked, this, [this] { emit sigViewQuestion(m_row.questionId); });
        line->addWidget(view);
    }
    line->addStretch();
    return line;
}

// The queue is the movie's parent, so the movie outlasts the rows that setRows replaces.
UIMicQueue::UIMicQueue(QWidget* parent)
    : QWidget(parent)
    , m_box(new QVBoxLayout(this))
    , m_link(linkMovie(this))
{
    queuerows::paintWhite(this);
    m_box->setSpacing(10);
}

void UIMicQueue::setRows(const std::vector<MicQueueRow>& rows)
{
    queuerows::clear(m_box);
    // addRow can only raise this flag, so it has to be lowered before the new rows are added.
    m_anyConnected = false;
    const int built = int(std::min<size_t>(rows.size(), queuerows::maxRows));
    for (int i = 0; i < built; ++i)
        addRow(rows[i]);
    // The search starts after the rows already built, so an own row among them is not added twice.
    // If maxRows were 3 and the own row stood at index 5, rows 0, 1 and 2 would be built and then
    // row 5.
    const auto own = std::find_if(rows.begin() + built, rows.end(), [](const MicQueueRow& row) { return row.isOwn(); });
    if (own != rows.end())
        addRow(*own);
    m_box->addStretch();
    // New rows can bring or remove a connected one without any show or hide event, so the movie is
    // checked again here.
    animateWhile(isVisible());
}

void UIMicQueue::addRow(const MicQueueRow& row)
{
    auto* item = new UIMicQueueItem(row, this, m_link);
    connect(item, &UIMicQueueItem::sigCloseMic, this, &UIMicQueue::sigCloseMic);
    connect(item, &UIMicQueueItem::sigCancelMic, this, &UIMicQueue::sigCancelMic);
    connect(item, &UIMicQueueItem::sigViewQuestion, this, &UIMicQueue::sigViewQuestion);
    m_box->addWidget(item);
    // One connected row is enough to keep the flag up, whatever rows follow it.
    m_anyConnected = m_anyConnected || item->state() == UIMicQueueItem::Connected;
}

// The one animation runs only while a row on the microphone can be seen.
void UIMicQueue::animateWhile(bool shown)
{
    if (!shown || !m_anyConnected)
        m_link->stop();
    else if (m_link->state() != QMovie::Running)
        m_link->start();
}

void UIMicQueue::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    animateWhile(true);
}

// A hidden queue stops the movie, so no frames are played unseen; showEvent starts it again if a
// row is still connected.
void UIMicQueue::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    animateWhile(false);
}

QList<UIMicQueueItem*> UIMicQueue::items() const
{
    return queuerows::rowsOf<UIMicQueueItem>(m_box);
}
