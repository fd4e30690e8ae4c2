#pragma once
// The online students of the camera panel: one line per listener, in the
// order of the service's reply, up to queuerows::maxRows lines.

#include <QWidget>
#include <vector>

#include "BusinessLogicLayer/Records.h"

class QVBoxLayout;

class UIWatchQueueItem : public QWidget {
    Q_OBJECT
public:
    explicit UIWatchQueueItem(const WatchElement& element, QWidget* parent = nullptr);

    const WatchElement& element() const { return m_element; }

private:
    WatchElement m_element;
};

class UIWatchQueue : public QWidget {
    Q_OBJECT
public:
    explicit UIWatchQueue(QWidget* parent = nullptr);

    // Replaces every line by the students given, the first queuerows::maxRows.
    void setRows(const std::vector<WatchElement>& elements);
    QList<UIWatchQueueItem*> items() const;

private:
    QVBoxLayout* m_box;
};
