#pragma once
// Demo pages around the full-time tutor tab that the demo service does not
// answer: the log-in redirect "/login/v/" (tutor pictures and the web chat go
// through it), the booking web page "/solo/login.html" and the web chat "/webchat/".

namespace standin {

class StandinHttpServer;

void installTutorDemo(StandinHttpServer& server);

} // namespace standin
