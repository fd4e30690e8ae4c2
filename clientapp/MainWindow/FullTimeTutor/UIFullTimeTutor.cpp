/*
 * Joins a painted option menu on the left to a stack of tutor pages on the right. refresh() sends
 * the appointment check, selects the first item and shows the home page; the reply, a signal of
 * the bridge's manager, decides which items the menu holds. A press on an item travels as an index
 * to UIFullTimeTutor, which opens the page that index stands for in the menu's present layout.
 * Requests to hide the main window are relayed upwards from the home page.
 */
#include "MainWindow/FullTimeTutor/UIFullTimeTutor.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "BusinessLogicLayer/Bridge.h"
#include "BusinessLogicLayer/BusinessLogicManager.h"
#include "BusinessLogicLayer/Requests.h"
#include "MainWindow/FullTimeTutor/UIFreeAppointment.h"
#include "MainWindow/FullTimeTutor/OptionStrip.h"
#include "MainWindow/FullTimeTutor/UIHomePage.h"
#include "log/Logger.h"

// ---- UIOptionControl ---------------------------------------------------------------------

UIOptionControl::UIOptionControl(QWidget* parent)
    : QWidget(parent)
{
    initUi();
}

void UIOptionControl::initUi()
{
    // Without tracking, moves arrive just while a button is held, and rows would not light up
    // under a passing pointer.
    setAttribute(Qt::WA_MouseTracking);
    setFixedWidth(m_barWidth);
    m_bridge = new Bridge(this);
    connect(m_bridge->businessLogicManager(), &BusinessLogicManager::sigCheckAppointment, this,
            &UIOptionControl::on_check_appointment);
}

void UIOptionControl::checkAppointment()
{
    LOG_INFO(L"check_appointment : begin");
    NetMessage msg = Requests::checkAppointment();
    m_bridge->businessLogicManager()->netRequest(msg);
}

void UIOptionControl::setTitle(const QString& title)
{
    m_title = title;
    update();
}

// Sets the index without emitting currentItemChanged, so the caller has to show the matching page
// itself, as refresh() does.
void UIOptionControl::resetCurrent()
{
    m_current = 0;
    repaint();
}

// Success offers the free lesson as not yet booked and gives three items. State "3" gives the same
// three but marks it booked, so item 1 leads to the confirmation; "1", "2", "4" and "-1" give two
// items without it. Another state on failure leaves the present menu and flags alone.
void UIOptionControl::on_check_appointment(bool success, QString state, QString, int)
{
    QStringList items;
    bool offered = false;
    bool booked = false;
    if (success) {
        items = QStringList{tr("待上课程"), tr("免费预约"), tr("预约课程")};
        offered = true;
    } else if (state == QLatin1String("1") || state == QLatin1String("2") || state == QLatin1String("4")
               || state == QLatin1String("-1")) {
        items = QStringList{tr("待上课程"), tr("预约课程")};
    } else if (state == QLatin1String("3")) {
        items = QStringList{tr("待上课程"), tr("免费预约"), tr("预约课程")};
        offered = true;
        booked = true;
    } else {
        return;
    }
    m_items.clear();
    for (const QString& item : items) {
        m_items << item;
        update();
    }
    // update() above just schedules painting, so the flags are set before paintEvent() reads them
    // together with the new items.
    m_freeBookingOffered = offered;
    m_freeBooked = booked;
}

void UIOptionControl::mousePressEvent(QMouseEvent* event)
{
    const int index = optionstrip::pressedItem(event->pos().y(), m_rowHeight, m_items.size());
    if (index >= 0) {
        // Set before the signal goes out, so receivers find the new selection. Pressing the item
        // already selected emits again and reopens its page.
        m_current = index;
        emit currentItemChanged(m_current);
        repaint();
    }
}

// The empty body leaves the event accepted; QWidget's own handler would ignore it and let it go on
// to the parent.
void UIOptionControl::mouseReleaseEvent(QMouseEvent*)
{
}

void UIOptionControl::mouseMoveEvent(QMouseEvent* event)
{
    if (optionstrip::moved(this, event->pos().y(), m_rowHeight, m_items.size(), m_hover))
        repaint();
}

void UIOptionControl::enterEvent(QEvent*)
{
}

void UIOptionControl::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
    // No move over the strip follows once the pointer has left, so the highlight must be dropped
    // here.
    m_hover = -1;
    repaint();
}

void UIOptionControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QColor(m_backgroundColor));

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(16);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    painter.setFont(font);

    const QRect titleRow(0, 0, width(), m_rowHeight);
    painter.fillRect(titleRow, QColor(QStringLiteral("#FFFFFF")));
    painter.setPen(QColor(QStringLiteral("#A2A2A2")));
    painter.drawText(titleRow, Qt::AlignCenter, m_title);
    // Two short strokes form a downward chevron at a fixed place, whatever the title's width.
    painter.drawLine(130, 18, 134, 22);
    painter.drawLine(138, 18, 134, 23);

    painter.setPen(QPen(QColor(QStringLiteral("#EEEEEE")), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(0, m_rowHeight, m_barWidth, m_rowHeight);

    const QColor red(QStringLiteral("#c62f2f"));
    for (int i = 0; i < m_items.size(); ++i) {
        // The title takes the first row, so item 1 starts at twice the row height, 80 for rows of
        // 40.
        const int y = m_rowHeight * (i + 1);
        // Selection is tested before hover, so the current item keeps its look under the pointer.
        if (i == m_current) {
            painter.fillRect(QRect(0, y, 3, m_rowHeight), red);
            const QRect rest(3, y, width() - 3, m_rowHeight);
            painter.fillRect(rest, QColor(m_selectedColor));
            painter.setPen(red);
            painter.drawText(rest, Qt::AlignCenter, m_items.at(i));
        } else if (i == m_hover) {
            const QRect row(0, y, width(), m_rowHeight);
            painter.fillRect(row, QColor(QStringLiteral("#F5F5F5")));
            painter.setPen(red);
            painter.drawText(row, Qt::AlignCenter, m_items.at(i));
        } else {
            const QRect row(0, y, width(), m_rowHeight);
            painter.fillRect(row, QColor(m_backgroundColor));
            painter.setPen(QColor(QStringLiteral("#444444")));
            painter.drawText(row, Qt::AlignCenter, m_items.at(i));
        }
    }

    if (m_items.isEmpty())
        return;
    // Icons go last, since the row fills would cover them. Their positions are fixed and 40 apart
    // while the rows follow m_rowHeight, so the two must be changed together.
    painter.drawPixmap(35, 52, 18, 18, QPixmap(QStringLiteral(":/mainwindow/homepage_label")));
    if (m_freeBookingOffered) {
        painter.drawPixmap(35, 92, 18, 18, QPixmap(QStringLiteral(":/mainwindow/free_app_label")));
        painter.drawPixmap(35, 132, 20, 20, QPixmap(QStringLiteral(":/mainwindow/appointment_label")));
    } else {
        painter.drawPixmap(35, 92, 18, 18, QPixmap(QStringLiteral(":/mainwindow/appointment_label")));
    }
}

// ---- UITutor --------------------------------------------------------------------------------

UITutor::UITutor(QWidget* parent)
    : QWidget(parent)
{
    initUi();
}

void UITutor::initUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_homePage = new UIHomePage(m_stack);
    m_freeAppointmentPage = new UIFreeAppointmentPage(m_stack);
    m_stack->addWidget(m_homePage);
    m_stack->addWidget(m_freeAppointmentPage);
    m_stack->setCurrentWidget(m_homePage);
    connect(m_homePage, &UIHomePage::sigHideMainWnd, this, [this](bool hide) { emit sigHideMainWnd(hide); });
}

QWidget* UITutor::currentPage() const
{
    return m_stack->currentWidget();
}

void UITutor::showHomePage(int page)
{
    m_stack->setCurrentWidget(m_homePage);
    m_homePage->loadPage(page);
}

// With booked false the page appears as it was left, so a booking made through the form still
// shows its confirmation.
void UITutor::showFreeAppointment(bool booked)
{
    if (booked)
        m_freeAppointmentPage->showFinished();
    m_stack->setCurrentWidget(m_freeAppointmentPage);
}

// Unlike showHomePage(), this does not itself switch the stack's current page.
void UITutor::openBookingPage()
{
    m_homePage->openBookingPage();
}

void UITutor::checkOnceDetect()
{
    m_homePage->checkOnceDetect();
}

// ---- UIFullTimeTutor ------------------------------------------------------------------------------

UIFullTimeTutor::UIFullTimeTutor(QWidget* parent)
    : QWidget(parent)
{
    initUi();
}

void UIFullTimeTutor::initUi()
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_optionControl = new UIOptionControl(this);
    m_tutor = new UITutor(this);
    layout->addWidget(m_optionControl);
    layout->addWidget(m_tutor);
    m_optionControl->setTitle(tr("专职家教"));

    connect(m_optionControl, &UIOptionControl::currentItemChanged, this, &UIFullTimeTutor::optionControlItemChanged);
    connect(m_tutor, &UITutor::sigHideMainWnd, this, [this](bool hide) { emit sigHideMainWnd(hide); });
}

void UIFullTimeTutor::refresh()
{
    ++m_refreshCount;
    m_optionControl->checkAppointment();
    m_optionControl->resetCurrent();
    m_tutor->showHomePage(1);
}

void UIFullTimeTutor::checkOnceDetect()
{
    m_tutor->checkOnceDetect();
}

// Index 1 means free booking when the menu has that item and the booking page when it does not. A
// new menu entry therefore has to be added to both branches here, and to the icons in
// paintEvent().
void UIFullTimeTutor::optionControlItemChanged(int _index)
{
    if (m_optionControl->hasFreeBooking()) {
        if (_index == 0)
            m_tutor->showHomePage(1);
        else if (_index == 1)
            m_tutor->showFreeAppointment(m_optionControl->isFreeBooked());
        else if (_index == 2)
            m_tutor->openBookingPage();
    } else {
        if (_index == 0)
            m_tutor->showHomePage(1);
        else if (_index == 1)
            m_tutor->openBookingPage();
    }
}
