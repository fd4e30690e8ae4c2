#pragma once
// Lists that are rebuilt while a handler of one of their own items may still
// run below a nested event loop: an entry's reply handler showing a message
// box, or a video tile's click that runs the player's cover dialog. Such a
// list (similar-question entries, course tiles, the frame of a similar
// question's detail) is hidden at once and freed with deleteLater only when
// no handler of its items is running any more.

#include <QList>
#include <QPointer>
#include <QWidget>

namespace homework {

// Makes `list` one that retire() frees and HandlerScope keeps alive.
void markRetirable(QWidget* list);

// Hides `list` and frees it with deleteLater: now, or when the last
// HandlerScope of its items ends.
void retire(QWidget* list);

// Held by an item's handler that may run a nested event loop; every list the
// item lies in stays alive until the scope ends.
class HandlerScope {
public:
    explicit HandlerScope(QWidget* item);
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    QList<QPointer<QWidget>> m_lists;
};

} // namespace homework
