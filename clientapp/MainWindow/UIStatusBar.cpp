/*
 * Builds a thin strip of three state icons, a text and a reconnect button, and switches them by
 * one state number. Only the text shows until setStatus is first called. The strip does no
 * networking and runs no countdown: the caller passes in each new state, and a click on the button
 * leaves as sigReConnect.
 */
#include "MainWindow/UIStatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>

UIStatusBar::UIStatusBar(QWidget* parent)
    : QWidget(parent)
    , m_connecting(new QLabel(this))
    , m_connected(new QLabel(this))
    , m_disconnected(new QLabel(this))
    , m_status(new QLabel(QStringLiteral("正在连接通讯服务器..."), this))
    , m_reconnect(new QPushButton(QStringLiteral("重新连接(10s)"), this))
    , m_movie(new QMovie(QStringLiteral(":/mainwindow/connecting"), QByteArray(), this))
{
    initUi();
}

void UIStatusBar::initUi()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::All, QPalette::Window, QColor("#F5F5F5"));
    setPalette(palette);
    setFixedHeight(23);

    m_connecting->setObjectName(QStringLiteral("connectingLabel"));
    m_connected->setObjectName(QStringLiteral("connectedLabel"));
    m_disconnected->setObjectName(QStringLiteral("disconnectedLabel"));
    for (QLabel* icon : {m_connecting, m_connected, m_disconnected}) {
        icon->setFixedSize(18, 18);
        icon->setAlignment(Qt::AlignCenter);
        icon->hide();
    }
    m_movie->setScaledSize(QSize(18, 18));
    m_connecting->setMovie(m_movie);
    // Started once here and left alone by setStatus, so state 1 only has to show the label.
    m_movie->start();

    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setFixedHeight(23);
    m_status->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_reconnect->setObjectName(QStringLiteral("reconnectButton"));
    m_reconnect->setFixedSize(120, 20);
    m_reconnect->setCursor(Qt::PointingHandCursor);
    m_reconnect->hide();
    connect(m_reconnect, &QPushButton::clicked, this, &UIStatusBar::sigReConnect);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // The stretches at both ends centre the group. Hidden widgets take no room in the layout, so
    // the group recentres as the state changes.
    layout->addStretch();
    layout->addWidget(m_connecting);
    layout->addWidget(m_connected);
    layout->addWidget(m_disconnected);
    layout->addWidget(m_status);
    layout->addSpacing(30);
    layout->addWidget(m_reconnect);
    layout->addStretch();
}

void UIStatusBar::setStatus(const int& state, const QString& text)
{
    if (state < 0 || state > 4)
        return;
    // Visibility follows from the new state alone, so nothing of the old one needs undoing: going
    // from 3 to 2 hides the button and swaps the icons.
    m_connecting->setVisible(state == 1);
    m_connected->setVisible(state == 2);
    m_disconnected->setVisible(state >= 3);
    m_reconnect->setVisible(state >= 3);
    // Here the text is only a number and goes into the button: "7" gives "重新连接(7s)".
    if (state == 3) {
        m_status->setText(QStringLiteral("通讯服务器连接失败"));
        m_reconnect->setText(QStringLiteral("重新连接(%1s)").arg(text));
    } else {
        m_status->setText(text);
        // The button still carries the last countdown from state 3, so state 4 must write the
        // plain caption.
        if (state == 4)
            m_reconnect->setText(QStringLiteral("重新连接"));
    }
}
