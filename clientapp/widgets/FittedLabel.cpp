/*
 * The label paints its text itself, in the largest font, up to its own size, whose ink fits the
 * contents box.
 */
#include "widgets/FittedLabel.h"

#include <QFontInfo>
#include <QPainter>

namespace {
bool fits(const QFont& font, const QString& text, const QSize& box)
{
    const QFontMetrics metrics(font);
    return metrics.tightBoundingRect(text).height() <= box.height() && metrics.horizontalAdvance(text) <= box.width();
}
} // namespace

QFont FittedLabel::fittedFont() const
{
    QFont font = this->font();
    const QSize box = contentsRect().size();
    // Shrinks pixel by pixel and stops at 6, whether or not the text fits by then.
    for (int px = QFontInfo(font).pixelSize(); px > 6 && !fits(font, text(), box); --px)
        font.setPixelSize(px - 1);
    return font;
}

void FittedLabel::paintEvent(QPaintEvent*)
{
    const QFont font = fittedFont();
    const QFontMetrics metrics(font);
    const QRect box = contentsRect();
    const QRect ink = metrics.tightBoundingRect(text());
    const int width = metrics.horizontalAdvance(text());
    int x = box.left();
    if (alignment() & Qt::AlignHCenter)
        x += (box.width() - width) / 2;
    else if (alignment() & Qt::AlignRight)
        x += box.width() - width;
    QPainter painter(this);
    painter.setFont(font);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    // drawText wants the baseline, and ink.top() is negative above it. Box height 20, ink height
    // 12 and top -11 give 4 + 11 = 15, so the ink fills 4 to 16.
    painter.drawText(x, box.top() + (box.height() - ink.height()) / 2 - ink.top(), text());
}
