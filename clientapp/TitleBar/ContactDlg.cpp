/*
 * Shows a small frameless contact box that can be dragged by its top strip and leads to the web
 * chat. The constructor builds the widgets and fills the text from ServiceConfig; after that both
 * buttons end the box, one through close() alone and the other through openOnlineConsulting(),
 * which starts the external program first. A background pixmap is optional and arrives through
 * setBackgroundImage(), after which paintEvent() draws it.
 */
#include "TitleBar/ContactDlg.h"

#include "Utils/ServiceConfig.h"
#include "Utils/Session.h"
#include "launch/StartExternalProcess.h"
#include "widgets/ScaledPixmap.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

QString ContactDlg::servicePhone()
{
    return ServiceConfig::servicePhone();
}

QString ContactDlg::serviceHours()
{
    return ServiceConfig::serviceHours();
}

ContactDlg::ContactDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing also destroys the object, so it has to live on the heap and a caller must not touch
    // it once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(321, 213);

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closePushButton"));
    m_closeButton->setFixedSize(12, 12);
    m_closeButton->setToolTip(QStringLiteral("关闭"));
    m_onlineButton = new QPushButton(QStringLiteral("在线咨询"), this);
    m_onlineButton->setObjectName(QStringLiteral("OnlinePushButton"));
    m_onlineButton->setFixedSize(242, 34);
    m_onlineButton->setCursor(Qt::PointingHandCursor);
    // A graphics effect can serve just one widget, which then owns it, so each button gets its
    // own. With offset 0 the blur spreads evenly on all sides.
    for (QPushButton* button : {m_closeButton, m_onlineButton}) {
        auto* shadow = new QGraphicsDropShadowEffect(button);
        shadow->setColor(Qt::gray);
        shadow->setBlurRadius(8);
        shadow->setOffset(0);
        button->setGraphicsEffect(shadow);
        button->setFocusPolicy(Qt::NoFocus);
    }

    m_title = new QLabel(QStringLiteral("咨询时间"), this);
    m_title->setObjectName(QStringLiteral("title_label"));
    m_title->setFixedSize(65, 16);
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("info_label"));
    m_info->setFixedSize(188, 38);
    m_info->setAlignment(Qt::AlignHCenter);
    m_info->setTextFormat(Qt::RichText);
    // Both values go into rich text, so they are escaped to keep an angle bracket or ampersand
    // from being read as markup. The two-argument arg() fills both places in one pass, so a %2
    // inside the first value stays plain text.
    m_info->setText(QStringLiteral("免费客服热线: <font color=#ff0000>%1</font><br>%2")
                        .arg(servicePhone().toHtmlEscaped(), serviceHours().toHtmlEscaped()));

    auto* top = new QHBoxLayout;
    top->addSpacing(10);
    top->addWidget(m_title);
    top->addStretch();
    top->addWidget(m_closeButton);
    top->addSpacing(5);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(10, 10, 10, 10);
    m_layout->addSpacing(10);
    m_layout->addLayout(top);
    m_layout->addSpacing(20);
    m_layout->addWidget(m_info, 0, Qt::AlignHCenter);
    m_layout->addSpacing(20);
    m_layout->addWidget(m_onlineButton, 0, Qt::AlignHCenter);
    m_layout->addSpacing(20);

    setStyleSheet(QStringLiteral("QLabel{font: 14px \"微软雅黑\";color: #333333;}"));

    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_onlineButton, &QPushButton::clicked, this, &ContactDlg::openOnlineConsulting);
}

void ContactDlg::setBackgroundImage(const QPixmap& pixmap)
{
    m_background = pixmap;
    update();
}

void ContactDlg::openOnlineConsulting()
{
    const QString url = ServiceConfig::loginRedirectHost() + QStringLiteral("/login/v/?url=") + ServiceConfig::webChatUrl();
    StartExternalProcessEx::instance()->start(QStringLiteral("Pagora.exe"), url, currentUserName, currentUserPwdHash);
    close();
}

void ContactDlg::keyPressEvent(QKeyEvent* event)
{
    // The box closes by its own button only.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void ContactDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->pos().y() <= 55) {
        m_dragging = true;
        m_pressPoint = event->pos();
    }
}

void ContactDlg::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    m_dragging = false;
}

void ContactDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Positions are relative to the box, so the difference to the press point is how far it must
    // move to bring that point back under the cursor: pressed at (100, 20), now at (110, 25), the
    // box moves by (10, 5).
    if (m_dragging)
        move(pos() + event->pos() - m_pressPoint);
}

void ContactDlg::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // The window is translucent, so without a pixmap nothing is painted behind the child widgets.
    if (m_background.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawScaled(painter, rect(), m_background);
}
