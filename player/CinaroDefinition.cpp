/*
 * Shows a small modal dialog with three radio buttons and reports which stream quality the user
 * picked, as an index from 1 to 3. The owner first hands in the index being played and the
 * addresses through setUrlList. Confirming compares the checked button with that index and emits
 * sig_switch_url only for a real change, while cancelling puts the buttons back. The window has no
 * frame, so it paints its own rounded background and the mouse handlers let the user drag it.
 */
#include "CinaroDefinition.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CinaroDefinition::CinaroDefinition(QWidget* parent)
    : QDialog(parent)
{
    initUi();
}

void CinaroDefinition::initUi()
{
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, QColor(128, 128, 128, 128));
    setPalette(pal);
    setAutoFillBackground(true);

    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Needed for the see-through look: without an alpha channel the area outside the rounded
    // corners would be opaque.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(300, 140);

    m_title = new QLabel(QStringLiteral("清晰度设置"), this);
    m_btnClose = new QPushButton(this);
    m_btnClose->setObjectName(QStringLiteral("btn_close"));
    m_btnClose->setToolTip(QStringLiteral("关闭"));
    m_btnClose->setFlat(true);
    m_btnClose->setFixedSize(17, 17);

    auto* top = new QHBoxLayout;
    top->addWidget(m_title);
    top->addStretch();
    top->addWidget(m_btnClose);
    top->setContentsMargins(12, 5, 12, 0);

    m_radioSd = new QRadioButton(QStringLiteral("标清"), this);
    m_radioHd = new QRadioButton(QStringLiteral("高清"), this);
    m_radioShd = new QRadioButton(QStringLiteral("超清"), this);
    m_radioSd->setObjectName(QStringLiteral("radio_sd"));
    m_radioHd->setObjectName(QStringLiteral("radio_hd"));
    m_radioShd->setObjectName(QStringLiteral("radio_shd"));
    // Must agree with the initial m_currentIndex of 2, or confirming an untouched dialog would
    // report a switch. The three buttons share a parent, so Qt keeps exactly one of them checked.
    m_radioHd->setChecked(true);

    auto* radios = new QHBoxLayout;
    radios->addStretch();
    radios->addWidget(m_radioSd);
    radios->addSpacing(25);
    radios->addWidget(m_radioHd);
    radios->addSpacing(25);
    radios->addWidget(m_radioShd);
    radios->addStretch();

    m_btnSure = new QPushButton(QStringLiteral("确定"), this);
    m_btnSure->setObjectName(QStringLiteral("btn_sure"));
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btn_cancel"));
    for (QPushButton* b : {m_btnSure, m_btnCancel}) {
        b->setFlat(true);
        b->setFixedSize(56, 24);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnSure);
    buttons->addSpacing(60);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch();
    layout->addLayout(radios);
    layout->addSpacing(30);
    layout->addLayout(buttons);
    layout->addSpacing(15);
    layout->setContentsMargins(0, 0, 0, 0);

    // The casts give the braced list a single element type; with mixed pointer types it could not
    // be deduced.
    for (QWidget* w : {static_cast<QWidget*>(m_radioSd), static_cast<QWidget*>(m_radioHd),
                       static_cast<QWidget*>(m_radioShd), static_cast<QWidget*>(m_btnSure),
                       static_cast<QWidget*>(m_btnCancel), static_cast<QWidget*>(m_btnClose)})
        w->setCursor(Qt::PointingHandCursor);

    // Closing and cancelling share a slot, so both discard the selection.
    connect(m_btnClose, &QPushButton::clicked, this, &CinaroDefinition::on_btn_close);
    connect(m_btnCancel, &QPushButton::clicked, this, &CinaroDefinition::on_btn_close);
    connect(m_btnSure, &QPushButton::clicked, this, &CinaroDefinition::on_btn_sure);

    // The "#" selectors match the object names set above; renaming a button there without changing
    // it here loses its style.
    setStyleSheet(QStringLiteral(
        "QLabel, QRadioButton, QPushButton{color:#ffffff;font: normal 16px \"微软雅黑\";}"
        "QPushButton#btn_close{border-image:url(:/res_vlc/closeNetStatus);}"
        "QPushButton#btn_sure, QPushButton#btn_cancel{border-radius: 5px;border:1px solid #343434;background-color: #343434;}"
        "QPushButton#btn_sure:hover, QPushButton#btn_cancel:hover {border:1px solid #252525;background-color: #252525;}"
        "QRadioButton::indicator{width: 20px;height: 20px;}"
        "QRadioButton::indicator::unchecked{image: url(:/res_vlc/btn_radio_unchecked);}"
        "QRadioButton::indicator::checked{image: url(:/res_vlc/btn_radio_unchecked_pressed);}"));
}

// Sets what on_btn_sure compares with and does not touch the radio buttons. The list comes by
// value, so a receiver of sig_switch_url can pass the emitted list straight back.
void CinaroDefinition::setUrlList(int index, VideoUrlList list)
{
    m_currentIndex = index;
    m_list = list;
}

int CinaroDefinition::checkedIndex() const
{
    if (m_radioSd->isChecked())
        return 1;
    if (m_radioHd->isChecked())
        return 2;
    // No test is needed for the third button: one is always checked, and it is neither of the
    // others.
    return 3;
}

// Checking one button unchecks the others; an index outside 1 to 3 changes nothing.
void CinaroDefinition::checkIndex(int index)
{
    if (index == 1)
        m_radioSd->setChecked(true);
    else if (index == 2)
        m_radioHd->setChecked(true);
    else if (index == 3)
        m_radioShd->setChecked(true);
}

// With 2 playing and the third button checked, url_current becomes urlOf(3) and the signal carries
// 3. With the second still checked, the dialog just closes. m_currentIndex stays as it is here;
// only setUrlList changes it.
void CinaroDefinition::on_btn_sure()
{
    const int index = checkedIndex();
    if (index != m_currentIndex) {
        m_list.url_current = m_list.urlOf(index);
        emit sig_switch_url(index, m_list);
    }
    close();
}

// The dialog is hidden, not destroyed, by default, so an abandoned choice would still be checked
// the next time it is shown.
void CinaroDefinition::on_btn_close()
{
    checkIndex(m_currentIndex);
    close();
}

// The radii are percentages of half the width and height: at 300 by 140, 10 gives corners of 15 by
// 7 pixels.
void CinaroDefinition::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.setOpacity(0.75);
    // Corner radii relative to the size, so the rounding scales with the dialog.
    painter.drawRoundedRect(rect(), 10, 10, Qt::RelativeSize);
}

void CinaroDefinition::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // Keeps the grip point inside the window. Pressed at (130, 110) with the window at (100,
        // 100), the offset is (30, 10); a pointer at (150, 120) then moves the window to (120,
        // 110).
        const QPoint offset = event->globalPos() - frameGeometry().topLeft();
        m_dragX = offset.x();
        m_dragY = offset.y();
    }
    QDialog::mousePressEvent(event);
}

void CinaroDefinition::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPos() - QPoint(m_dragX, m_dragY));
    QDialog::mouseMoveEvent(event);
}

void CinaroDefinition::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
