#pragma once
// The pointer on the tutor tab's two option strips: the tab's menu (rows) and
// the lesson page's bar (columns). Along the strip the first cell holds the
// title, the items follow one cell each.

class QWidget;

namespace optionstrip {

// The item under a press at `along`, or -1 (the title cell, or past the items).
int pressedItem(int along, int cell, int count);

// Sets the cursor for the pointer at `along` and the hovered item (-1 past the
// items). False over the title cell, where nothing changes and nothing is
// to be redrawn.
bool moved(QWidget* strip, int along, int cell, int count, int& hover);

} // namespace optionstrip
