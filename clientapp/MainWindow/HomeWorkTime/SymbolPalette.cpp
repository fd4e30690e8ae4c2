/*
 * Builds a fixed grid of clickable tiles from a table and tracks which one is hovered or chosen. A
 * tile paints its own plate and turns mouse events into signals; the palette answers them by
 * replacing the tile's shadow. A click is recorded in m_clicked before the symbol is passed on,
 * and the leave event that follows reads that flag to decide whether the tile stays raised.
 * resetClickedItem lowers it later.
 */
#include "MainWindow/HomeWorkTime/SymbolPalette.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

struct Symbol {
    const char* symbol;
    const char* caption;
};

// Seven rows of seven, in palette order. "＜", "＞", "～" and "￥" are the
// full-width forms; "m³" and "|x|" are inserted as they stand.
const Symbol kSymbols[] = {
    {"≈", "约等于"},   {"＜", "小于"},     {"＞", "大于"},       {"÷", "除号"},       {"∏", "求积符号"},
    {"∪", "并符号"},   {"∩", "交符号"},    {"∈", "属于"},        {"∵", "因为"},       {"∴", "所以"},
    {"⊥", "垂直于"},   {"∥", "平行线符号"}, {"∠", "角"},          {"⌒", "弧线"},       {"～", "波浪号"},
    {"≌", "全等于"},   {"∽", "相似于"},    {"√", "根号"},        {"≦", "小于等于"},   {"≧", "大于等于"},
    {"≮", "不小于号"}, {"≯", "不大于号"},  {"∷", "证明号"},      {"±", "正负号"},     {"∑", "求和符号"},
    {"×", "乘号"},     {"㏒", "对数符号"},  {"∟", "公差符号"},    {"⊿", "斜三角形"},   {"㏑", "对数符"},
    {"≠", "不等于号"}, {"≤", "小于等于"},  {"≥", "大于等于"},    {"㎡", "平方米"},    {"℃", "摄氏度"},
    {"㎏", "公斤符号"}, {"‰", "千分号"},    {"﹪", "百分号"},      {"≡", "恒等于"},     {"m³", "立方米"},
    {"∞", "无限大号"}, {"⊙", "圆"},        {"○", "圆周"},        {"△", "三角形"},     {"〃", "秒"},
    {"￥", "单位"},     {"′", "分"},        {"∫", "积分"},        {"|x|", "函数的绝对"},
};

const int kPerRow = 7;

// The layout has no parent yet: the caller must add it to another layout, which then owns it. The
// equal stretches keep the widget in the middle at its own width.
QHBoxLayout* centredRow(QWidget* widget)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}

} // namespace

// ---- UISymbolItem ----------------------------------------------------------------

UISymbolItem::UISymbolItem(const QString& symbol, const QString& caption, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_caption(caption)
    , m_flagLabel(new QLabel(symbol, this))
    , m_illustrateLabel(new QLabel(caption, this))
{
    // The parts fit the fixed 60 pixels: 25 for the symbol, 18 for the caption and 8 below it make
    // 51, so the stretch between the labels gets the remaining 9.
    setFixedSize(70, 60);
    m_flagLabel->setObjectName(QStringLiteral("flagLabel"));
    m_flagLabel->setFixedHeight(25);
    m_illustrateLabel->setObjectName(QStringLiteral("illustrateLabel"));
    m_illustrateLabel->setFixedHeight(18);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(centredRow(m_flagLabel));
    column->addStretch();
    column->addLayout(centredRow(m_illustrateLabel));
    column->addSpacing(8);
}

void UISymbolItem::enterEvent(QEvent*)
{
    setCursor(Qt::PointingHandCursor);
    emit sigEnterActived();
}

void UISymbolItem::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
    emit sigLeaveActived();
}

void UISymbolItem::mouseReleaseEvent(QMouseEvent*)
{
    // Any button chooses the symbol, wherever the release happens.
    setCursor(Qt::ArrowCursor);
    emit sigClicked(m_symbol);
}

void UISymbolItem::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#56b7a4")));
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 5, 5);
    painter.end();
    QWidget::paintEvent(event);
}

// ---- UISpecialSymbols -------------------------------------------------------------

UISpecialSymbols::UISpecialSymbols(QWidget* parent)
    : QWidget(parent)
{
    // A child widget doesn't paint its Window brush by itself; without auto-fill the white set
    // here would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QColor(QStringLiteral("#FFFFFF")));
    setPalette(pal);
    setFixedSize(553, 483);
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);

    auto* rows = new QVBoxLayout(this);
    rows->setSpacing(8);
    rows->setContentsMargins(8, 8, 8, 8);
    QHBoxLayout* row = nullptr;
    for (const Symbol& s : kSymbols) {
        // m_items grows after this test, so a new row starts at 0, 7, 14 and so on up to 42. The
        // finished row gets its stretch here, the last one after the loop.
        if (m_items.size() % kPerRow == 0) {
            if (row)
                row->addStretch();
            row = new QHBoxLayout;
            row->setSpacing(8);
            row->setContentsMargins(0, 0, 0, 0);
            rows->addLayout(row);
        }
        auto* item = new UISymbolItem(QString::fromUtf8(s.symbol), tr(s.caption), this);
        row->addWidget(item);
        m_items << item;
        connectItem(item);
    }
    row->addStretch();
    rows->addStretch();
}

void UISpecialSymbols::connectItem(UISymbolItem* item)
{
    setShadow(item, 0);
    connect(item, &UISymbolItem::sigEnterActived, this, &UISpecialSymbols::on_item_enter_actived);
    connect(item, &UISymbolItem::sigLeaveActived, this, &UISpecialSymbols::on_item_leave_actived);
    connect(item, &UISymbolItem::sigClicked, this, [this](QString symbol) {
        // Set before the emit: a directly connected receiver runs inside it, and if it hides the
        // palette, the leave handler must already find the flag.
        m_clicked = true;
        emit sigSpecialSymbol(symbol);
    });
}

void UISpecialSymbols::setShadow(UISymbolItem* item, int offset)
{
    // A fresh effect is made on each call because setGraphicsEffect deletes the one installed
    // before. A kept pointer to a tile's shadow would dangle after the next hover.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(-offset, offset);
    shadow->setColor(Qt::gray);
    shadow->setBlurRadius(8);
    item->setGraphicsEffect(shadow);
}

void UISpecialSymbols::on_item_enter_actived()
{
    auto* item = qobject_cast<UISymbolItem*>(sender());
    if (!item)
        return;
    // Drops an earlier click, so only one made during this hover keeps the tile raised.
    m_clicked = false;
    setShadow(item, 2);
}

void UISpecialSymbols::on_item_leave_actived()
{
    auto* item = qobject_cast<UISymbolItem*>(sender());
    if (!item)
        return;
    // The chosen tile keeps its raised look while the palette is hidden.
    if (m_clicked)
        m_clickedItem = item;
    else
        setShadow(item, 0);
    m_clicked = false;
}

void UISpecialSymbols::resetClickedItem()
{
    // Null until a tile was left after a click. The pointer is kept afterwards, so a repeated call
    // only puts the same resting shadow on again.
    if (m_clickedItem)
        setShadow(m_clickedItem, 0);
}
