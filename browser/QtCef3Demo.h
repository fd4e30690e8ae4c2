#pragma once
// Pagora's one window: the toolbar above the view. It logs the user in on every
// finished load of a service page by calling the page's `client` function.

#include <QList>
#include <QUrl>
#include <QWidget>

class QtToolbarWid;
class QCefWebView;

class QtCef3Demo : public QWidget {
    Q_OBJECT
public:
    QtCef3Demo(const QString& userName, const QString& credential, const QString& url, QWidget* parent = nullptr);
    ~QtCef3Demo() override;

    QtToolbarWid* toolbar() const { return m_toolbar; }
    QCefWebView* view() const { return m_view; }
    QString loginScript() const { return m_loginScript; }

    static constexpr int kTopmostMs = 5000;

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void initUi();
    void bringToFront();
    void onLoadFinished();
    void openPopup(const QString& url);

    QtToolbarWid* m_toolbar = nullptr;
    QCefWebView* m_view = nullptr;
    QString m_url;
    QString m_userName;
    QString m_credential;
    QString m_loginScript;
    QList<QUrl> m_serviceHosts;
    int m_timerId = 0;
};
