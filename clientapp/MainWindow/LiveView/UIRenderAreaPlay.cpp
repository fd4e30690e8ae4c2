#include "MainWindow/LiveView/UIRenderAreaPlay.h"

#include <QPixmap>

UIRenderAreaPlay::UIRenderAreaPlay(QWidget* parent)
    : UILivePlayArea(2, QStringLiteral("老师摄像头播放连接失败，请尝试点击刷新!"), QStringLiteral("TeacherHead"), parent)
{
    setFixedSize(260, 194);
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(QPixmap(QStringLiteral(":/mainwindow/camera_bk_small"))
                                              .scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    setPalette(pal);
    setAutoFillBackground(true);
    selectSpeaker();
}

void UIRenderAreaPlay::selectSpeaker()
{
    chooseSpeaker();
}
