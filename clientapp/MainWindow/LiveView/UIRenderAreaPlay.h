#pragma once
// The tutor's camera: the top video of the camera panel, 260x194.

#include "MainWindow/LiveView/UILivePlayArea.h"

class UIRenderAreaPlay : public UILivePlayArea {
    Q_OBJECT
public:
    explicit UIRenderAreaPlay(QWidget* parent = nullptr);

    // Chooses the speaker again ("Speaker/name" of the device file).
    void selectSpeaker();
};
