#pragma once
// Reading the chat page back: script results from the real web engine, and
// the lines of the page as a test compares them.

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>
#include <QtTest>
#include <memory>

#include "web/CtrlWebView.h"

namespace chatpage {

// The result of `script` in the view's page; an invalid QVariant when the
// engine gives none within the time.
inline QVariant eval(CtrlWebView* view, const QString& script, int timeoutMs = 10000)
{
    // Shared with the callback: an answer after the time-out lands here, not on a stack gone.
    struct Answer {
        QVariant value;
        bool done = false;
    };
    const auto answer = std::make_shared<Answer>();
    view->page()->runJavaScript(script, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
    });
    return QTest::qWaitFor([&] { return answer->done; }, timeoutMs) ? answer->value : QVariant();
}

inline bool waitReady(CtrlWebView* view, int timeoutMs = 20000)
{
    return QTest::qWaitFor([view] { return view->isPageReady(); }, timeoutMs);
}

// One entry per line of the page: its side ("left" or "right"), the text of
// its header, the text and the markup of its bubble, and the header's images.
struct Line {
    QString side;
    QString name;
    QString text;
    QString html;
    QStringList images;
};

inline QList<Line> lines(CtrlWebView* view)
{
    const QString script = QStringLiteral(R"(JSON.stringify(Array.from(
        document.querySelectorAll('#placeholder > .msg-wrap')).map(function (w) {
            var name = w.querySelector('.name');
            var msg = w.querySelector('.msg');
            var header = name ? name : w;
            return {
                side: w.classList.contains('right') ? 'right' : 'left',
                name: name ? name.textContent : '',
                text: msg ? msg.textContent : '',
                html: msg ? msg.innerHTML : '',
                images: Array.from(header.querySelectorAll(name ? 'img' : 'img.header')).map(function (i) {
                    return i.getAttribute('src'); })
            };
        })))");
    QList<Line> out;
    const QJsonArray array = QJsonDocument::fromJson(eval(view, script).toString().toUtf8()).array();
    for (const QJsonValue& value : array) {
        Line line;
        line.side = value["side"].toString();
        line.name = value["name"].toString();
        line.text = value["text"].toString();
        line.html = value["html"].toString();
        for (const QJsonValue& image : value["images"].toArray())
            line.images << image.toString();
        out << line;
    }
    return out;
}

// Waits until the page shows `count` lines.
inline bool waitLines(CtrlWebView* view, int count, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&] { return lines(view).size() == count; }, timeoutMs);
}

} // namespace chatpage
