/*
 * Keeps a 4:3 render widget centred in a dark frame. Each resize recomputes the layout's margins,
 * lets the layout size the inner widget at once, and then passes that size to the player inherited
 * from UILivePlayArea.
 */
#include "MainWindow/LiveView/UIIllustrate.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <cmath>

namespace {

void fill(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

} // namespace

UIIllustrate::UIIllustrate(QWidget* parent)
    : UILivePlayArea(3, QStringLiteral("高拍仪播放连接失败，请尝试点击刷新!"), QStringLiteral("Illustrate"), parent),
      m_inner(new QWidget(this))
{
    setMinimumSize(200, 150);
    resize(760, 570);
    fill(this, QColor(QStringLiteral("#4C4C4C")));
    fill(m_inner, QColor(QStringLiteral("#141414")));
    // resizeEvent uses layout() unchecked, so the widget must have one before its first resize
    // event.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_inner);
}

QMargins UIIllustrate::letterbox(const QSize& size)
{
    const int W = size.width();
    const int H = size.height();
    int w = W;
    int h = H;
    // Too wide: 1000x600 gives w = 800 and side margins of 100. Too tall: 400x500 gives h = 300
    // and margins of 100 above and below. The H test avoids a division by zero.
    if (H > 0 && double(W) / H > 4.0 / 3.0)
        w = int(H * 4.0 / 3.0);
    else
        h = int(W / (4.0 / 3.0));
    const int mh = W / 2 - w / 2;
    const int mv = H / 2 - h / 2;
    return QMargins(mh, mv, mh, mv);
}

void UIIllustrate::resizeEvent(QResizeEvent* event)
{
    UILivePlayArea::resizeEvent(event);
    const qreal ratio = std::round(devicePixelRatioF());
    const QSize pixels(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    layout()->setContentsMargins(letterbox(pixels));
    // The inner widget takes its new size from the layout; the layer follows it.
    layout()->activate();
    updateRenderFrame();
}
