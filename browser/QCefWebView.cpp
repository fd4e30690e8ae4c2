/*
 * Creates the browser widget late, keeps it as large as its host, forwards navigation commands to
 * the page and turns the client handler's callbacks into Qt signals. The state goes from None
 * through Creating to Created: a show, a resize or setUrl() can start creation, and
 * NotifyCreated() ends it. Commands look the browser up through the handler and do nothing while
 * it has none.
 */
#include "QCefWebView.h"

#include "QCefClientApp.h"

#include <QMutexLocker>
#include <QResizeEvent>
#include <QShowEvent>
#include <QWebEnginePage>

QCefWebView::QCefWebView(const QString& url, QWidget* parent, QWebEngineProfile* profile)
    : QWidget(parent), m_url(url, QUrl::TolerantMode), m_profile(profile)
{
    setAttribute(Qt::WA_NativeWindow, true);
    // Without this, a native window for the view would make its ancestors native too.
    setAttribute(Qt::WA_DontCreateNativeAncestors, true);
}

QCefWebView::~QCefWebView()
{
    // The handler is a child object, deleted only later by the base class destructor. It must drop
    // its pointer first, or a late callback would reach a listener that is already destroyed.
    if (m_handler)
        m_handler->setListener(nullptr);
}

QCefBrowser* QCefWebView::browser() const
{
    return m_handler ? m_handler->GetBrowser() : nullptr;
}

QUrl QCefWebView::mainFrameUrl() const
{
    QCefBrowser* b = browser();
    return b ? b->page()->url() : QUrl();
}

bool QCefWebView::createBrowser(const QSize& size)
{
    // A size with a zero side is refused and leaves the state at None, so a later resize, say to
    // 800 x 600, can still create the browser.
    if (m_state.loadAcquire() != None || size.width() < 1 || size.height() < 1)
        return false;
    QMutexLocker lock(&m_mutex);
    // Checked again under the lock, since another caller may have left None after the first test.
    if (m_state.loadAcquire() != None)
        return false;

    QCefClientHandler* handler = new QCefClientHandler(this);
    m_handler = handler;
    handler->setListener(this);

    QWebEngineProfile* profile = m_profile ? m_profile : QCefClientApp::profile();
    QCefBrowser* created = new QCefBrowser(handler, profile, this);
    m_browserWidget = created;
    created->setGeometry(0, 0, size.width(), size.height());
    if (!m_url.isEmpty())
        created->page()->load(m_url);
    created->show();

    // The engine reports a new browser from its own turn of the event loop, so
    // nothing may use it before the caller has returned.
    QMetaObject::invokeMethod(
        handler, [handler, created = QPointer<QCefBrowser>(created)]() {
            // The browser can be deleted before this queued call runs; if the handler goes first,
            // Qt drops the call.
            if (created)
                handler->OnAfterCreated(created);
        },
        Qt::QueuedConnection);

    m_state.storeRelease(Creating);
    return true;
}

void QCefWebView::resizeBrowser(const QSize& size)
{
    if (QCefBrowser* b = browser())
        b->setGeometry(0, 0, size.width(), size.height());
}

bool QCefWebView::loadUrl(const QUrl& url)
{
    QCefBrowser* b = browser();
    if (url.isEmpty() || !b)
        return false;
    b->page()->load(m_url);
    return true;
}

void QCefWebView::runJavaScript(const QString& code)
{
    if (QCefBrowser* b = browser())
        b->page()->runJavaScript(code);
}

void QCefWebView::back()
{
    if (QCefBrowser* b = browser())
        b->page()->triggerAction(QWebEnginePage::Back);
}

void QCefWebView::forward()
{
    if (QCefBrowser* b = browser())
        b->page()->triggerAction(QWebEnginePage::Forward);
}

void QCefWebView::reload()
{
    if (QCefBrowser* b = browser())
        b->page()->triggerAction(QWebEnginePage::Reload);
}

void QCefWebView::stop()
{
    if (QCefBrowser* b = browser())
        b->page()->triggerAction(QWebEnginePage::Stop);
}

void QCefWebView::setUrl(const QUrl& url)
{
    if (url.isEmpty())
        return;
    // Stored before createBrowser(), which loads m_url into a new browser.
    m_url = url;
    createBrowser(size());
    loadUrl(m_url);
}

bool QCefWebView::NotifyNewPage(const QString& url, WId)
{
    emit onNewPage(url);
    return true;
}

void QCefWebView::NotifyAddress(const QString& url)
{
    emit urlChanged(QUrl(url));
}

void QCefWebView::NotifyLoading(bool isLoading)
{
    if (m_url.isEmpty())
        return;
    if (isLoading)
        emit loadStarted();
    else
        emit loadFinished(true);
}

void QCefWebView::NotifyNavState(bool canGoBack, bool canGoForward)
{
    emit navStateChanged(canGoBack, canGoForward);
}

void QCefWebView::NotifyCreated()
{
    m_state.storeRelease(Created);
    // Test and clear are one step, so several resizes during creation end in a single call here,
    // with the latest size.
    if (m_resizePending.testAndSetOrdered(1, 0))
        resizeBrowser(size());
}

void QCefWebView::NotifyTitle(QCefBrowser*, const QString& title)
{
    emit titleChanged(title);
}

void QCefWebView::showEvent(QShowEvent* event)
{
    createBrowser(size());
    resizeBrowser(size());
    QWidget::showEvent(event);
}

void QCefWebView::resizeEvent(QResizeEvent* event)
{
    switch (m_state.loadAcquire()) {
    case None:
        createBrowser(event->size());
        break;
    case Creating:
        // Only noted for now; NotifyCreated() applies the size once the browser is reported.
        m_resizePending.storeRelease(1);
        break;
    default:
        resizeBrowser(event->size());
        break;
    }
    QWidget::resizeEvent(event);
}
