/*
 * Scripts the tutor service in-process and builds the replies it gives. Constructing a Fixture
 * registers the routes, starts the server and then creates a client environment from its base URL.
 * The route handlers read the public reply members when a request arrives, so a test changes the
 * service by assigning a member before it triggers the request. The free functions build lesson
 * objects, list pages and PNG bytes for those replies. onNextDialog has to be called before the
 * click that opens a dialog, because a modal dialog holds the caller until it closes.
 */
#pragma once
// Shared set-up of the full-time tutor tests: a scripted service on 127.0.0.1
// with the tutor routes, an application folder pointing at it, recording
// stand-ins for Pagora and Perivo, and helpers to answer modal dialogs.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "ClientTestEnv.h"
#include "RecordedStarts.h"
#include "StandinHttpServer.h"

namespace tutortest {

// 2024-12-28 10:00 in the tests' time zone (Asia/Shanghai).
constexpr qint64 kLessonStart = 1735351200;

// The id is worked into the other identifiers, so a test can tell which lesson a request came
// from: lesson("R2", 2) has teacher_id "t-R2", roomid "room-R2" and stream "channel-R2". Times are
// Unix seconds written as strings, and the lesson lasts 3600 seconds, 10:00-11:00 by default.
inline QJsonObject lesson(const QString& id, int status, const QString& info = QString(),
                          const QString& picture = QString(), qint64 start = kLessonStart)
{
    return QJsonObject{{"s_time", QString::number(start)},
                       {"e_time", QString::number(start + 3600)},
                       {"class_information", info},
                       {"stage", QStringLiteral("初中")},
                       {"subject", QStringLiteral("数学")},
                       {"user_name", QStringLiteral("demo")},
                       {"nick_name", QStringLiteral("王老师")},
                       {"teacher_id", QStringLiteral("t-") + id},
                       {"picture", picture},
                       {"lessonid", id},
                       {"roomid", QStringLiteral("room-") + id},
                       {"stream", QStringLiteral("channel-") + id},
                       {"status", status}};
}

// The page count is sent as given and not checked against the lessons, so a test can announce
// three pages while sending one.
inline QByteArray lessonsPage(const QJsonArray& lessons, int page, int pageCount)
{
    return QJsonDocument(QJsonObject{{"status", 1}, {"msg", "ok"}, {"page", page}, {"page_num", pageCount},
                                     {"data", lessons}})
        .toJson(QJsonDocument::Compact);
}

inline QByteArray png(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class Fixture {
public:
    // The handlers capture this, so the object must stay where it was built; the test classes hold
    // it through a unique_ptr.
    Fixture()
    {
        server.on("GET", "/one_on_one/personal/api/index_app.php", [this](const standin::HttpRequest& r) {
            return personal(r);
        });
        server.on("GET", "/one_on_one/personal/api/search_living_status.php", [this](const standin::HttpRequest&) {
            return liveStatus;
        });
        server.on("GET", "/one_on_one/personal/action/live_prep.php", [this](const standin::HttpRequest&) {
            return cancelReply;
        });
        server.on("GET", "/one_on_one/personal/action/class_information.php", [this](const standin::HttpRequest&) {
            return classInfoReply;
        });
        server.on("GET", "/one_on_one/personal/api/check_appointment_app.php", [this](const standin::HttpRequest&) {
            return appointmentReply;
        });
        server.on("POST", "/one_on_one/order_free/order_free.php", [this](const standin::HttpRequest&) {
            return orderReply;
        });
        server.on("GET", "/login/v/", [this](const standin::HttpRequest&) { return pictureReply; });
        // Without a listening server every case would fail for the wrong reason, so the program
        // ends here.
        if (!server.listen())
            qFatal("stand-in service does not listen");
        env = std::make_unique<standin::ClientTestEnv>(server.baseUrl());
        // Every lesson page is the same empty page unless a test says otherwise.
        personal = [](const standin::HttpRequest&) {
            return standin::HttpResponse::json(lessonsPage({}, 1, 0));
        };
    }

    // Copies the recorder into the application folder as Pagora and Perivo.
    void useRecorders() { QVERIFY(recorded::installRecorders(env->dir(), {"Pagora", "Perivo"})); }

    QList<recorded::Start> records(const QString& program) const { return recorded::starts(env->dir(), program); }

    int requestCount(const QByteArray& path) const { return server.requestsTo(path).size(); }

    // Declared before env and therefore destroyed after it.
    standin::StandinHttpServer server;
    std::unique_ptr<standin::ClientTestEnv> env;
    // A function instead of a fixed reply, because some tests answer by the page number asked for.
    std::function<standin::HttpResponse(const standin::HttpRequest&)> personal;
    standin::HttpResponse liveStatus = standin::HttpResponse::json(R"({"status":100004})");
    // The status is a string here but a number in the class information reply.
    standin::HttpResponse cancelReply = standin::HttpResponse::json(R"({"status":"202","msg":"取消成功"})");
    standin::HttpResponse classInfoReply = standin::HttpResponse::json(R"({"status":105,"msg":"已保存"})");
    standin::HttpResponse appointmentReply = standin::HttpResponse::json(R"({"status":0})");
    standin::HttpResponse orderReply = standin::HttpResponse::json(R"({"state":"1","message":"预约成功"})");
    // Plain blue, which showsServedPicture in the page tests looks for.
    standin::HttpResponse pictureReply = standin::HttpResponse::text(png(120, 120, Qt::blue), "image/png");
};

// Runs `action` on the first visible top-level widget of type T that shows
// up (a modal dialog that the code under test is about to run).
template <typename T>
void onNextDialog(std::function<void(T*)> action)
{
    // Owned by the application, so polling goes on after this call returns and until a match is
    // found. Register it only when a dialog of type T will follow.
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            T* dialog = qobject_cast<T*>(widget);
            if (dialog && dialog->isVisible()) {
                // Stopped before the action runs: the action may open a nested dialog whose event
                // loop would otherwise fire this timer again for the same widget. Deletion is
                // deferred because the timer is still emitting.
                poll->stop();
                poll->deleteLater();
                action(dialog);
                return;
            }
        }
    });
    poll->start();
}

} // namespace tutortest
