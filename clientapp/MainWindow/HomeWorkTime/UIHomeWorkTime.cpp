#include "MainWindow/HomeWorkTime/UIHomeWorkTime.h"

#include "Utils/Utils.h"
#include "log/Logger.h"

UIHomeWorkTime::UIHomeWorkTime(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void UIHomeWorkTime::refresh(const int& tab)
{
    ++m_refreshCount;
    m_lastRefreshTab = tab;
}

void UIHomeWorkTime::waitPageCommand(OperateAdsType operate)
{
    if (operate < OperateViewQuestion || operate > OperateDeleteQuestion)
        return;
    m_lastCommand = operate;
}

void UIHomeWorkTime::closeListenStudio()
{
    LOG_INFO(L"closeListenStudio() : begin");
    LOG_INFO(L"closeListenStudio() : end");
}

void UIHomeWorkTime::closePlayerShow()
{
    if (Utils::isProcessRunning(QStringLiteral("Cinaro")))
        Utils::killProcess(QStringLiteral("Cinaro"));
    LOG_INFO(L"closePlayerShow() : end");
}
