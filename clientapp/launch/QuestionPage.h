#pragma once
// A question's page on the question host, opened in Pagora through the
// login-redirect host so that the user is logged in there.

#include <QString>

namespace launch {

// The login-redirect address that opens `target` with the user logged in;
// `target` travels percent-encoded as the one value of "url".
QString loginRedirectAddress(const QString& target);
// "/forum/<id>/?channel=tv_ask" on the question host (plain http), through
// the login redirect; the id stays one path segment whatever it holds.
QString questionPageAddress(const QString& questionId);
// Starts Pagora on the process-wide launcher with the question's page and the
// session's account; nothing happens while the Pagora it started still runs.
void openQuestionPage(const QString& questionId);

} // namespace launch
