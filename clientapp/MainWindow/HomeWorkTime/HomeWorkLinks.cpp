#include "MainWindow/HomeWorkTime/HomeWorkLinks.h"

#include <QUrl>

#include "Utils/ServiceConfig.h"

namespace homework {

namespace {

// The target is one query value of the redirect, so it is percent-encoded.
QString throughLogin(const QString& target)
{
    return ServiceConfig::loginRedirectHost() + QStringLiteral("/login/v/?url=")
        + QString::fromUtf8(QUrl::toPercentEncoding(target));
}

} // namespace

QString tryoutPage()
{
    return throughLogin(ServiceConfig::withScheme(ServiceConfig::questionHost(), "http")
                        + QStringLiteral("/tutorial_exp/"));
}

QString coachingRecordPage()
{
    return throughLogin(ServiceConfig::withScheme(ServiceConfig::mainWebHost(), "http")
                        + QStringLiteral("/study_report/ask_report.php"));
}

QString webChatPage()
{
    return throughLogin(ServiceConfig::webChatUrl());
}

} // namespace homework
