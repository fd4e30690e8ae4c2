/*
 * Registers three GET routes that need no state between requests. The redirect route reads the
 * decoded "url" parameter and decides by its path alone: a picture name gets a generated PNG,
 * anything else a page that shows the target as a link. The other two routes answer with fixed
 * pages.
 */
#include "TutorDemo.h"

#include <QUrl>

#include "DemoFamilies.h"
#include "StandinHttpServer.h"

namespace standin {

namespace {

// Escapes the title only; the body goes in as markup, so callers must escape what they put there.
HttpResponse page(const QString& title, const QString& body)
{
    const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                        "<body><h1>%1</h1>%2</body></html>")
                             .arg(title.toHtmlEscaped(), body);
    return HttpResponse::text(html.toUtf8(), "text/html; charset=utf-8");
}

bool isPicturePath(const QString& path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg"))
        || lower.endsWith(QLatin1String(".jpeg"));
}

} // namespace

void installTutorDemo(StandinHttpServer& server)
{
    server.on("GET", "/login/v/", [](const HttpRequest& request) {
        const QUrl target(request.queryValue(QStringLiteral("url")));
        if (isPicturePath(target.path())) {
            // One colour per picture name, so different tutors look different.
            const unsigned int rgb = 0x406080u + (qHash(target.path()) & 0x3f3f3fu);
            // The mask adds at most 0x3f to each channel, so red stays within 0x40 to 0x7f and no
            // sum carries into the next channel.
            return HttpResponse::text(demoPicturePng(90, 90, rgb), "image/png");
        }
        const QString shown = target.toString().toHtmlEscaped();
        return page(QStringLiteral("登录跳转"),
                    QStringLiteral("<p><a href=\"%1\">%1</a></p>").arg(shown));
    });
    server.on("GET", "/solo/login.html", [](const HttpRequest&) {
        return page(QStringLiteral("预约课程"), QStringLiteral("<p>选择老师和时间，预约一对一课程。</p>"));
    });
    server.on("GET", "/webchat/", [](const HttpRequest&) {
        return page(QStringLiteral("在线咨询"), QStringLiteral("<p>课程顾问稍后回复您。</p>"));
    });
}

} // namespace standin
