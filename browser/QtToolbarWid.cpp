/*
 * Lays out three flat icon buttons in a strip 28 pixels high and passes their clicks on as the
 * toolbar's own signals. It holds no reference to a browser: the owner connects the signals and
 * reports the history state through setNavBackAndForward().
 */
#include "QtToolbarWid.h"

#include "BrowserSupport.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QtGlobal>
#include <QPushButton>

QtToolbarWid::QtToolbarWid(QWidget* parent) : QWidget(parent)
{
    // Comes before initUi(), which looks its icons up by resource path.
    initBrowserResources();
    initUi();
}

void QtToolbarWid::setNavBackAndForward(bool canGoBack, bool canGoForward)
{
    // Both buttons start enabled and stay so until the first report arrives.
    m_back->setEnabled(canGoBack);
    m_forward->setEnabled(canGoForward);
}

void QtToolbarWid::initUi()
{
    setFixedHeight(28);

    auto makeButton = [this](const QString& icon, const QString& tip) {
        auto* button = new QPushButton(this);
        button->setFixedSize(28, 28);
        button->setIconSize(QSize(24, 24));
        button->setFlat(true);
        button->setIcon(QIcon(icon));
        button->setToolTip(tip);
        return button;
    };
    // The back button shows its hover image all the time.
    m_back = makeButton(QStringLiteral(":/btn_back_hover"), tr("后退"));
    m_forward = makeButton(QStringLiteral(":/btn_forward"), tr("前进"));
    m_refresh = makeButton(QStringLiteral(":/btn_refresh"), tr("刷新"));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_back);
    layout->addWidget(m_forward);
    layout->addWidget(m_refresh);
    // Takes up the spare width, so the buttons stay together at the left.
    layout->addStretch();
    layout->setContentsMargins(5, 0, 0, 0);

    connect(m_back, &QPushButton::clicked, this, &QtToolbarWid::signalBackwardBtn);
    connect(m_forward, &QPushButton::clicked, this, &QtToolbarWid::signalForwardBtn);
    connect(m_refresh, &QPushButton::clicked, this, &QtToolbarWid::signalRefreshBtn);
}
