#pragma once
// Test pages for Pagora, all below "/browser/". Every page defines the global
// `client` function, which posts its arguments as JSON ({"args": [...], "page":
// location.href}) to "/browser/record" before it returns.
//   /browser/client.html        ?next=<url>&wait=<ms> goes on to <url> after the load;
//                               ?reloadOnce=1 reloads itself once
//   /browser/target-blank.html  clicks a target=_blank link to ?to=<url>
//   /browser/window-open.html   calls window.open(?to=<url>)
//   /browser/window-open-empty.html  opens popups without a web address, then goes
//                               on to /browser/client.html?after=empty
//   /browser/title.html         changes its title after the load
//   /browser/slow.html          answers after ?ms=<ms> (default 3000)

#include "StandinHttpServer.h"

namespace standin {

void installBrowserPages(StandinHttpServer& server);

} // namespace standin
