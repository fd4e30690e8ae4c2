/*
 * Carries what happens in a web view to a listener, with the handler in between. A QCefBrowser
 * installs its own page and forwards the page's signals to the handler, which passes them on as
 * Notify calls if a listener is set. A popup request becomes a PopupCatcher that reports the
 * target address and loads nothing. A failed load is looked up by script in the engine's own error
 * page and then replaced by the program's page. Handler and views may end in either order, so the
 * links between them are guarded or tied to the handler's life.
 */
#include "QCefClientHandler.h"

#include "BrowserSupport.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEngineContextMenuData>
#include <QWebEngineHistory>
#include <QWebEngineProfile>

namespace {

// Ids start at 1, so 0 is not handed out. The counter has no lock and expects calls from one
// thread.
int nextBrowserId()
{
    static int id = 0;
    return ++id;
}

// Stands in for the window a popup would have got: it reports the first address
// the popup asks for and never loads anything itself.
class PopupCatcher : public QWebEnginePage {
public:
    // The opener is also the QObject parent, so a catcher that is not asked to load a main frame
    // is destroyed with the opener.
    PopupCatcher(QWebEngineProfile* profile, QCefClientHandler* handler, QCefBrowser* opener)
        : QWebEnginePage(profile, opener), m_handler(handler), m_opener(opener)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // deleteLater() takes effect back in the event loop, so further requests can still arrive;
        // `m_done` keeps the popup from being reported twice. Subframe requests are refused
        // without a report.
        if (isMainFrame && !m_done) {
            m_done = true;
            if (m_handler && m_opener)
                m_handler->OnBeforePopup(m_opener, url);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QCefClientHandler> m_handler;
    QPointer<QCefBrowser> m_opener;
    bool m_done = false;
};

// The page of a QCefBrowser; it differs from the stock page in answering a request for a new
// window with a catcher. Once the handler or the browser is gone it returns null, and the popup is
// dropped.
class QCefPage : public QWebEnginePage {
public:
    QCefPage(QWebEngineProfile* profile, QCefClientHandler* handler, QCefBrowser* browser)
        : QWebEnginePage(profile, browser), m_handler(handler), m_browser(browser)
    {
    }

protected:
    QWebEnginePage* createWindow(WebWindowType) override
    {
        if (!m_handler || !m_browser)
            return nullptr;
        return new PopupCatcher(profile(), m_handler, m_browser);
    }

private:
    QPointer<QCefClientHandler> m_handler;
    QPointer<QCefBrowser> m_browser;
};

struct MenuLabel {
    QWebEnginePage::WebAction action;
    const char* label;
};

// Print and Delete have no counterpart among the engine's menu actions here.
const MenuLabel kPageLabels[] = {
    {QWebEnginePage::Back, "后退"},
    {QWebEnginePage::Forward, "前进"},
    {QWebEnginePage::ViewSource, "查看源代码"},
    {QWebEnginePage::Reload, "刷新"},
    {QWebEnginePage::ReloadAndBypassCache, "强制刷新"},
    {QWebEnginePage::Stop, "停止加载"},
    {QWebEnginePage::Redo, "重复"},
};

// Redo is in both tables on purpose of order: the table applied last sets its text.
const MenuLabel kEditableLabels[] = {
    {QWebEnginePage::Undo, "撤销"},
    {QWebEnginePage::Redo, "重做"},
    {QWebEnginePage::Cut, "剪切"},
    {QWebEnginePage::Copy, "复制"},
    {QWebEnginePage::Paste, "粘贴"},
    {QWebEnginePage::SelectAll, "全选"},
};

// Changes just entries the engine put into this menu and adds none. The action belongs to the page
// and keeps its text after the menu closes, which is why the page rows are applied again at each
// opening.
void relabel(QMenu* menu, QWebEnginePage* page, const MenuLabel& entry)
{
    QAction* action = page->action(entry.action);
    if (action && menu->actions().contains(action))
        action->setText(QString::fromUtf8(entry.label));
}

} // namespace

// `handler` is the context object of the connections, so they end when it is destroyed and the
// lambdas do not run after that.
QCefBrowser::QCefBrowser(QCefClientHandler* handler, QWebEngineProfile* profile, QWidget* parent)
    : QWebEngineView(parent), m_handler(handler), m_id(nextBrowserId())
{
    setPage(new QCefPage(profile, handler, this));
    QWebEnginePage* p = page();
    connect(p, &QWebEnginePage::urlChanged, handler, [this](const QUrl& url) {
        if (m_handler)
            m_handler->OnAddressChange(this, url);
    });
    connect(p, &QWebEnginePage::titleChanged, handler, [this](const QString& title) {
        if (m_handler)
            m_handler->OnTitleChange(this, title);
    });
    connect(p, &QWebEnginePage::loadStarted, handler, [this]() {
        if (m_handler)
            m_handler->OnLoadingStateChange(this, true, history()->canGoBack(), history()->canGoForward());
    });
    connect(p, &QWebEnginePage::loadFinished, handler, [this](bool ok) {
        if (!m_handler)
            return;
        // The end of loading is reported before the error check, whose answer comes later and may
        // start another load for the replacement page.
        m_handler->OnLoadingStateChange(this, false, history()->canGoBack(), history()->canGoForward());
        if (!ok)
            m_handler->checkFailedLoad(this);
    });
    // destroyed() is emitted when the QCefBrowser part of the object is already gone, so the id is
    // copied beforehand and no member is read here.
    connect(this, &QObject::destroyed, handler, [handler, id = m_id]() { handler->OnBeforeClose(id); });
}

void QCefBrowser::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = page()->createStandardContextMenu();
    if (!menu)
        return;
    if (m_handler)
        m_handler->OnBeforeContextMenu(this, menu, page()->contextMenuData().isContentEditable());
    // popup() returns while the menu is still open, so the menu cannot be freed here; this
    // attribute deletes it on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose, true);
    menu->popup(event->globalPos());
}

QCefClientHandler::QCefClientHandler(QObject* parent) : QObject(parent) {}

// The first browser is kept and announced. Others are ignored while it is held, so NotifyCreated
// is not repeated for them.
void QCefClientHandler::OnAfterCreated(QCefBrowser* browser)
{
    if (m_browser || !browser)
        return;
    m_browser = browser;
    m_browserId = browser->identifier();
    if (m_listener)
        m_listener->NotifyCreated();
}

// Compares ids because the browser is already being destroyed; the closing of another view leaves
// the kept one in place.
void QCefClientHandler::OnBeforeClose(int browserId)
{
    if (browserId == m_browserId)
        m_browser.clear();
}

bool QCefClientHandler::OnBeforePopup(QCefBrowser* browser, const QUrl& targetUrl)
{
    if (m_listener)
        m_listener->NotifyNewPage(targetUrl.toString(), browser ? browser->effectiveWinId() : WId(0));
    // PopupCatcher does not use this result; the popup is stopped by its refusal to navigate.
    return true;
}

void QCefClientHandler::OnAddressChange(QCefBrowser*, const QUrl& url)
{
    if (m_listener)
        m_listener->NotifyAddress(url.toString());
}

void QCefClientHandler::OnTitleChange(QCefBrowser* browser, const QString& title)
{
    if (m_listener)
        m_listener->NotifyTitle(browser, title);
}

void QCefClientHandler::OnLoadingStateChange(QCefBrowser*, bool isLoading, bool canGoBack, bool canGoForward)
{
    if (!m_listener)
        return;
    m_listener->NotifyLoading(isLoading);
    m_listener->NotifyNavState(canGoBack, canGoForward);
}

void QCefClientHandler::OnLoadError(QCefBrowser* browser, int errorCode, const QString& errorText,
                                    const QString& failedUrl)
{
    // -3 is ERR_ABORTED, as when a new navigation cuts off the old one; the page on screen is then
    // left alone.
    if (errorCode == -3 || !browser)
        return;
    browser->page()->setHtml(pagora::loadErrorPage(failedUrl, errorText, errorCode), QUrl(failedUrl));
}

void QCefClientHandler::checkFailedLoad(QCefBrowser* browser)
{
    // The engine does not hand out the error of a failed load; the error page it
    // shows in its place names it. A load that was merely aborted shows none.
    const QUrl failedUrl = browser->page()->requestedUrl();
    // The script's answer arrives later, when the view or the handler may be gone. The guarded
    // pointers turn null in that case, and the answer is discarded.
    QPointer<QCefBrowser> guard(browser);
    QPointer<QCefClientHandler> self(this);
    browser->page()->runJavaScript(
        QStringLiteral("(function(){try{return (typeof loadTimeData!=='undefined'&&loadTimeData.data_&&"
                       "loadTimeData.data_.errorCode)||'';}catch(e){return '';}})()"),
        [guard, self, failedUrl](const QVariant& result) {
            const QString name = result.toString();
            if (!guard || !self || name.isEmpty())
                return;
            if (guard->page()->requestedUrl() != failedUrl)
                return; // a newer navigation has taken over
            // For ERR_CONNECTION_REFUSED this passes -102 and "net::ERR_CONNECTION_REFUSED", so
            // the page ends in "with error net::ERR_CONNECTION_REFUSED (-102)."
            self->OnLoadError(guard, pagora::netErrorCode(name), QStringLiteral("net::") + name,
                              failedUrl.toString());
        });
}

void QCefClientHandler::OnBeforeContextMenu(QCefBrowser* browser, QMenu* menu, bool editable)
{
    if (!browser || !menu)
        return;
    // The page rows always apply, the editable rows last, so Redo reads "重做" in a field.
    for (const MenuLabel& entry : kPageLabels)
        relabel(menu, browser->page(), entry);
    if (editable) {
        for (const MenuLabel& entry : kEditableLabels)
            relabel(menu, browser->page(), entry);
    }
}
