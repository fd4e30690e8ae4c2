#pragma once
// The widget that hosts Pagora's one browser. The browser is created the first
// time the widget is shown or resized to a usable size, and only once.

#include "QCefClientHandler.h"

#include <QAtomicInt>
#include <QMutex>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QWebEngineProfile;

class QCefWebView : public QWidget, public QCefClientHandler::Listener {
    Q_OBJECT
public:
    enum BrowserState { None, Creating, Created };

    // `profile` defaults to the engine profile of the program.
    explicit QCefWebView(const QString& url, QWidget* parent = nullptr, QWebEngineProfile* profile = nullptr);
    ~QCefWebView() override;

    bool createBrowser(const QSize& size);
    void resizeBrowser(const QSize& size);
    bool loadUrl(const QUrl& url);
    void runJavaScript(const QString& code);

    QCefBrowser* browser() const;
    BrowserState browserState() const { return BrowserState(m_state.loadAcquire()); }
    QUrl url() const { return m_url; }
    // The address of the browser's main frame; empty without a browser.
    QUrl mainFrameUrl() const;

    // Listener.
    bool NotifyNewPage(const QString& url, WId browserWindow) override;
    void NotifyAddress(const QString& url) override;
    void NotifyLoading(bool isLoading) override;
    void NotifyNavState(bool canGoBack, bool canGoForward) override;
    void NotifyCreated() override;
    void NotifyTitle(QCefBrowser* browser, const QString& title) override;

signals:
    void titleChanged(const QString& title);
    void urlChanged(const QUrl& url);
    void loadStarted();
    void loadFinished(bool ok);
    void onNewPage(const QString& url);
    void navStateChanged(bool canGoBack, bool canGoForward);

public slots:
    void back();
    void forward();
    void reload();
    void stop();
    void setUrl(const QUrl& url);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAtomicInt m_state{None};
    QAtomicInt m_resizePending{0};
    QUrl m_url;
    QMutex m_mutex;
    QPointer<QCefClientHandler> m_handler;
    QPointer<QCefBrowser> m_browserWidget;
    QWebEngineProfile* m_profile;
};
