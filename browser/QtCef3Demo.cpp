/*
 * Builds the window and wires toolbar and view together: button clicks become navigation, and the
 * view's history state comes back to enable or disable the buttons. Popup addresses open in the
 * same view if they pass the web address check. The login script is built once in initUi() and run
 * from onLoadFinished(). The window starts on top of others, and a timer ends that after
 * kTopmostMs.
 */
#include "QtCef3Demo.h"

#include "BrowserSupport.h"
#include "QCefWebView.h"
#include "OutsideAddress.h"
#include "QtToolbarWid.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QtGlobal>
#include <QScreen>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWindow>

QtCef3Demo::QtCef3Demo(const QString& userName, const QString& credential, const QString& url, QWidget* parent)
    : QWidget(parent), m_url(url), m_userName(userName), m_credential(credential)
{
    initBrowserResources();
    setWindowIcon(QIcon(QStringLiteral(":/logo")));
    setWindowTitle(QStringLiteral("Kobalu"));
    // Filled before initUi(), which shows the window and can so start the first load;
    // onLoadFinished() compares the page's address with this list.
    m_serviceHosts = pagora::serviceHosts(QCoreApplication::applicationDirPath());
    initUi();
}

QtCef3Demo::~QtCef3Demo() = default;

void QtCef3Demo::initUi()
{
    m_toolbar = new QtToolbarWid(this);
    m_view = new QCefWebView(m_url, this);

    auto* layout = new QVBoxLayout(this);
    layout->addSpacing(5);
    layout->addWidget(m_toolbar);
    layout->addSpacing(5);
    layout->addWidget(m_view);
    layout->setContentsMargins(0, 5, 0, 0);

    m_loginScript = pagora::buildLoginScript(m_userName, m_credential);

    // Set before show(), because changing a window flag on a visible window hides it.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    bringToFront();
    m_timerId = startTimer(kTopmostMs, Qt::PreciseTimer);

    connect(m_view, &QCefWebView::onNewPage, this, &QtCef3Demo::openPopup);
    connect(m_view, &QCefWebView::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_view, &QCefWebView::navStateChanged, m_toolbar, &QtToolbarWid::setNavBackAndForward);
    connect(m_toolbar, &QtToolbarWid::signalBackwardBtn, m_view, &QCefWebView::back);
    connect(m_toolbar, &QtToolbarWid::signalForwardBtn, m_view, &QCefWebView::forward);
    connect(m_toolbar, &QtToolbarWid::signalRefreshBtn, m_view, &QCefWebView::reload);
    connect(m_view, &QCefWebView::loadFinished, this, &QtCef3Demo::onLoadFinished);
}

void QtCef3Demo::bringToFront()
{
    winId(); // the native window has to exist before it can be raised
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void QtCef3Demo::openPopup(const QString& url)
{
    // Only web addresses: a popup must not turn the view to a script or local file.
    if (!outsideaddress::isWebAddress(url))
        return;
    m_view->setUrl(QUrl(url));
}

void QtCef3Demo::onLoadFinished()
{
    if (m_userName.isEmpty() || m_credential.isEmpty())
        return;
    // The address the page has now counts, not the one asked for: a redirect or a link may have
    // led to another host, and the script is built from the credential.
    if (!pagora::isServiceUrl(m_view->mainFrameUrl(), m_serviceHosts))
        return;
    m_view->runJavaScript(m_loginScript);
}

void QtCef3Demo::showEvent(QShowEvent* event)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const int w = available.width();
    const int h = available.height();
    // Three fifths of the screen with a fifth left on each side: an available area of 1920 x 1040
    // gives position 384, 208 and size 1152 x 624. This runs on each show event, so a window the
    // user moved is placed again.
    move(w / 5, h / 5);
    resize(w * 3 / 5, h * 3 / 5);
    QWidget::showEvent(event);
}

void QtCef3Demo::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId)
        return;
    // Leaving the top band must not hide and re-show the window, which a plain
    // setWindowFlag() would do; the native window is told directly.
    overrideWindowFlags(windowFlags() & ~Qt::WindowStaysOnTopHint);
    if (QWindow* native = windowHandle())
        native->setFlags(windowFlags());
    // A timer started with startTimer() repeats until it is killed, and this work is needed once.
    killTimer(m_timerId);
    m_timerId = 0;
}
