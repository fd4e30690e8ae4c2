#include "web/CtrlWebPage.h"

#include <QDesktopServices>
#include <QUrl>

#include "OutsideAddress.h"

CtrlWebPage::CtrlWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
}

bool CtrlWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("qrc"))
        return true;
    // Only web addresses go out: a file, a script, data or a custom scheme
    // handed to the desktop could open or run anything.
    if (outsideaddress::isWebAddress(url.toString()))
        QDesktopServices::openUrl(url);
    return false;
}
