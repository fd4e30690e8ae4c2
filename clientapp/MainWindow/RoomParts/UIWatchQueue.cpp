/*
 * Fills a vertical list with one fixed-height line per listener. Each call of setRows discards the
 * old lines and builds new ones, so nothing is updated in place, and items() reads the lines back
 * from the layout.
 */
#include "MainWindow/RoomParts/UIWatchQueue.h"

#include "MainWindow/RoomParts/QueueRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

UIWatchQueueItem::UIWatchQueueItem(const WatchElement& element, QWidget* parent)
    : QWidget(parent)
    , m_element(element)
{
    setFixedHeight(30);
    queuerows::paintWhite(this);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(queuerows::terminalIcon(element.client_type, this));
    // The flag arrives as text; any value but "1" leaves the icon out and the name moves left.
    if (element.vip == QLatin1String("1"))
        line->addWidget(queuerows::memberIcon(true, this));
    line->addSpacing(5);
    line->addWidget(queuerows::nameLabel(element.nick_name, this));
    line->addStretch();
}

UIWatchQueue::UIWatchQueue(QWidget* parent)
    : QWidget(parent)
    , m_box(new QVBoxLayout(this))
{
    queuerows::paintWhite(this);
    m_box->setSpacing(5);
}

void UIWatchQueue::setRows(const std::vector<WatchElement>& elements)
{
    queuerows::clear(m_box);
    const size_t built = std::min<size_t>(elements.size(), queuerows::maxRows);
    for (size_t i = 0; i < built; ++i)
        m_box->addWidget(new UIWatchQueueItem(elements[i], this));
    // The stretch takes the spare height, so a short list stays at the top.
    m_box->addStretch();
}

QList<UIWatchQueueItem*> UIWatchQueue::items() const
{
    return queuerows::rowsOf<UIWatchQueueItem>(m_box);
}
