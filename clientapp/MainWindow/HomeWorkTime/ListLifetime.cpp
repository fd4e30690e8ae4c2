/*
 * Delays the deletion of a list while handlers of its items run. The state sits in dynamic
 * properties of the list widget itself: a mark, a count of open scopes and a retired flag, which
 * retire() and HandlerScope both read.
 */
#include "MainWindow/HomeWorkTime/ListLifetime.h"

#include <QVariant>

namespace homework {

namespace {
const char* const kList = "homeworkRetirable";
const char* const kBusy = "homeworkBusyHandlers";
const char* const kRetired = "homeworkRetired";
} // namespace

void markRetirable(QWidget* list)
{
    list->setProperty(kList, true);
}

void retire(QWidget* list)
{
    if (!list)
        return;
    list->hide();
    if (list->property(kBusy).toInt() > 0)
        list->setProperty(kRetired, true);
    else
        list->deleteLater();
}

HandlerScope::HandlerScope(QWidget* item)
{
    // Starts at the item and goes up to the window, so with nested lists each marked one is
    // counted.
    for (QWidget* w = item; w; w = w->parentWidget()) {
        if (!w->property(kList).toBool())
            continue;
        w->setProperty(kBusy, w->property(kBusy).toInt() + 1);
        m_lists.append(w);
    }
}

HandlerScope::~HandlerScope()
{
    for (const QPointer<QWidget>& list : m_lists) {
        // Null when the list was destroyed some other way meanwhile, for instance with its parent.
        if (!list)
            continue;
        const int busy = list->property(kBusy).toInt() - 1;
        list->setProperty(kBusy, busy);
        // Posted from inside the handler, so it runs once the handler's frames are gone.
        if (busy == 0 && list->property(kRetired).toBool())
            list->deleteLater();
    }
}

} // namespace homework
