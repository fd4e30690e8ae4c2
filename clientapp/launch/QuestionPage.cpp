/*
 * Builds a question's address, wraps it in the login redirect and hands it to the shared launcher
 * together with the session's account.
 */
#include "launch/QuestionPage.h"

#include "Utils/ServiceConfig.h"
#include "Utils/Session.h"
#include "launch/StartExternalProcess.h"

#include <QUrl>

namespace launch {

QString loginRedirectAddress(const QString& target)
{
    return ServiceConfig::loginRedirectHost() + QStringLiteral("/login/v/?url=")
           + QString::fromUtf8(QUrl::toPercentEncoding(target));
}

QString questionPageAddress(const QString& questionId)
{
    // The id is encoded here and again inside the whole target: "a/b" becomes "a%2Fb", then
    // "a%252Fb". Undoing the outer encoding therefore still leaves one path segment.
    return loginRedirectAddress(ServiceConfig::withScheme(ServiceConfig::questionHost(), "http")
                                + QStringLiteral("/forum/")
                                + QString::fromUtf8(QUrl::toPercentEncoding(questionId))
                                + QStringLiteral("/?channel=tv_ask"));
}

void openQuestionPage(const QString& questionId)
{
    StartExternalProcessEx::instance()->start(QStringLiteral("Pagora.exe"), questionPageAddress(questionId),
                                              currentUserName, currentUserPwdHash);
}

} // namespace launch
