#pragma once
// The listen-in room's video: the room's recording stream, 960x540. The
// stack behind it shows through while no stream is drawn.

#include "MainWindow/LiveView/UILivePlayArea.h"

class UIListenAreaPlay : public UILivePlayArea {
    Q_OBJECT
public:
    explicit UIListenAreaPlay(QWidget* parent = nullptr);

    // Always tells the room first (sigStopPlay), so it shows its player page.
    void stopPlay() { UILivePlayArea::stopPlay(true); }
};
