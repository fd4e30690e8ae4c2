#pragma once
// The service's web pages that the homework tab opens in Pagora, each through
// the login-redirect host so the student arrives logged in.

#include <QString>

namespace homework {

// The tryout of the help kinds (question host, "/tutorial_exp/").
QString tryoutPage();
// The student's record of past help (main web host, "/study_report/ask_report.php").
QString coachingRecordPage();
// The customer service's web chat (the "WebChatUrl" setting).
QString webChatPage();

} // namespace homework
