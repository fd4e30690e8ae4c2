#pragma once
// The chat view's page. It never leaves the compiled-in resources: web
// addresses go to the desktop's handler, everything else is refused.

#include <QWebEnginePage>

class CtrlWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit CtrlWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};
