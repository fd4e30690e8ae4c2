#include "MainWindow/ListenStudio/UIListenAreaPlay.h"

#include "MainWindow/RoomParts/SelectedDevices.h"

UIListenAreaPlay::UIListenAreaPlay(QWidget* parent)
    : UILivePlayArea(4, QStringLiteral("旁听播放失败，请尝试重新进入直播间！"), QStringLiteral("TeacherHead"), parent)
{
    setFixedSize(960, 540);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QStringLiteral("#4C4C4C")));
    setPalette(pal);
    // The device check may have run since the last room: read its choice afresh.
    roomparts::loadSelectedDevices();
    chooseSpeaker();
}
