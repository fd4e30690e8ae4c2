#pragma once
// The engine client of Pagora's one browser: keeps the browser, turns popups into
// navigations of the same view, replaces failed loads with a short error page,
// labels the context menu in Chinese and passes address, title, loading and
// history state on to its listener (the view).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

class QMenu;
class QWebEngineProfile;
class QCefClientHandler;

// The engine's browser: a web view whose page reports to the client handler.
class QCefBrowser : public QWebEngineView {
    Q_OBJECT
public:
    QCefBrowser(QCefClientHandler* handler, QWebEngineProfile* profile, QWidget* parent);
    int identifier() const { return m_id; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<QCefClientHandler> m_handler;
    int m_id;
};

class QCefClientHandler : public QObject {
    Q_OBJECT
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual bool NotifyNewPage(const QString& url, WId browserWindow) = 0;
        virtual void NotifyAddress(const QString& url) = 0;
        virtual void NotifyLoading(bool isLoading) = 0;
        virtual void NotifyNavState(bool canGoBack, bool canGoForward) = 0;
        virtual void NotifyCreated() = 0;
        virtual void NotifyTitle(QCefBrowser* browser, const QString& title) = 0;
    };

    explicit QCefClientHandler(QObject* parent = nullptr);

    void setListener(Listener* listener) { m_listener = listener; }
    QCefBrowser* GetBrowser() const { return m_browser; }

    // Life span.
    void OnAfterCreated(QCefBrowser* browser);
    // The browser is going away; `browserId` is all that is left of it.
    void OnBeforeClose(int browserId);
    // Answers true: the popup is cancelled, its address goes to the listener.
    bool OnBeforePopup(QCefBrowser* browser, const QUrl& targetUrl);

    // Display.
    void OnAddressChange(QCefBrowser* browser, const QUrl& url);
    void OnTitleChange(QCefBrowser* browser, const QString& title);

    // Load.
    void OnLoadingStateChange(QCefBrowser* browser, bool isLoading, bool canGoBack, bool canGoForward);
    void OnLoadError(QCefBrowser* browser, int errorCode, const QString& errorText, const QString& failedUrl);

    // Context menu: relabels the engine's own items; adds and removes nothing.
    void OnBeforeContextMenu(QCefBrowser* browser, QMenu* menu, bool editable);

private:
    friend class QCefBrowser;
    // A finished load that failed: asks the engine's own error page which error it shows.
    void checkFailedLoad(QCefBrowser* browser);

    QPointer<QCefBrowser> m_browser;
    Listener* m_listener = nullptr;
    int m_browserId = 0;
};
