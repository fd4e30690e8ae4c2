#include "BrowserPages.h"

namespace standin {

namespace {

// client() posts synchronously, so it returns only after the server has answered. The arguments
// object is copied into a real array first: client('a', 1) sends args as ["a",1]. param() gives
// null for a missing name, which lets the pages fall back with `||`.
const char kClientScript[] = R"(
function client() {
  var x = new XMLHttpRequest();
  x.open('POST', '/browser/record', false);
  x.setRequestHeader('Content-Type', 'application/json');
  x.send(JSON.stringify({args: Array.prototype.slice.call(arguments), page: location.href}));
}
function param(name) { return new URLSearchParams(location.search).get(name); }
)";

HttpResponse page(const QByteArray& title, const QByteArray& script, const QByteArray& body)
{
    // The parts are joined without escaping, so callers pass finished HTML and script. The script
    // sits in the head and runs before the body exists, which is why the pages wait for the load
    // event.
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title
        + "</title><script>" + kClientScript + script + "</script></head><body>" + body + "</body></html>";
    // no-store keeps a reload or a repeated visit from being served out of the browser's cache.
    return HttpResponse::text(html, "text/html; charset=utf-8").setHeader("Cache-Control", "no-store");
}

} // namespace

void installBrowserPages(StandinHttpServer& server)
{
    server.on("POST", "/browser/record", [](const HttpRequest&) { return HttpResponse::json("{\"ok\":true}"); });

    // The sessionStorage mark survives the reload, so reloadOnce reloads a single time. The
    // default 300 ms before going to next leaves room for the reload at 100 ms; the reloaded page
    // then starts that wait again. Fixed positions let a click at a known point, such as 120,140,
    // hit the link.
    server.on("GET", "/browser/client.html", [](const HttpRequest&) {
        return page("Kobalu stand-in",
                    R"(
window.addEventListener('load', function () {
  if (param('reloadOnce') && !sessionStorage.getItem('reloaded')) {
    sessionStorage.setItem('reloaded', '1');
    setTimeout(function () { location.reload(); }, 100);
  }
  var next = param('next');
  if (next) setTimeout(function () { location.href = next; }, Number(param('wait') || 300));
});)",
                    "<h1>Kobalu stand-in</h1><p><a id=\"next\" style=\"position:absolute;left:20px;top:120px;width:200px;"
                    "height:40px;display:block\" href=\"/browser/client.html?step=link\">next</a></p>"
                    "<textarea id=\"field\" style=\"position:absolute;left:20px;top:200px;width:300px;"
                    "height:100px\"></textarea>");
    });

    // The link is clicked by script once the page has loaded, so the new-window request needs no
    // user input.
    server.on("GET", "/browser/target-blank.html", [](const HttpRequest&) {
        return page("target blank",
                    R"(
window.addEventListener('load', function () {
  var a = document.getElementById('pop');
  a.href = param('to') || '/browser/client.html?via=blank';
  a.click();
});)",
                    "<a id=\"pop\" target=\"_blank\" href=\"#\">open</a>");
    });

    server.on("GET", "/browser/window-open.html", [](const HttpRequest&) {
        return page("window open",
                    "window.addEventListener('load', function () {"
                    " window.open(param('to') || '/browser/client.html?via=open'); });",
                    "<p>window.open</p>");
    });

    // None of the five calls names a page on this server. The opener then moves on by itself,
    // after 800 ms unless wait says otherwise, so reaching after=empty shows that it is still
    // running.
    server.on("GET", "/browser/window-open-empty.html", [](const HttpRequest&) {
        return page("window open empty",
                    R"(
window.addEventListener('load', function () {
  window.open();
  window.open('');
  window.open('about:blank');
  window.open('data:text/html,<p>data</p>');
  window.open('javascript:void(0)');
  setTimeout(function () { location.href = '/browser/client.html?after=empty'; }, Number(param('wait') || 800));
});)",
                    "<p>empty popups</p>");
    });

    // The change comes 50 ms after load, so the first title is in place before the second replaces
    // it.
    server.on("GET", "/browser/title.html", [](const HttpRequest&) {
        return page("first title",
                    "window.addEventListener('load', function () {"
                    " setTimeout(function () { document.title = 'Kobalu title changed'; }, 50); });",
                    "<h1>Kobalu stand-in</h1><p>The title of this page changes after the load.</p>");
    });

    server.on("GET", "/browser/slow.html", [](const HttpRequest& request) {
        bool ok = false;
        int ms = request.queryValue(QStringLiteral("ms")).toInt(&ok);
        HttpResponse response = page("slow", "", "<p>slow</p>");
        // A missing or non-numeric ms gives 3000; ms=0 is a valid number and means no delay.
        response.delayMs = ok ? ms : 3000;
        return response;
    });
}

} // namespace standin
