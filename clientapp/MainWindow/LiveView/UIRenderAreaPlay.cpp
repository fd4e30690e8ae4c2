/*
 * Sets up a player with number 2 and a fixed size, which must precede the background because that
 * is scaled to it.
 */
#include "MainWindow/LiveView/UIRenderAreaPlay.h"

#include "MainWindow/LiveView/LiveViewSupport.h"

UIRenderAreaPlay::UIRenderAreaPlay(QWidget* parent)
    : UILivePlayArea(2, QStringLiteral("老师摄像头播放连接失败，请尝试点击刷新!"), QStringLiteral("TeacherHead"), parent)
{
    setFixedSize(260, 194);
    setCameraBackground(this);
    selectSpeaker();
}

void UIRenderAreaPlay::selectSpeaker()
{
    chooseSpeaker();
}
