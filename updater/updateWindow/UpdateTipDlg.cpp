/*
 * Builds a frameless, fixed-size notice by hand: the constructor places labels and buttons at
 * pixel positions, and paintEvent draws the background beneath them. Both buttons end in sigClose,
 * the download button after opening the web page first. Neither hides the window itself, so
 * closing is up to whoever receives the signal. The three mouse handlers share the drag state and
 * stand in for the missing title bar.
 */
#include "UpdateTipDlg.h"

#include "UpdaterEnv.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace {
const char* kButtonStyle =
    "QPushButton{font-size:20px;color:#000000;border-radius: 4px 4px;border:2px solid #323232;}"
    "QPushButton::hover{color:#ffffff;background-color:#323232;}"
    "QPushButton::pressed{color:#ffffff;background-color:#323232;}";
}

UpdateTipDlg::UpdateTipDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // close() also deletes the object, so create it with new and don't touch the pointer
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(442, 273);
    setObjectName("updateTipDlg");

    m_title = new QLabel(QStringLiteral("提 示"), this);
    m_title->setGeometry(194, 28, 180, 30);
    m_title->setStyleSheet(QStringLiteral("QLabel{ font: 21px; 微软雅黑; }"));

    m_message = new QLabel(this);
    m_message->setObjectName("tipDlgMessage");
    m_message->setGeometry(95, 80, 260, 80);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(QStringLiteral("QLabel{ font: 20px; 微软雅黑; }"));
    m_message->setTextFormat(Qt::RichText);
    // As rich text the newlines count as mere white space; the two paragraphs make the line break.
    m_message->setText(QStringLiteral("<p>更新失败，建议您去官网</p>") + "\n\n" + QStringLiteral("<p>下载最新电脑Windows客户端！</p>"));

    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName("tipDlgCancel");
    m_cancel->setGeometry(61, 189, 132, 44);
    m_download = new QPushButton(QStringLiteral("去官网下载"), this);
    m_download->setObjectName("tipDlgDownload");
    m_download->setGeometry(248, 189, 132, 44);
    for (QPushButton* b : {m_cancel, m_download}) {
        b->setStyleSheet(QString::fromUtf8(kButtonStyle));
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(m_cancel, &QPushButton::clicked, this, &UpdateTipDlg::sigClose);
    connect(m_download, &QPushButton::clicked, this, &UpdateTipDlg::onDownloadClicked);
}

void UpdateTipDlg::onDownloadClicked()
{
    QDesktopServices::openUrl(QUrl(updater::mainWebHost() + "/downloads/appdownload.html?type=windows"));
    emit sigClose();
}

void UpdateTipDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), QPixmap(":/UpdateKobalu/update_step1"));
    painter.setPen(QColor(227, 227, 227));
    // With the width of 442 this runs from x 13 to 425, between the message (ending at y 160) and
    // the buttons (from 189).
    painter.drawLine(13, 165, width() - 17, 165);
}

void UpdateTipDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_lastX = event->globalX();
        m_lastY = event->globalY();
    }
    QDialog::mousePressEvent(event);
}

void UpdateTipDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        // Screen coordinates stay valid while the window itself moves. Example: window x 100, last
        // 500, now 507 gives 107, and 507 becomes the next reference.
        move(x() + event->globalX() - m_lastX, y() + event->globalY() - m_lastY);
        m_lastX = event->globalX();
        m_lastY = event->globalY();
    }
    QDialog::mouseMoveEvent(event);
}

void UpdateTipDlg::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
