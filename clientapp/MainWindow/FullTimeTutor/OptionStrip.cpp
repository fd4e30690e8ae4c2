/*
 * Turns a position along a strip of equal cells into an item index for presses and hovering.
 */
#include "MainWindow/FullTimeTutor/OptionStrip.h"

#include <QWidget>

namespace optionstrip {

namespace {
int itemAt(int along, int cell)
{
    // Division truncates towards zero, so the title cell also yields 0 (-30 / 40 = 0); callers
    // must test along < cell themselves.
    return (along - cell) / cell;
}
} // namespace

int pressedItem(int along, int cell, int count)
{
    const int index = itemAt(along, cell);
    return index < count && along >= cell ? index : -1;
}

bool moved(QWidget* strip, int along, int cell, int count, int& hover)
{
    const int index = itemAt(along, cell);
    if (index < count) {
        if (along < cell) {
            strip->setCursor(Qt::IBeamCursor);
            return false;
        }
        strip->setCursor(Qt::PointingHandCursor);
        hover = index;
    } else {
        strip->setCursor(Qt::ArrowCursor);
        hover = -1;
    }
    return true;
}

} // namespace optionstrip
